#include "player/Presentation.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace presentation {

Choice Decide(const QString& forced, const QString& renderer)
{
    const QString f = forced.trimmed().toLower();
    if (f == "opengl")
        return {Kind::OpenGL, "forced by ORVANTIX_VIDEO_PRESENTATION"};
    if (f == "software")
        return {Kind::Software, "forced by ORVANTIX_VIDEO_PRESENTATION"};
    if (renderer.isEmpty())
        return {Kind::Software, "no OpenGL context"};
    const QString r = renderer.toLower();
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (r.contains(QLatin1String(cpu)))
            return {Kind::Software, "OpenGL renders on the CPU: " + renderer};
    }
    return {Kind::OpenGL, "OpenGL renderer " + renderer};
}

namespace {
QString ProbeRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromUtf8(name) : QString();
    context.doneCurrent();
    return renderer;
}
} // namespace

Choice Choose()
{
    const QString forced = qEnvironmentVariable("ORVANTIX_VIDEO_PRESENTATION");
    const QString f = forced.trimmed().toLower();
    // A forced choice needs no probe.
    Choice choice = Decide(forced, f == "opengl" || f == "software" ? QString() : ProbeRenderer());
    // The engine loses its video when the OpenGL surface moves into full
    // screen (a new context), so that presentation is only used when forced.
    if (choice.kind == Kind::OpenGL && f != "opengl")
        choice = {Kind::Software, choice.reason + ", but OpenGL is used only when forced (full screen loses the video)"};
    qCDebug(lcPlayer).noquote() << "video presentation:"
                                << (choice.kind == Kind::OpenGL ? "OpenGL" : "software") << "-" << choice.reason;
    return choice;
}

} // namespace presentation
