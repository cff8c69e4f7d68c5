/*
 * Checks the record the program hands to the tray's notify-icon calls and the window-procedure
 * hook that answers the icon's callback message 2025. Tip texts are compared byte for byte in the
 * 64-byte code page 936 field and decoded back through glibc's iconv. This checks both the cut at
 * a whole character and the blank padding after the NUL. The hook tests install a recording
 * procedure first, let AddTrayIcon chain in front of it, and send messages to see which are
 * handled and which fall through. The last group drives the same hook on the main window through
 * the menu commands, including the order of steps on exit.
 */
#include "app/mod_fun.h"
#include "app_fixture.h"
#include "desktop/mod_icon.h"
#include "platform/notify_icon.h"
#include "platform/window_proc.h"
#include "ui/list/catalogue.h"

#include <iconv.h>

#include <array>
#include <functional>

namespace {

using platform::NOTIFYICONDATA;

// glibc's own decoder, as the desktop side would read the field: everything before the NUL.
QString fromGbk(const QByteArray& field) {
    // indexOf gives -1 when there is no NUL, and left(-1) then keeps the whole field.
    QByteArray in = field.left(field.indexOf('\0'));
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Four output bytes per input byte, plus four, is more than any GBK text needs in UTF-8.
    QByteArray out(in.size() * 4 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = std::size_t(in.size()), toLeft = std::size_t(out.size());
    const std::size_t result = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (result == std::size_t(-1))
        return QStringLiteral("<not GBK>");
    // toLeft is the room iconv did not fill, so the buffer size minus it is the converted length.
    return QString::fromUtf8(out.constData(), out.size() - qsizetype(toLeft));
}

QByteArray tipField(const NOTIFYICONDATA& data) {
    // The whole array, bytes after the NUL included, so the padding can be checked.
    return QByteArray(data.szTip, sizeof data.szTip);
}

// The field as it must read: the text's bytes, one NUL, blanks to the end.
void expectTipField(const NOTIFYICONDATA& data, const QByteArray& bytes) {
    // 63 text bytes plus the NUL fill the 64-byte field, so longer input cannot be laid out this
    // way.
    ASSERT_LE(bytes.size(), 63);
    const QByteArray field = tipField(data);
    EXPECT_EQ(field.left(bytes.size()).toHex(), bytes.toHex());
    EXPECT_EQ(field.at(bytes.size()), '\0');
    // For 60 text bytes, the NUL sits at index 60 and blanks fill indexes 61 to 63.
    EXPECT_EQ(field.mid(bytes.size() + 1), QByteArray(63 - bytes.size(), ' '));
}

const QByteArray TitleGbk = QByteArray::fromHex("546176726f"
                                                "cdf8c2e7b5e7cad3"); // Tavro网络电视
const QByteArray ChannelGbk = QByteArray::fromHex("c6b5b5c0a3ba");   // 频道：

class TrayTest : public AppTest {
protected:
    // calls grows with every tray call, so the last entry is the record of the most recent one.
    const NOTIFYICONDATA& lastRecord() const { return tray->calls.back().data; }
};

TEST_F(TrayTest, TheRecordGoesThroughAddTipAndDeleteWithItsDesignedFields) {
    FrmMain& main = frmMain();
    // Loading the main window alone makes exactly two calls: the add, then a separate modify that
    // sets the tip.
    ASSERT_EQ(tray->calls.size(), 2u);

    const FakeNotifyIcon::Call add = tray->calls[0];
    EXPECT_EQ(add.message, platform::NIM_ADD);
    EXPECT_EQ(add.data.cbSize, 88u);
    EXPECT_EQ(add.data.hWnd, std::uint32_t(main.hWnd()));
    EXPECT_EQ(add.data.uID, 0u);
    EXPECT_EQ(add.data.uFlags, 3u);
    EXPECT_EQ(add.data.uCallbackMessage, 2025u);
    const QIcon icon = platform::IconFromHandle(add.data.hIcon);
    EXPECT_FALSE(icon.isNull());
    // Equal cache keys show the handle resolves back to the very icon the window uses.
    EXPECT_EQ(icon.cacheKey(), main.windowIcon().cacheKey());

    const FakeNotifyIcon::Call tip = tray->calls[1];
    EXPECT_EQ(tip.message, platform::NIM_MODIFY);
    // The tip call carries only flag 4, while the add carried 3.
    EXPECT_EQ(tip.data.uFlags, 4u);
    expectTipField(tip.data, TitleGbk);
    EXPECT_EQ(fromGbk(tipField(tip.data)), QStringLiteral("Tavro网络电视"));

    frmMenu().mnuExit_Click();
    const FakeNotifyIcon::Call remove = tray->calls.back();
    EXPECT_EQ(remove.message, platform::NIM_DELETE);
    EXPECT_EQ(remove.data.uFlags, 0u);
    // The rest of the record is what the add and the tip left in it.
    for (const NOTIFYICONDATA* data : {&tip.data, &remove.data}) {
        EXPECT_EQ(data->cbSize, 88u);
        EXPECT_EQ(data->hWnd, add.data.hWnd);
        EXPECT_EQ(data->uID, 0u);
        EXPECT_EQ(data->uCallbackMessage, 2025u);
        EXPECT_EQ(data->hIcon, add.data.hIcon);
    }
    // Even the delete, whose flags are 0, still carries the last tip bytes. The one record is
    // reused, and only its flags change between calls.
    EXPECT_EQ(tipField(remove.data), tipField(tip.data));
}

TEST_F(TrayTest, ATipIsCutAfterItsLastWholeCharacterWithinSixtyThreeBytes) {
    frmMain();
    const QByteArray a56(56, 'a');
    const QByteArray a57(57, 'a');
    // The channel prefix is 6 bytes, so with 57 'a' the text is exactly 63 bytes and fits, and an
    // extra 'b' would be byte 64 and is dropped. With 56 'a' the text is 62 bytes, and a two-byte
    // character would need bytes 63 and 64, so it is dropped whole. An empty text gives a NUL and
    // then 63 blanks.
    const struct Case {
        QString text;
        QByteArray field;
    } cases[] = {
        {QStringLiteral("频道：") + QString::fromLatin1(a57), ChannelGbk + a57}, // exactly 63
        {QStringLiteral("频道：") + QString::fromLatin1(a57) + u'b', ChannelGbk + a57},
        // The next character would take bytes 63 and 64: it goes whole, not half.
        {QStringLiteral("频道：") + QString::fromLatin1(a56) + QStringLiteral("中"),
         ChannelGbk + a56},
        {QStringLiteral("频道：") + QString::fromLatin1(a56) + QStringLiteral("中国"),
         ChannelGbk + a56},
        {QString(), QByteArray()},
        // A character code page 936 lacks is shown as a question mark.
        {QStringLiteral("a\U0001F4FAb"), QByteArray("a?b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each call must produce a fresh modify carrying only the tip flag.
        modIcon::SetTrayTip(c.text);
        EXPECT_EQ(tray->calls.back().message, platform::NIM_MODIFY);
        EXPECT_EQ(lastRecord().uFlags, 4u);
        expectTipField(lastRecord(), c.field);
    }
}

TEST_F(TrayTest, ALongCommandLineAddressIsCutAtAWholeCharacter) {
    // "频道：rtsp://x" takes 14 bytes; each following character takes 2, so the 63-byte limit
    // falls inside the 25th of them.
    QString address = QStringLiteral("rtsp://x");
    while (address.size() < 300)
        address += QStringLiteral("电视");
    ASSERT_EQ(address.size(), 300);
    modFun::Main(false, address);
    // The caption keeps the whole 300-character address; only the tip is cut.
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：") + address);
    // 14 + 24 × 2 = 62 bytes, and a 25th character would end at byte 64. So 24 characters, that is
    // 12 pairs, remain.
    const QString expected = QStringLiteral("频道：rtsp://x") + QStringLiteral("电视").repeated(12);
    EXPECT_EQ(fromGbk(tipField(lastRecord())), expected);
    expectTipField(lastRecord(),
                   ChannelGbk + "rtsp://x" + QByteArray::fromHex("b5e7cad3").repeated(12));
}

TEST_F(TrayTest, TheTipFollowsEveryStationOfTheCatalogueWhole) {
    frmMain();
    FrmList& list = frmList();
    int stations = 0;
    for (const catalogue::Category& category : catalogue::Categories()) {
        // category.row is the row just before the category's first station, so the pre-increment
        // below selects each station in turn.
        int row = category.row;
        for (const catalogue::Station& station : category.stations) {
            list.lstName->setListIndex(++row);
            frmMenu().mnuPlay_Click();
            const QString caption = QStringLiteral("频道：") + QString::fromUtf8(station.name);
            ASSERT_EQ(frmMain().lblTV->Caption(), caption);
            const QByteArray field = tipField(lastRecord());
            EXPECT_EQ(fromGbk(field), caption);
            // With the prefix, every catalogue name ends by byte 39, inside the 63-byte limit, so
            // no station's tip is cut.
            EXPECT_LE(field.indexOf('\0'), 39) << station.name;
            ++stations;
        }
    }
    // A fixed total, so a change in the catalogue's size fails here.
    EXPECT_EQ(stations, 87);
}

// What the desktop's tray shows as the tip: the field's bytes up to the NUL, read as code page
// 936; bytes that are no character there show as U+FFFD instead of ending the text.
TEST(TrayTipField, TheDesktopReadsTheFieldUpToItsNul) {
    const struct Case {
        QByteArray field;
        QString shown;
    } cases[] = {
        {TitleGbk + '\0' + QByteArray(50, ' '), QStringLiteral("Tavro网络电视")},
        {QByteArray(64, 'a'), QString(64, u'a')}, // no NUL: the field ends it
        {QByteArray("\0after", 6), QString()},
        {ChannelGbk + "\xc6", QStringLiteral("频道：\uFFFD")}, // half a character at the end
        {QByteArray("a\xff\xff"
                    "b"),
         QStringLiteral("a\uFFFD\uFFFDb")},
    };
    // FromAnsiCodePage takes an explicit length, so a field with no NUL is read to its end and a
    // leading NUL yields an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(platform::FromAnsiCodePage(c.field.constData(), c.field.size()), c.shown)
            << c.field.toHex().constData();
}

// A window of our own whose earlier procedure records what reaches it.
class HookForm : public platform::Form {};
// A global slot, so every form() call within a test reaches the same form.
platform::FormSlot<HookForm> hookSlot;

class HookTest : public AppTest {
protected:
    struct Message {
        platform::HWND window;
        platform::UINT message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    void SetUp() override {
        AppTest::SetUp();
        menu.setObjectName(QStringLiteral("trayMenu"));
        // Installed before AddTrayIcon so the hook finds this recorder as the earlier procedure
        // and chains to it. Its fixed result 7 tells forwarded messages apart from handled ones,
        // which return 0.
        previous = platform::MakeWndProc(
            [this](platform::HWND w, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
                passedOn.push_back({w, m, wp, lp});
                return platform::LRESULT(7);
            });
        platform::SetWindowLong(form().hWnd(), platform::GWL_WNDPROC, previous);
        modIcon::AddTrayIcon(form(), menu);
    }

    HookForm& form() { return hookSlot.Get(); }
    // lParam comes before wParam because tray callbacks carry the mouse message in lParam, so most
    // calls can leave wParam at 0.
    platform::LRESULT send(platform::UINT message, platform::LPARAM lParam,
                           platform::WPARAM wParam = 0) {
        return platform::SendMessage(form().hWnd(), message, wParam, lParam);
    }

    QMenu menu;
    platform::WNDPROC previous;
    std::vector<Message> passedOn;
};

TEST_F(HookTest, LeftReleaseShowsTheWindowRightReleasePopsUpTheMenuTheRestGoesOn) {
    EXPECT_EQ(modIcon::PrevWndProc, previous);
    const platform::HWND hWnd = form().hWnd();

    // 2025 is the callback message set in the add record.
    EXPECT_EQ(send(2025, platform::WM_LBUTTONUP), 0);
    EXPECT_TRUE(form().isVisible());
    // Shown again while already visible, and the icon's id is not looked at.
    EXPECT_EQ(send(2025, platform::WM_LBUTTONUP, 9), 0);
    EXPECT_TRUE(form().isVisible());

    form().Hide();
    EXPECT_EQ(send(2025, platform::WM_RBUTTONUP), 0);
    EXPECT_EQ(journal().last(), QStringLiteral("popup trayMenu"));
    EXPECT_FALSE(form().isVisible());
    // Neither release reached the earlier procedure.
    EXPECT_TRUE(passedOn.empty());

    // Moves, presses, double clicks and the middle button, and every other message, reach the
    // earlier procedure unchanged, and its result comes back.
    const std::array<Message, 7> others{{
        {hWnd, 2025, 0, 0x0200},
        {hWnd, 2025, 0, platform::WM_LBUTTONDOWN},
        {hWnd, 2025, 0, platform::WM_LBUTTONDBLCLK},
        {hWnd, 2025, 0, platform::WM_RBUTTONDOWN},
        {hWnd, 2025, 3, platform::WM_MBUTTONUP},
        {hWnd, platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, 0},
        {hWnd, platform::WM_LBUTTONUP, 0, platform::WM_LBUTTONUP},
    }};
    for (const Message& m : others)
        EXPECT_EQ(send(m.message, m.lParam, m.wParam), 7);
    // Same order and same values, so nothing is rewritten on the way. The last entry has
    // WM_LBUTTONUP as the message itself rather than as the lParam of 2025, and it too is passed
    // on.
    EXPECT_TRUE(std::equal(others.begin(), others.end(), passedOn.begin(), passedOn.end()));
    // The one popup is the right release above; none of the passed-on messages opened another.
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(HookTest, AnErrorInsideTheHookIsReportedInABoxAndCountsAsHandled) {
    platform::SetPopupMenuHandler(
        [](QMenu&, QPoint) { throw platform::Error(QStringLiteral("菜单无法弹出")); });
    // The handler throws inside the hook. The hook shows the error's text in a box and still
    // returns 0 instead of forwarding the message.
    EXPECT_EQ(send(2025, platform::WM_RBUTTONUP), 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].prompt, QStringLiteral("菜单无法弹出"));
    EXPECT_EQ(dialogs->messages[0].style, 64);
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("Tavro网络电视"));
    EXPECT_TRUE(passedOn.empty());

    // The hook stays in place and goes on working.
    EXPECT_EQ(send(2025, platform::WM_LBUTTONUP), 0);
    EXPECT_TRUE(form().isVisible());
    // No second box: the left release went through.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(HookTest, AfterRemovalNothingPassesThroughTheHook) {
    modIcon::RemoveTrayIcon();
    EXPECT_EQ(tray->calls.back().message, platform::NIM_DELETE);
    // With the hook removed, both releases go straight to the recorder, which answers 7 and
    // records them.
    EXPECT_EQ(send(2025, platform::WM_LBUTTONUP), 7);
    EXPECT_EQ(send(2025, platform::WM_RBUTTONUP), 7);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(passedOn.size(), 2u);
}

using TrayMainWindowTest = AppTest;

TEST_F(TrayMainWindowTest, AfterHideALeftReleaseBringsBackTheMainWindowButNotTheList) {
    FrmMain& main = frmMain();
    main.Show();
    frmMenu().mnuList_Click();
    frmMenu().mnuHide_Click();
    ASSERT_FALSE(main.isVisible());
    // Sent as the tray sends it, with the mouse message in lParam.
    platform::SendMessage(main.hWnd(), 2025, 0, platform::WM_LBUTTONUP);
    EXPECT_TRUE(main.isVisible());
    // The list was open before hiding, but the left release brings back only the main window.
    EXPECT_FALSE(frmList().isVisible());
}

TEST_F(TrayMainWindowTest, ARightReleaseOpensTheCommandMenuWhileHiddenAndItsCommandsRun) {
    FrmMain& main = frmMain();
    frmMenu().mnuHide_Click();
    platform::SetPopupMenuHandler([](QMenu& menu, QPoint) {
        Journal::get().add(QStringLiteral("popup ") + menu.objectName());
        frmMenu().mnuList->trigger();
    });
    platform::SendMessage(main.hWnd(), 2025, 0, platform::WM_RBUTTONUP);
    EXPECT_EQ(journalMatching(QStringLiteral("popup")),
              QStringList{QStringLiteral("popup mnuMain")});
    EXPECT_TRUE(frmList().isVisible());
}

TEST_F(TrayMainWindowTest, ExitRemovesTheIconFirstThenUnloadsMenuListAndMain) {
    FrmMain& main = frmMain();
    main.Show();
    frmMenu().mnuList_Click();
    std::vector<std::array<bool, 3>> loadedAt; // menu, list, main
    // Records which forms are loaded at the two outside calls exit makes: the tray delete and the
    // shell open.
    const auto snapshot = [&] {
        loadedAt.push_back(
            {frmMenuSlot().IsLoaded(), frmListSlot().IsLoaded(), frmMainSlot().IsLoaded()});
    };
    tray->onCall = [&](platform::UINT message) {
        if (message == platform::NIM_DELETE)
            snapshot();
    };
    shell->onOpen = [&](const QString&) { snapshot(); };
    for (const auto& watched : {std::pair<QObject*, const char*>{&frmMenu(), "frmMenu"},
                                {&frmList(), "frmList"},
                                {&main, "frmMain"}})
        QObject::connect(watched.first, &QObject::destroyed, [name = watched.second] {
            Journal::get().add(QStringLiteral("gone ") + name);
        });
    Journal::get().entries.clear();

    frmMenu().mnuExit_Click();
    // Forms are deleted later, so flushing deferred deletes makes their destroyed signals fire
    // before the journal is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(journal(), (QStringList{
                             QStringLiteral("tray.delete"),
                             QStringLiteral("shell.open http://www.tavro.net/notify/trnotify2.htm"),
                             QStringLiteral("gone frmMenu"),
                             QStringLiteral("gone frmList"),
                             QStringLiteral("gone frmMain"),
                         }));
    // Every window was there when the icon went; the menu and the list were gone by the time
    // the main window's unload opened its page.
    ASSERT_EQ(loadedAt.size(), 2u);
    EXPECT_EQ(loadedAt[0], (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(loadedAt[1], (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(platform::LoadedFormCount(), 0);
    EXPECT_EQ(lastFormUnloaded, 1);
}

TEST_F(TrayMainWindowTest, AFailingIconRemovalStillUnloadsEveryWindowAndTheProgramEnds) {
    struct Case {
        const char* why;
        std::function<void(FakeNotifyIcon&)> breakIt;
    };
    for (const Case& c : {Case{"the tray refuses the delete",
                               [](FakeNotifyIcon& icon) { icon.failing = {platform::NIM_DELETE}; }},
                          Case{"the hooked window is no longer known",
                               [](FakeNotifyIcon&) { modIcon::TrayForm = nullptr; }}}) {
        SCOPED_TRACE(c.why);
        // Reset for each case, because each pass loads the forms and exits again.
        lastFormUnloaded = 0;
        frmMain().Show();
        frmMenu().mnuList_Click();
        c.breakIt(*tray);
        Journal::get().entries.clear();

        frmMenu().mnuExit_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_FALSE(frmMenuSlot().IsLoaded());
        EXPECT_FALSE(frmListSlot().IsLoaded());
        EXPECT_FALSE(frmMainSlot().IsLoaded());
        EXPECT_EQ(platform::LoadedFormCount(), 0);
        EXPECT_EQ(lastFormUnloaded, 1) << "the last window gone ends the program";
        EXPECT_EQ(
            journalMatching(QStringLiteral("shell.open")),
            QStringList{QStringLiteral("shell.open http://www.tavro.net/notify/trnotify2.htm")})
            << "the main window's unload still ran";
        EXPECT_TRUE(dialogs->messages.empty()) << "exit shows no message";
        // Cleared so the refused delete does not carry into the next case.
        tray->failing.clear();
    }
}

} // namespace
