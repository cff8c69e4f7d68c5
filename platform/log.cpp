/*
 * Defines the logging category that ReportSkipped writes to.
 */
#include "platform/log.h"

Q_LOGGING_CATEGORY(platformLog, "vevedovodo.platform", QtWarningMsg)
