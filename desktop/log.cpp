/*
 * Defines desktopLog; by default only warnings and worse are written.
 */
#include "desktop/log.h"

Q_LOGGING_CATEGORY(desktopLog, "vevedovodo.desktop", QtWarningMsg)
