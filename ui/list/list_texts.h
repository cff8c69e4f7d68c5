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

// Playlists that did not come through whole: one notice for all of them, a line for each file.
inline const QString PlaylistNotice = QStringLiteral("以下播放列表未能完整读入：");
inline const QString PlaylistMissing = QStringLiteral("文件不存在");
inline const QString PlaylistCannotOpen = QStringLiteral("无法打开文件");
inline const QString PlaylistNotAFile = QStringLiteral("不是普通文件");
inline const QString PlaylistTooLarge = QStringLiteral("文件超过 64 MB");
inline const QString PlaylistReadFailed = QStringLiteral("读取文件出错");
inline const QString PlaylistNoChannels = QStringLiteral("其中没有频道");
inline const QString EntryLineTooLong = QStringLiteral("行超过 64 KB");
inline const QString EntryNotAnAddress = QStringLiteral("不是可播放的网址或文件路径");
// "%1 entries skipped (line %2: reason)"; more than one skipped entry adds "..." for the rest.
inline const QString EntriesSkipped = QStringLiteral("跳过 %1 条（第 %2 行：%3%4）");
inline const QString MoreSkipped = QStringLiteral("等");

} // namespace texts::list
