/*
 * Holds the fixed captions and tool tips of the main window's labels and hot zones. Most are
 * literal. The web-television tip is put together once at static initialisation by appending the
 * host the build names.
 */
#pragma once

#include "build_config.h"

#include <QString>

namespace texts::main {

inline const QString Caption = QStringLiteral("TR MediaPlayer");
inline const QString ZDBrowserCaption =
    QStringLiteral("Zandel浏览器-可定制的个性化浏览器，永久免费!");
inline const QString ZDBrowserTip =
    QStringLiteral("单击访问Zandel浏览器-可定制的个性化浏览器，永久免费!");
inline const QString ZDTVCaption = QStringLiteral("Zandel网络电视");
inline const QString ZDTVTip = QStringLiteral("单击访问Zandel电视网站：") + build::WebHost;
// This is the channel label's caption at start. Playing replaces it with the channel prefix
// followed by the chosen row's name.
inline const QString TVCaption = QStringLiteral("<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道");
inline const QString TVTip = QStringLiteral("单击选择频道...");
inline const QString AboutTip = QStringLiteral("关于");
inline const QString FullScreenTip = QStringLiteral("全屏");
inline const QString ListTip = QStringLiteral("打开频道列表");
inline const QString PlayTip = QStringLiteral("播放");
inline const QString MenuTip = QStringLiteral("主菜单");
inline const QString ExitTip = QStringLiteral("关闭");
// What a screen reader calls the player, which shows no text of its own.
inline const QString PlayerName = QStringLiteral("播放器");

} // namespace texts::main
