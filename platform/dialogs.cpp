#include "platform/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {
namespace {

class QtDialogs final : public Dialogs {
public:
    void MsgBox(const QString& prompt, int style, const QString& title) override {
        QMessageBox box(style == vbInformation ? QMessageBox::Information : QMessageBox::NoIcon,
                        title, prompt, QMessageBox::Ok);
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
