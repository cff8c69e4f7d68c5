/*
 * Emulates the classic shell tray-icon calls and icon handles on Qt. Shell_NotifyIcon goes to an
 * installed backend, by default a DesktopTray made on first use, which keeps a Qt tray icon and,
 * given a session bus, a StatusNotifier fallback for each window and id pair, and turns their
 * presses into queued window messages. Icon handles are numbers mapped to QIcons, and tip text
 * passes through iconv conversions.
 */
#include "platform/notify_icon.h"

#include "platform/error.h"
#include "platform/session_bus.h"
#include "platform/status_notifier_fallback.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSystemTrayIcon>

#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

namespace platform {
namespace {

// glibc's name for code page 936.
constexpr const char* AnsiCodePage = "CP936";

class Iconv {
public:
    // iconv_open reports failure as (iconv_t)-1, which becomes an Error, so both code page
    // conversions below can throw.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(QStringLiteral("无法转换代码页 936"));
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of `in`; false when it is not a whole, valid sequence.
    bool convert(QByteArray in, QByteArray& out) {
        // Resets the shift state so that each call starts fresh, whatever the last one left.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* from = in.data();
        std::size_t fromLeft = static_cast<std::size_t>(in.size());
        out.clear();
        while (fromLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &from, &fromLeft, &to, &toLeft);
            out.append(buffer, to - buffer);
            // E2BIG only means the small buffer filled; its bytes are already appended, so the
            // loop goes on. Invalid or incomplete input gives false, with out holding what
            // converted before it.
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

    // Converts as much as is valid; returns the number of input bytes used.
    std::size_t convertSome(const char* in, std::size_t size, QByteArray& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* from = const_cast<char*>(in);
        std::size_t fromLeft = size;
        while (fromLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &from, &fromLeft, &to, &toLeft);
            out.append(buffer, to - buffer);
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG)
                break;
        }
        // Stops at the first byte that does not convert, or at an incomplete sequence at the end,
        // and reports how far it got.
        return size - fromLeft;
    }

private:
    iconv_t cd_;
};

// Handles map both ways: byHandle gives the icon for a handle, and byKey finds the handle already
// given to an icon with the same cache key.
struct IconTable {
    std::map<HICON, QIcon> byHandle;
    QHash<qint64, HICON> byKey;
    HICON next = 0x3000;
};

IconTable& icons() {
    static IconTable table;
    return table;
}

// The tray icon as the desktop shows it: Qt's tray icon speaks both the XEmbed tray and
// StatusNotifierItem; a StatusNotifierItem host that Qt's icon does not reach gets ours.
class DesktopTray final : public NotifyIconBackend {
public:
    bool NotifyIcon(UINT message, const NOTIFYICONDATA& data) override {
        const Key key{data.hWnd, data.uID};
        const auto found = icons_.find(key);
        switch (message) {
        case NIM_ADD: {
            // Adding a pair that exists, or changing or deleting one that does not, fails without
            // effect.
            if (found != icons_.end())
                return false;
            auto state = std::make_shared<State>();
            state->tray = new QSystemTrayIcon;
            // The fallback is made before apply so that the first icon and tip reach it too.
            state->fallback = makeFallback(key, state);
            apply(*state, data);
            // The connection holds only a weak pointer to the state, so a press after NIM_DELETE
            // has dropped it sends nothing.
            QObject::connect(state->tray, &QSystemTrayIcon::activated, state->tray,
                             [key, weak = std::weak_ptr<State>(state)](
                                 QSystemTrayIcon::ActivationReason reason) {
                                 if (const auto alive = weak.lock())
                                     notify(key, alive->callbackMessage, reason);
                             });
            state->tray->show();
            icons_.emplace(key, std::move(state));
            return true;
        }
        case NIM_MODIFY:
            if (found == icons_.end())
                return false;
            apply(*found->second, data);
            return true;
        case NIM_DELETE:
            if (found == icons_.end())
                return false;
            // The fallback, which was given the Qt icon, goes first; tray is null when that Qt
            // icon is already gone.
            found->second->fallback.reset();
            if (found->second->tray) {
                found->second->tray->hide();
                found->second->tray->deleteLater();
            }
            icons_.erase(found);
            return true;
        default:
            return false;
        }
    }

private:
    using Key = std::pair<std::uint32_t, std::uint32_t>;
    struct State {
        QPointer<QSystemTrayIcon> tray;
        std::unique_ptr<StatusNotifierFallback> fallback;
        UINT callbackMessage = 0;
    };

    // The host's presses on our item take the path of the same presses on Qt's icon.
    static std::unique_ptr<StatusNotifierFallback>
    makeFallback(Key key, const std::shared_ptr<State>& state) {
        // Without a running session bus there is no fallback, and Qt's icon stands alone.
        const QDBusConnection bus = sessionBusIfRunning();
        if (!bus.isConnected())
            return nullptr;
        // Builds one press callback per reason, each taking the same notify path as Qt's activated
        // signal.
        const auto pressOf =
            [key, weak = std::weak_ptr<State>(state)](QSystemTrayIcon::ActivationReason reason) {
                return [key, weak, reason] {
                    if (const auto alive = weak.lock())
                        notify(key, alive->callbackMessage, reason);
                };
            };
        return std::make_unique<StatusNotifierFallback>(
            bus, state->tray,
            StatusNotifierItem::Presses{pressOf(QSystemTrayIcon::Trigger),
                                        pressOf(QSystemTrayIcon::MiddleClick),
                                        pressOf(QSystemTrayIcon::Context)});
    }

    static void apply(State& state, const NOTIFYICONDATA& data) {
        // Only the parts flagged in uFlags change, so a modify with NIF_TIP alone keeps the icon
        // and the callback message.
        if (data.uFlags & NIF_MESSAGE)
            state.callbackMessage = data.uCallbackMessage;
        if (data.uFlags & NIF_ICON) {
            const QIcon icon = IconFromHandle(data.hIcon);
            if (state.tray)
                state.tray->setIcon(icon);
            if (state.fallback)
                state.fallback->setIcon(icon);
        }
        if (data.uFlags & NIF_TIP) {
            // The tip is read up to its first NUL or to the end of the field, whichever comes
            // first.
            const QString tip = FromAnsiCodePage(data.szTip, sizeof data.szTip);
            if (state.tray)
                state.tray->setToolTip(tip);
            if (state.fallback)
                state.fallback->setToolTip(tip);
        }
    }

    // Qt reports the presses; the program expects the classic button codes. The message is
    // delivered once the tray's own event handling has returned, as the shell posts it: the
    // window procedure may then remove this very icon.
    static void notify(Key key, UINT callbackMessage, QSystemTrayIcon::ActivationReason reason) {
        LPARAM code = 0;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            code = WM_LBUTTONUP;
            break;
        case QSystemTrayIcon::Context:
            code = WM_RBUTTONUP;
            break;
        case QSystemTrayIcon::DoubleClick:
            code = WM_LBUTTONDBLCLK;
            break;
        case QSystemTrayIcon::MiddleClick:
            code = WM_MBUTTONUP;
            break;
        default:
            return;
        }
        // Zero means no NIF_MESSAGE was ever given, so there is nowhere to report the press.
        if (callbackMessage == 0)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [key, callbackMessage, code] {
                Dispatch([&] {
                    // The window handle is the target, the icon's id goes in wParam and the button
                    // code in lParam.
                    SendMessage(static_cast<HWND>(key.first), callbackMessage,
                                static_cast<WPARAM>(key.second), code);
                });
            },
            Qt::QueuedConnection);
    }

    std::map<Key, std::shared_ptr<State>> icons_;

public:
    bool HostPresent() override {
        // A shown fallback proves a host even when Qt sees no system tray.
        for (const auto& [key, state] : icons_)
            if (state->fallback && state->fallback->isShown())
                return true;
        return QSystemTrayIcon::isSystemTrayAvailable();
    }
};

std::unique_ptr<NotifyIconBackend>& installed() {
    static std::unique_ptr<NotifyIconBackend> current;
    return current;
}

} // namespace

bool Shell_NotifyIcon(UINT message, const NOTIFYICONDATA& data) {
    auto& current = installed();
    // The default backend is made on first use, and again after a null one has been installed.
    if (!current)
        current = std::make_unique<DesktopTray>();
    return current->NotifyIcon(message, data);
}

bool NotifyIconHostPresent() {
    auto& current = installed();
    if (!current)
        current = std::make_unique<DesktopTray>();
    return current->HostPresent();
}

void InstallNotifyIconBackend(std::unique_ptr<NotifyIconBackend> replacement) {
    installed() = std::move(replacement);
}

HICON IconHandle(const QIcon& icon) {
    // A null icon gets handle 0, which IconFromHandle answers with a null icon.
    if (icon.isNull())
        return 0;
    IconTable& table = icons();
    if (const auto found = table.byKey.constFind(icon.cacheKey()); found != table.byKey.constEnd())
        return *found;
    // Handles grow by 4 from 0x3000, so the first is 0x3004; icons with the same cache key always
    // get the same handle.
    const HICON handle = table.next += 4;
    table.byHandle.emplace(handle, icon);
    table.byKey.insert(icon.cacheKey(), handle);
    return handle;
}

QIcon IconFromHandle(HICON handle) {
    const auto found = icons().byHandle.find(handle);
    return found != icons().byHandle.end() ? found->second : QIcon();
}

QByteArray ToAnsiCodePage(const QString& text, qsizetype maxBytes) {
    Iconv encoder(AnsiCodePage, "UTF-8");
    QByteArray result;
    QByteArray encoded;
    for (qsizetype i = 0; i < text.size();) {
        // One character at a time, so a cut never falls inside one.
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = text.mid(i, length);
        i += length;
        // A lone surrogate, or a character that code page 936 cannot hold, becomes a question
        // mark.
        if (character.at(0).isSurrogate() && length == 1)
            encoded = "?";
        else if (!encoder.convert(character.toUtf8(), encoded) || encoded.isEmpty())
            encoded = "?";
        // The text is cut before the first character that would pass maxBytes: with maxBytes 3, an
        // ASCII letter and two two-byte characters give the letter and the first of those
        // characters, 3 bytes.
        if (result.size() + encoded.size() > maxBytes)
            break;
        result.append(encoded);
    }
    return result;
}

QString FromAnsiCodePage(const char* bytes, qsizetype size) {
    qsizetype end = 0;
    // Stops at the first NUL, or after size bytes when there is none.
    while (end < size && bytes[end] != '\0')
        ++end;
    Iconv decoder("UTF-8", AnsiCodePage);
    QByteArray utf8;
    qsizetype at = 0;
    while (at < end) {
        at += static_cast<qsizetype>(
            decoder.convertSome(bytes + at, static_cast<std::size_t>(end - at), utf8));
        // Decoding resumes one byte past the failure, so a bad byte costs one replacement and not
        // the rest of the text.
        if (at < end) {
            utf8.append("\xEF\xBF\xBD"); // U+FFFD for the byte that does not decode
            ++at;
        }
    }
    return QString::fromUtf8(utf8);
}

} // namespace platform
