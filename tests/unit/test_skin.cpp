#include "app_fixture.h"
#include "platform/controls.h"
#include "ui/skin/skin.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>

namespace {

using SkinTest = AppTest;

constexpr QRgb Ground = qRgb(212, 194, 244);

// What a window shows on a screen of the given scale.
QImage rendered(QWidget& window, qreal ratio) {
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    window.render(&image);
    return image.convertToFormat(QImage::Format_ARGB32);
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The colour of the face around a zone: the median, channel by channel, of the pixels 3 to 5
// pixels outside it that lie under no other control.
QRgb surroundings(const QImage& face, QRect zone, const QList<QRect>& others) {
    std::vector<int> reds, greens, blues;
    const QRect outer = zone.adjusted(-5, -5, 5, 5);
    const QRect inner = zone.adjusted(-2, -2, 2, 2);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            const QPoint at(x, y);
            if (inner.contains(at) || !face.rect().contains(at))
                continue;
            if (std::any_of(others.begin(), others.end(),
                            [&](QRect other) { return other.adjusted(-1, -1, 1, 1).contains(at); }))
                continue;
            const QRgb pixel = face.pixel(at);
            reds.push_back(qRed(pixel));
            greens.push_back(qGreen(pixel));
            blues.push_back(qBlue(pixel));
        }
    const auto median = [](std::vector<int>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    if (reds.empty())
        return face.pixel(zone.center());
    return qRgb(median(reds), median(greens), median(blues));
}

// The share of a zone's inner pixels (its border of two pixels left out) that stand out from the
// face around the zone: a painted button fills its zone, bare face does not.
double shareOnButton(const QImage& face, QRect zone, const QList<QRect>& others) {
    const QRgb around = surroundings(face, zone, others);
    const QRect inside = zone.adjusted(2, 2, -2, -2);
    int standing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (channelDistance(face.pixel(x, y), around) > 24)
                ++standing;
    return double(standing) / double(inside.width() * inside.height());
}

QList<QRect> geometries(const QList<platform::ImageControl*>& zones) {
    QList<QRect> rects;
    for (const QWidget* zone : zones)
        rects.append(zone->geometry());
    return rects;
}

TEST_F(SkinTest, EveryHotZoneLiesOnItsPaintedButton) {
    FrmMain& main = frmMain();
    FrmList& list = frmList();
    list.Show(&main); // the list's background is drawn for the window's size
    const QImage face = skin::FaceImage().convertToFormat(QImage::Format_ARGB32);
    const QImage frame = skin::Picture(QStringLiteral("list_background"), list.size(), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    const QList<platform::ImageControl*> mainZones = {
        main.imgMenu, main.imgPlay, main.imgList, main.imgFullScreen, main.imgAbout, main.imgExit};
    const QList<platform::ImageControl*> listZones = {list.imgOK, list.imgClose, list.imgFun[0]};
    for (platform::ImageControl* zone : mainZones)
        EXPECT_GE(shareOnButton(face, zone->geometry(), geometries(mainZones)), 0.9)
            << zone->toolTip().toStdString();
    for (platform::ImageControl* zone : listZones)
        EXPECT_GE(shareOnButton(frame, zone->geometry(), geometries(listZones)), 0.9)
            << zone->toolTip().toStdString();
    // The measure tells a button from bare face: the same zones moved up into the screen fail.
    for (platform::ImageControl* zone : mainZones)
        EXPECT_LT(shareOnButton(face, zone->geometry().translated(0, -zone->height() - 6),
                                geometries(mainZones)),
                  0.5)
            << zone->toolTip().toStdString();
}

TEST_F(SkinTest, EveryControlOfTheMainWindowLiesInsideTheOutline) {
    FrmMain& main = frmMain();
    const QImage face = skin::FaceImage().convertToFormat(QImage::Format_ARGB32);
    const QList<QWidget*> controls = main.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(controls.contains(main.mdpMain));
    for (const QWidget* control : controls) {
        const QRect area = control->geometry();
        ASSERT_TRUE(face.rect().contains(area)) << control->metaObject()->className();
        int ground = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((face.pixel(x, y) & 0xFFFFFFu) == (Ground & 0xFFFFFFu))
                    ++ground;
        EXPECT_EQ(ground, 0) << control->metaObject()->className() << " at " << area.x() << ","
                             << area.y();
    }
}

// Pixels of `shown` in a logical rectangle against the same pixels of a picture drawn straight
// from its SVG at that ratio; only where the picture is opaque, so the face under a button's
// rounded corners does not count.
int differingPixels(const QImage& shown, const QImage& picture, QRect logical, QPoint pictureAt,
                    qreal ratio) {
    const QRect device(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                       QSize(int(logical.width() * ratio), int(logical.height() * ratio)));
    const QPoint offset(qRound(pictureAt.x() * ratio), qRound(pictureAt.y() * ratio));
    int differing = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x) {
            const QRgb want = picture.pixel(QPoint(x, y) - offset);
            if (qAlpha(want) == 255 && channelDistance(shown.pixel(x, y), want) > 2)
                ++differing;
        }
    return differing;
}

QImage drawn(const QString& name, QSize size, qreal ratio) {
    return skin::Picture(name, size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(SkinTest, EveryPictureIsDrawnFromItsSourceAtTheScaleItIsShownAt) {
    FrmMain& main = frmMain();
    FrmList& list = frmList();
    list.Show(&main);
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage window = rendered(main, ratio);
        const QImage face = drawn(QStringLiteral("face"), skin::FaceSize, ratio);
        // The painted buttons from play to about, and the bezel around them.
        EXPECT_EQ(differingPixels(window, face, QRect(396, 358, 108, 22), QPoint(), ratio), 0);
        EXPECT_EQ(differingPixels(window, drawn(QStringLiteral("menu_button"), {17, 18}, ratio),
                                  main.imgMenu->geometry(), main.imgMenu->pos(), ratio),
                  0);
        EXPECT_EQ(differingPixels(window, drawn(QStringLiteral("exit_button"), {17, 18}, ratio),
                                  main.imgExit->geometry(), main.imgExit->pos(), ratio),
                  0);
        // The list's frame is drawn for the window's own size, not stretched from the picture's.
        const QImage frame = rendered(list, ratio);
        const QImage background = drawn(QStringLiteral("list_background"), list.size(), ratio);
        EXPECT_EQ(
            differingPixels(frame, background, QRect(0, 0, list.width(), 15), QPoint(), ratio), 0);
        EXPECT_EQ(differingPixels(frame, background, QRect(0, 274, 350, 38), QPoint(), ratio), 0);
    }
}

// The hot spot is the tip of the index finger: the topmost painted row of the picture, within
// its painted columns, at every scale.
TEST_F(SkinTest, TheHandCursorPointsWithItsFingertipAtEveryScale) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QCursor hand = skin::HandCursor(ratio);
        EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
        EXPECT_EQ(hand.hotSpot(), QPoint(12, 1)); // logical pixels off X11
        const QPixmap picture = hand.pixmap();
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        EXPECT_EQ(picture.size(), QSize(32, 32) * ratio);
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        int top = -1, left = image.width(), right = -1;
        for (int y = 0; y < image.height() && top < 0; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) >= 64) {
                    top = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const QPointF hot = QPointF(hand.hotSpot()) * ratio;
        EXPECT_LE(std::abs(top - hot.y()), 1.0);
        EXPECT_GE(hot.x(), left);
        EXPECT_LE(hot.x(), right + 1);
    }
}

struct Expected {
    QWidget* control;
    QAccessible::Role role;
    QString name;
    QString description;
};

TEST_F(SkinTest, ScreenReadersNameEveryHotZoneLabelListAndWindow) {
    FrmMain& main = frmMain();
    FrmList& list = frmList();
    const QString tvTip = QStringLiteral("单击选择频道...");
    const Expected cases[] = {
        {&main, QAccessible::Window, QStringLiteral("TR MediaPlayer"),
         QStringLiteral("Tavro网络电视")},
        {main.imgMenu, QAccessible::Button, QStringLiteral("主菜单"), QStringLiteral("主菜单")},
        {main.imgPlay, QAccessible::Button, QStringLiteral("播放"), QStringLiteral("播放")},
        {main.imgList, QAccessible::Button, QStringLiteral("打开频道列表"),
         QStringLiteral("打开频道列表")},
        {main.imgFullScreen, QAccessible::Button, QStringLiteral("全屏"), QStringLiteral("全屏")},
        {main.imgAbout, QAccessible::Button, QStringLiteral("关于"), QStringLiteral("关于")},
        {main.imgExit, QAccessible::Button, QStringLiteral("关闭"), QStringLiteral("关闭")},
        {main.lblTV, QAccessible::Link,
         QStringLiteral("<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道"), tvTip},
        {main.lblZDTV, QAccessible::Link, QStringLiteral("Zandel网络电视"),
         QStringLiteral("单击访问Zandel电视网站：www.tavro.example")},
        {main.lblZDBrowser, QAccessible::Link,
         QStringLiteral("Zandel浏览器-可定制的个性化浏览器，永久免费!"),
         QStringLiteral("单击访问Zandel浏览器-可定制的个性化浏览器，永久免费!")},
        {&list, QAccessible::Window, QStringLiteral("频道列表"), QStringLiteral("Tavro网络电视")},
        {list.lstName, QAccessible::List, QStringLiteral("频道"), QStringLiteral("双击播放")},
        {list.imgOK, QAccessible::Button, QStringLiteral("确定"), QStringLiteral("确定")},
        {list.imgClose, QAccessible::Button, QStringLiteral("确定"),
         QStringLiteral("关闭频道列表")},
        {list.imgFun[0], QAccessible::Button, QStringLiteral("关闭"), QStringLiteral("关闭")},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->role(), c.role);
        EXPECT_EQ(seen->text(QAccessible::Name), c.name);
        EXPECT_EQ(seen->text(QAccessible::Description), c.description);
        const bool clickable = c.role == QAccessible::Button || c.role == QAccessible::Link;
        if (clickable) {
            ASSERT_NE(seen->actionInterface(), nullptr);
            EXPECT_TRUE(seen->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
            // Every clickable control shows the hand, drawn for its screen's scale.
            EXPECT_EQ(c.control->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(c.control->cursor().pixmap().size(),
                      QSize(32, 32) * c.control->devicePixelRatioF());
            EXPECT_EQ(c.control->cursor().hotSpot(), skin::HandHotSpot);
        }
    }
    // The drop zone and the list's background are no buttons.
    for (QWidget* plain :
         {static_cast<QWidget*>(main.imgMain), static_cast<QWidget*>(list.imgList)}) {
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(plain);
        EXPECT_EQ(seen->role(), QAccessible::Graphic);
        EXPECT_FALSE(seen->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
}

TEST_F(SkinTest, TheChannelCaptionsAccessibleNameFollowsTheCaption) {
    FrmMain& main = frmMain();
    dialogs->answers.push_back(QStringLiteral("http://127.0.0.1/live"));
    frmMenu().mnuOpen_Click();
    ASSERT_EQ(main.lblTV->Caption(), QStringLiteral("频道：临时电台"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main.lblTV)->text(QAccessible::Name),
              QStringLiteral("频道：临时电台"));
}

void press(QWidget* control) {
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(control);
    seen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

// A screen reader's press does what a click does, once the request has been answered.
TEST_F(SkinTest, PressingAHotZoneOrLabelThroughAccessibilityRunsItsCommand) {
    FrmMain& main = frmMain();
    main.Show();
    press(main.lblTV);
    EXPECT_TRUE(frmList().isVisible());
    press(frmList().imgFun[0]);
    EXPECT_FALSE(frmList().isVisible());
    press(main.imgList);
    EXPECT_TRUE(frmList().isVisible());
    press(frmList().imgClose);
    EXPECT_FALSE(frmList().isVisible());
    press(main.imgMenu);
    EXPECT_EQ(popups, 1);
    press(main.lblZDTV);
    ASSERT_EQ(shell->opened.size(), 2u); // the notice page at load, then the link
    EXPECT_EQ(shell->opened.back().file, QStringLiteral("http://www.tavro.example/tv"));
}

TEST_F(SkinTest, TheMenuKeyOpensTheCommandMenu) {
    FrmMain& main = frmMain();
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(300, 450), QPoint(300, 450));
    QCoreApplication::sendEvent(&main, &byMouse);
    EXPECT_EQ(popups, 0); // the right button's press has opened it already
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(300, 450), QPoint(300, 450));
    QCoreApplication::sendEvent(&main, &byKey);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(journal().last(), QStringLiteral("popup mnuMain"));
}

void key(QWidget* target, int code) {
    // Letters type themselves; Return, Escape and the arrows type nothing.
    const QString text = code <= 0xFFFF ? QString(QChar(code)).toLower() : QString();
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

// Each access key runs its item from the keyboard. H belongs to both the help sub-menu and the
// hide item: a press moves to the next of the two (the sub-menu opens as it is reached), and
// Enter runs the hide item once it is reached.
TEST_F(SkinTest, TheMenusAccessKeysRunTheirItems) {
    struct Case {
        QList<int> keys;
        QString item;
    } cases[] = {
        {{Qt::Key_O}, QStringLiteral("mnuOpen")},
        {{Qt::Key_L}, QStringLiteral("mnuList")},
        {{Qt::Key_P}, QStringLiteral("mnuPlay")},
        {{Qt::Key_U}, QStringLiteral("mnuPause")},
        {{Qt::Key_B}, QStringLiteral("mnuPrev")},
        {{Qt::Key_N}, QStringLiteral("mnuNext")},
        {{Qt::Key_S}, QStringLiteral("mnuFull")},
        {{Qt::Key_H, Qt::Key_Escape, Qt::Key_H, Qt::Key_Return}, QStringLiteral("mnuHide")},
        {{Qt::Key_H, Qt::Key_A}, QStringLiteral("mnuAbout")},
        {{Qt::Key_H, Qt::Key_M}, QStringLiteral("mnuMail")},
        {{Qt::Key_E}, QStringLiteral("mnuExit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        frmMain().Show();
        QMenu* menu = frmMenu().mnuMain;
        QString ran;
        const auto connection = QObject::connect(
            menu, &QMenu::triggered, [&](QAction* action) { ran = action->objectName(); });
        menu->popup(QPoint(200, 200));
        for (const int code : c.keys) {
            QWidget* open = QApplication::activePopupWidget();
            ASSERT_NE(open, nullptr);
            key(open, code);
        }
        EXPECT_EQ(ran, c.item);
        QObject::disconnect(connection);
        while (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        platform::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
