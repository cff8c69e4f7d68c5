/*
 * Suspends or resumes the X screen saver through xcb on Qt's own X connection and reports true
 * once the request has been sent. Builds without the xcb screensaver support always report false.
 */
#include "desktop/screen_saver_x11.h"

#include <QGuiApplication>

#if defined(VEVEDOVODO_HAVE_XCB_SCREENSAVER)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#endif

namespace desktop {

bool SuspendXScreenSaver(bool suspend) {
#if defined(VEVEDOVODO_HAVE_XCB_SCREENSAVER) && QT_CONFIG(xcb)
    // qGuiApp is null before the application exists, and the X11 interface is null on other
    // platforms, so either case ends in false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return false;
    // Checked but not waited for: an error comes back as an event that Qt drops.
    xcb_screensaver_suspend(connection, suspend ? 1 : 0);
    xcb_flush(connection);
    return true;
#else
    Q_UNUSED(suspend);
    return false;
#endif
}

} // namespace desktop
