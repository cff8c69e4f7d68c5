#pragma once

#include <QString>

namespace texts::list {

inline const QString NameTip = QStringLiteral("双击播放");
inline const QString OKTip = QStringLiteral("确定");
inline const QString CloseTip = QStringLiteral("确定");
inline const QString FunTip = QStringLiteral("关闭");
// What a screen reader calls the window, which has no caption, and its list.
inline const QString WindowName = QStringLiteral("频道列表");
inline const QString ListName = QStringLiteral("频道");
// The close button shows the same tip as OK; a screen reader also says what it does.
inline const QString CloseDescription = QStringLiteral("关闭频道列表");
inline const QString ChooseStation = QStringLiteral("请选择电视频道!");

} // namespace texts::list
