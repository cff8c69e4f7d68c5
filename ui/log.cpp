/*
 * Defines the interface log category, showing only warnings and worse by default.
 */
#include "ui/log.h"

Q_LOGGING_CATEGORY(uiLog, "vevedovodo.ui", QtWarningMsg)
