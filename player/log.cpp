/*
 * Declares the player and engine logging categories, both showing warnings and above by default.
 */
#include "player/log.h"

Q_LOGGING_CATEGORY(playerLog, "vevedovodo.player", QtWarningMsg)
Q_LOGGING_CATEGORY(engineLog, "vevedovodo.engine", QtWarningMsg)
