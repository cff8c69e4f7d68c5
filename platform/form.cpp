/*
 * Keeps a registry of loaded forms in load order: FormSlot's Load adds to it, and Unload or the
 * destructor removes from it. FormFromHandle and UnloadAllForms walk it, and an Unload that
 * empties it runs the last-form handler. Each form gets a fresh handle when it is constructed.
 */
#include "platform/form.h"

#include "platform/error.h"
#include "platform/twips.h"

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<Form*>& loadedForms() {
    static std::vector<Form*> forms;
    return forms;
}

std::function<void()>& lastFormUnloadedHandler() {
    static std::function<void()> handler = [] { QCoreApplication::exit(0); };
    return handler;
}

HWND nextHandle() {
    // Each call adds 4, so the first form gets 0x1004 and no two forms in one process share a
    // handle.
    static HWND next = 0x1000;
    return next += 4;
}

} // namespace

Form::Form() : QWidget(nullptr, Qt::Window), handle_(nextHandle()) {}

Form::~Form() {
    auto& forms = loadedForms();
    // Removes a form that was deleted without Unload, so the registry never keeps a pointer to it.
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void Form::Load(std::function<void()> forget) {
    forget_ = std::move(forget);
    // Registered before Form_Load runs, so a load that throws still leaves the form loaded and
    // counted.
    loadedForms().push_back(this);
    Dispatch([this] { Form_Load(); });
}

void Form::Unload() {
    Dispatch([this] { Form_Unload(); });
    auto& forms = loadedForms();
    const auto found = std::find(forms.begin(), forms.end(), this);
    if (found == forms.end())
        return; // Form_Unload unloaded us already
    forms.erase(found);
    // std::exchange clears forget_ before calling it, so the slot is told only once.
    if (forget_)
        std::exchange(forget_, nullptr)();
    hide();
    // The caller may be one of this form's own procedures: let it run to its end first.
    deleteLater();
    if (forms.empty())
        lastFormUnloadedHandler()();
}

void Form::Show(QWidget* owner) {
    if (owner && owner->window() != this) {
        winId(); // the native window must exist to carry the owner relation
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            windowHandle()->setTransientParent(ownerWindow);
    }
    show();
    raise();
}

void Form::Hide() {
    hide();
}

int Form::Left() const {
    return ToTwips(frameGeometry().x());
}
int Form::Top() const {
    return ToTwips(frameGeometry().y());
}
int Form::Width() const {
    return ToTwips(frameGeometry().width());
}
int Form::Height() const {
    return ToTwips(frameGeometry().height());
}

void Form::setLeft(double twips) {
    move(ToPixels(twips), frameGeometry().y());
}
void Form::setTop(double twips) {
    move(frameGeometry().x(), ToPixels(twips));
}
void Form::setWidth(double twips) {
    // Width is the outer width but resize sets the client area, so the frame's extra width is
    // taken off: with a frame 10 px wider than the client and twips that convert to 600 px, the
    // client becomes 590 px wide.
    resize(ToPixels(twips) - (frameGeometry().width() - width()), height());
}
void Form::setHeight(double twips) {
    resize(width(), ToPixels(twips) - (frameGeometry().height() - height()));
}

int LoadedFormCount() {
    return static_cast<int>(loadedForms().size());
}

Form* FormFromHandle(HWND handle) {
    for (Form* form : loadedForms())
        if (form->hWnd() == handle)
            return form;
    return nullptr;
}

void UnloadAllForms() {
    // Each Unload removes the newest form, so the loop ends; the last one also runs the last-form
    // handler.
    while (!loadedForms().empty())
        loadedForms().back()->Unload();
}

void SetLastFormUnloadedHandler(std::function<void()> handler) {
    lastFormUnloadedHandler() = std::move(handler);
}

} // namespace platform
