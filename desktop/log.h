#pragma once

#include <QLoggingCategory>

// The tray, the window's outline and the desktop services.
Q_DECLARE_LOGGING_CATEGORY(desktopLog)
