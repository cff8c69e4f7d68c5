/*
 * Installs a one-shot, application-wide event filter. At the first press, key, wheel turn or drag
 * entering any window, it starts the engine load, then removes and deletes itself.
 */
#include "app/engine_preload.h"

#include "player/engine_library.h"

#include <QEvent>
#include <QObject>

namespace {

class FirstInputWatcher final : public QObject {
public:
    explicit FirstInputWatcher(QObject& application) : QObject(&application) {
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::DragEnter:
            player::StartLoadingEngine();
            // Nothing more to watch: every further event would pass through here for nothing.
            parent()->removeEventFilter(this);
            deleteLater();
            break;
        default:
            break;
        }
        // Returns false for every event, so the input still reaches its window.
        return false;
    }
};

} // namespace

void PreloadEngineOnFirstInput(QObject& application) {
    new FirstInputWatcher(application);
}
