#pragma once

#include <QString>

namespace texts::desktop {

// Why the screen stays awake, as the desktop lists it among the programs that hold it.
inline const QString InhibitReason = QStringLiteral("正在播放视频");

} // namespace texts::desktop
