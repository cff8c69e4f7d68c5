#include "platform/window_system.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

TEST(WindowSystem, XIsChosenWhereADisplayIsThereAndTheUserChoseNothing) {
    struct Case {
        QMap<QByteArray, QByteArray> environment;
        QByteArray chosen;
    } cases[] = {
        // A Wayland session with Xwayland: the X platform.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {{{"DISPLAY", ":1"}}, "xcb"},
        // The user's own choice stands, whatever it is.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, ""},
        {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, ""},
        // Wayland without Xwayland, or no display at all: Qt decides.
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {{}, ""},
        {{{"DISPLAY", ""}}, ""},
    };
    for (const Case& c : cases) {
        const QByteArray chosen = platform::ChooseWindowSystem(
            [&](const char* name) { return c.environment.value(QByteArray(name)); });
        EXPECT_EQ(chosen, c.chosen) << c.environment.keys().join(',').constData();
    }
}

} // namespace
