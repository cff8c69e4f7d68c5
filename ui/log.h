#pragma once

#include <QLoggingCategory>

// The windows and their commands: at debug level, every command the menu ran.
Q_DECLARE_LOGGING_CATEGORY(uiLog)
