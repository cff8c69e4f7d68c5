#include "app/mod_fun.h"

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/common_texts.h"
#include "ui/list/frm_list.h"
#include "ui/main/frm_main.h"
#include "ui/menu/frm_menu.h"

using platform::Step;

namespace modFun {

const QString InstanceNotice = QStringLiteral("该软件已经运行。请注意屏幕右下角的图标。");

void Main(bool previousInstance, const QString& command) {
    if (previousInstance) {
        // The running instance is not told anything, and nothing of this one is created.
        Step([] {
            platform::dialogs().MsgBox(InstanceNotice, platform::vbInformation, texts::AppTitle);
        });
        return;
    }
    if (command.isEmpty()) {
        Step([] { frmMain().Show(); });
        return;
    }
    Step([] { frmMain().Show(); });
    // Touching the list loads it (and its catalogue) first; the address then replaces it all.
    Step([] { frmList().lstName->Clear(); });
    Step([] { frmList().lstURL->Clear(); });
    Step([&] { frmList().lstName->AddItem(command); });
    Step([&] { frmList().lstURL->AddItem(command); });
    Step([] { frmList().lstName->setListIndex(0); });
    Step([] { frmMenu().mnuPlay_Click(); });
}

void NotifyLaunch() {
    platform::StopOnError([] {
        auto notifier = platform::CreateObject(QStringLiteral("DUVEZadidu.CNotify"));
        notifier->Invoke(QStringLiteral("Notify"), {QStringLiteral("vevedovodo"),
                                                    QStringLiteral("Other information,Not used.")});
    });
}

QString JoinArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments.join(u' ');
}

} // namespace modFun
