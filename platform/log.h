#pragma once

#include <QLoggingCategory>

// Warnings and above by default; QT_LOGGING_RULES="vevedovodo.platform.debug=true" shows every
// step that a procedure passed over.
Q_DECLARE_LOGGING_CATEGORY(platformLog)
