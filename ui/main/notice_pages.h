#pragma once

#include <QString>

// The maker's two notice pages, opened at every start and every exit. They exist to show the
// maker's news, which only a real web host can serve: a build that names none (the default one
// names a host under .example) opens no page at all instead of two "server not found" tabs.
namespace noticePages {

// True for the empty host and for a host under a name reserved never to resolve or to stay on
// the machine (.example, .invalid, .test, .localhost), as well as those names themselves.
bool IsReservedHost(const QString& host);

// The host of the pages: the one the build names, unless a test has put another.
QString Host();
// Tests only; the empty text restores the built-in host.
void SetHost(const QString& host);

// The page's address on the host.
QString Address(int number);
// Opens the page with the desktop's handler, where the host can serve it. The result of the
// request is not looked at.
void Open(qintptr owner, int number);

} // namespace noticePages
