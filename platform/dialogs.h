#pragma once

#include <QString>

#include <memory>

namespace platform {

inline constexpr int vbInformation = 64; // information icon, one OK button

// Modal message and input boxes; tests install their own answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void MsgBox(const QString& prompt, int style, const QString& title) = 0;
    // The text entered, or the empty text when the user cancels.
    virtual QString InputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
};

Dialogs& dialogs();
// Replaces the dialogs for the rest of the process (tests); null restores the real ones.
void InstallDialogs(std::unique_ptr<Dialogs> replacement);

} // namespace platform
