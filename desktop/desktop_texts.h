#pragma once

#include "build_config.h"

#include <QString>

namespace texts::desktop {

// The title of the tray hook's error box: the program's name.
inline const QString AppTitle = QString::fromUtf8(build::DisplayName);

// Why the screen stays awake, as the desktop lists it among the programs that hold it.
inline const QString InhibitReason = QStringLiteral("正在播放视频");

} // namespace texts::desktop
