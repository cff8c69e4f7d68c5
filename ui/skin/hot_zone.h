#pragma once

#include "platform/controls.h"

// An invisible clickable zone over a painted button: its tip is also what a screen reader says,
// and the pointer becomes the skin's hand over it.
platform::ImageControl* HotZone(QWidget* parent, QRect area, const QString& tip);
