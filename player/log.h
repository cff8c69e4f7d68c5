#pragma once

#include <QLoggingCategory>

// The player's own decisions (what it reported and why) and the engine's calls and messages;
// warnings and above by default, more with QT_LOGGING_RULES (see the man page).
Q_DECLARE_LOGGING_CATEGORY(playerLog)
Q_DECLARE_LOGGING_CATEGORY(engineLog)
