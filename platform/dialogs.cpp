#include "platform/dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

namespace platform {
namespace {

// What a window manager's title bar takes besides the title: the window's icon, its buttons and
// their margins.
constexpr int TitleBarRoom = 120;

// A box narrower than its title has it cut by the window manager ("Tav…电视"). The title bar's
// font is the window manager's; a bold one of the program's size is at least as wide.
void MakeRoomForTitle(QMessageBox& box) {
    QFont font = box.font();
    font.setBold(true);
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarRoom;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The box sizes itself from its layout's minimum width, whatever is asked of it.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

class QtDialogs final : public Dialogs {
public:
    void MsgBox(const QString& prompt, int style, const QString& title) override {
        QMessageBox box(style == vbInformation ? QMessageBox::Information : QMessageBox::NoIcon,
                        title, prompt, QMessageBox::Ok);
        MakeRoomForTitle(box);
        box.exec();
    }

    QString InputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        QInputDialog input;
        input.setWindowTitle(title);
        input.setLabelText(prompt);
        input.setTextValue(defaultText);
        input.setInputMode(QInputDialog::TextInput);
        return input.exec() == QDialog::Accepted ? input.textValue() : QString();
    }
};

std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> current;
    return current;
}

} // namespace

Dialogs& dialogs() {
    auto& current = installed();
    if (!current)
        current = std::make_unique<QtDialogs>();
    return *current;
}

void InstallDialogs(std::unique_ptr<Dialogs> replacement) {
    installed() = std::move(replacement);
}

} // namespace platform
