// A drag source for the end-to-end tests, standing in for a file manager: a small window that, on
// a press of the left button, starts a drag carrying the files named on its command line as
// text/uri-list (file: addresses). With --text it carries plain text instead, which is no file
// list; --at=X,Y places the window. xdotool drives the drag (mousedown here, mousemove, mouseup
// over the target).
//
// Standard output: "ready <window id>" once the window is shown, then "dropped copy" or
// "dropped none" when the drag ends; a few seconds later the program ends (status 0 when the
// target took the drop, 1 when it refused it).

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr int LingerMs = 3000;

class DragSource final : public QWidget {
public:
    DragSource(QList<QUrl> urls, QString text) : urls_(std::move(urls)), text_(std::move(text)) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 160, 0));
        // Ready once the window is on the screen and painted: a press before that would be lost.
        if (!announced_) {
            announced_ = true;
            QTimer::singleShot(100, this, [this] {
                std::printf("ready %llu\n", static_cast<unsigned long long>(winId()));
                std::fflush(stdout);
            });
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || started_)
            return;
        started_ = true;
        auto* carried = new QMimeData;
        if (text_.isNull())
            carried->setUrls(urls_);
        else
            carried->setText(text_);
        auto* drag = new QDrag(this);
        drag->setMimeData(carried);
        // Tells the test what the target under the pointer answers, so that it releases the
        // button only once the answer has arrived.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("target %s\n", action == Qt::IgnoreAction ? "refuses" : "accepts");
            std::fflush(stdout);
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
        const bool taken = done != Qt::IgnoreAction;
        std::printf("dropped %s\n", taken ? "copy" : "none");
        std::fflush(stdout);
        // On X11 the drag returns as soon as the drop is sent; the target fetches the data from
        // us afterwards. Stay a while to hand it over, then leave.
        QTimer::singleShot(LingerMs, [taken] { QApplication::exit(taken ? 0 : 1); });
    }

private:
    QList<QUrl> urls_;
    QString text_;
    bool started_ = false;
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QList<QUrl> urls;
    QString text;
    QPoint at(0, 0);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--text=", 7) == 0)
            text = QString::fromUtf8(argv[i] + 7);
        else if (std::sscanf(argv[i], "--at=%d,%d", &at.rx(), &at.ry()) == 2)
            continue;
        else
            // File names are bytes; decode them the way Qt decodes every file name it is given.
            urls.append(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
    }
    int qtArgc = 1; // every argument is ours, never one of Qt's options
    QApplication application(qtArgc, argv);
    DragSource source(urls, text);
    source.move(at);
    source.show();
    return QApplication::exec();
}
