#pragma once

#include "build_config.h"

#include <QString>

namespace texts {

// The program's name as the user sees it: the title of every message and input box, and the
// first tray tip.
inline const QString AppTitle = QString::fromUtf8(build::DisplayName);

} // namespace texts
