#pragma once

#include <QLoggingCategory>

// Start-up and the single-instance guard.
Q_DECLARE_LOGGING_CATEGORY(appLog)
