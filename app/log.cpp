/*
 * Defines appLog; messages below warning level stay off unless enabled.
 */
#include "app/log.h"

Q_LOGGING_CATEGORY(appLog, "vevedovodo.app", QtWarningMsg)
