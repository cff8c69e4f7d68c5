#include "player/drawing_path.h"

#include "player/log.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdlib>

namespace player {
namespace {

// A machine with none of these has no GPU that OpenGL could use: the answer is known without
// loading an OpenGL driver, which alone would cost tens of megabytes for the rest of the run.
bool HasGpuDevice() {
    const QDir dri(QStringLiteral("/dev/dri"));
    if (!dri.entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System)
             .isEmpty())
        return true;
    return QFile::exists(QStringLiteral("/dev/nvidiactl"));
}

QByteArray OpenGLRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

DrawingPath Decide() {
    if (const auto requested = RequestedDrawingPath(qgetenv("VEVEDOVODO_VIDEO_DRAWING")))
        return *requested;
    if (!HasGpuDevice()) {
        qCInfo(engineLog) << "no GPU device: the video is drawn in software";
        return DrawingPath::Software;
    }
    const QByteArray renderer = OpenGLRenderer();
    qCInfo(engineLog) << "OpenGL renderer:" << renderer;
    // No usable OpenGL at all draws in software too.
    return renderer.isEmpty() || IsSoftwareRenderer(renderer) ? DrawingPath::Software
                                                              : DrawingPath::OpenGL;
}

} // namespace

std::optional<DrawingPath> RequestedDrawingPath(const QByteArray& value) {
    const QByteArray wanted = value.trimmed().toLower();
    if (wanted == "software")
        return DrawingPath::Software;
    if (wanted == "opengl")
        return DrawingPath::OpenGL;
    return std::nullopt;
}

bool IsSoftwareRenderer(const QByteArray& renderer) {
    const QByteArray name = renderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
           name.contains("software rasterizer");
}

DrawingPath ChosenDrawingPath() {
    static const DrawingPath chosen = Decide();
    return chosen;
}

} // namespace player
