#pragma once

#include <QString>

namespace texts::list {

inline const QString NameTip = QStringLiteral("双击播放");
inline const QString OKTip = QStringLiteral("确定");
inline const QString CloseTip = QStringLiteral("确定");
inline const QString FunTip = QStringLiteral("关闭");
inline const QString ChooseStation = QStringLiteral("请选择电视频道!");

} // namespace texts::list
