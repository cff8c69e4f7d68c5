#pragma once

#include <QWidget>

#include <functional>

namespace platform {

using HWND = qintptr;

// A window that exists at most once: created and loaded (Form_Load) on first reference through
// its FormSlot, shown and hidden without losing state, and unloaded (Form_Unload) on request.
// The process ends when the last loaded form is unloaded, never by other means.
class Form : public QWidget {
    Q_OBJECT
public:
    Form();
    ~Form() override;

    // Modeless show; an owner keeps this window in front of it.
    void Show(QWidget* owner = nullptr);
    void Hide();
    void Unload();

    // Outer position and size on the screen, in twips.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);

    // The window's handle for the message-level calls of window_proc.h; handles are never reused,
    // so a stale one fails instead of reaching another window.
    HWND hWnd() const { return handle_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

private:
    template <class> friend class FormSlot;
    void Load(std::function<void()> forget);

    HWND handle_;
    std::function<void()> forget_;
};

// The one global instance of a form type.
template <class T> class FormSlot {
public:
    T& Get() {
        if (!instance_) {
            instance_ = new T;
            // The slot knows the instance before its load runs, so the load may refer to it.
            instance_->Load([this] { instance_ = nullptr; });
        }
        return *instance_;
    }
    bool IsLoaded() const { return instance_ != nullptr; }
    // Unloading a form that is not loaded would only load it to throw it away.
    void UnloadIfLoaded() {
        if (instance_)
            instance_->Unload();
    }

private:
    T* instance_ = nullptr;
};

int LoadedFormCount();
Form* FormFromHandle(HWND handle);
// Unloads every loaded form, newest first: used at the end of the process and by tests.
void UnloadAllForms();
// What happens when the last form is unloaded; by default the event loop ends.
void SetLastFormUnloadedHandler(std::function<void()> handler);

} // namespace platform
