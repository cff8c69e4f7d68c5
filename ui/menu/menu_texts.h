/*
 * Holds the texts and addresses for the menu commands. The web addresses are built on each call
 * from the build's host and a fixed path.
 */
#pragma once

#include "build_config.h"

#include <QString>

namespace texts::menu {

// The main window's channel source cuts this prefix off the caption to name what plays. The
// temporary-channel caption starts with the same prefix.
inline const QString ChannelPrefix = QStringLiteral("频道：");
inline const QString TemporaryChannel = QStringLiteral("频道：临时电台");
inline const QString OpenPrompt = QStringLiteral("请输入媒体链接地址：");

inline QString WebPage(const char* path) {
    return QStringLiteral("http://") + build::WebHost + QString::fromUtf8(path);
}
inline QString ProductPage() {
    return WebPage("/softinfo/vevedovodo.htm");
}
inline QString BrowserPage() {
    return WebPage("/softinfo/vivaduvurer.htm");
}
inline QString TVPage() {
    return WebPage("/tv");
}
inline QString FeedbackMail() {
    return QStringLiteral("mailto:") + build::FeedbackMail +
           QStringLiteral("?subject=Tavro网络电视意见反馈");
}

// Desktop stand-in for the classic text editor: the desktop's own handler for text files.
inline const QString TextEditor = QStringLiteral("xdg-open");
// This is appended straight to the program path, hence the leading slash.
inline const QString ReadmeName = QStringLiteral("/readme.txt");

} // namespace texts::menu
