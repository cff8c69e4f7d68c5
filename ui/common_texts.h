#pragma once

#include <QString>

namespace texts {

// The program's name as the user sees it: the title of every message and input box, and the
// first tray tip.
inline const QString AppTitle = QStringLiteral("Tavro网络电视");

} // namespace texts
