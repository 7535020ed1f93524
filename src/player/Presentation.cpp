/*
 * Chooses how video frames are presented, OpenGL or software, together with a reason that is
 * logged. Choose first asks ChooseWithoutProbe, which decides from an explicit
 * ORVANTIX_VIDEO_PRESENTATION value or from the absence of GPU device nodes. Only when neither
 * settles it does Choose create a temporary OpenGL context, read its renderer name and let Decide
 * judge that name.
 */
#include "player/Presentation.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace presentation {

Choice Decide(const QString& forced, const QString& renderer)
{
    // The forced value is matched after trimming and lower-casing; any other value, such as
    // "auto", falls through to the renderer checks.
    const QString f = forced.trimmed().toLower();
    if (f == "opengl")
        return {Kind::OpenGL, "forced by ORVANTIX_VIDEO_PRESENTATION"};
    if (f == "software" || f == "image")
        return {Kind::Software, "forced by ORVANTIX_VIDEO_PRESENTATION"};
    if (renderer.isEmpty())
        return {Kind::Software, "no OpenGL context"};
    const QString r = renderer.toLower();
    // A renderer name containing "llvmpipe", for example, means OpenGL runs on the CPU, so
    // software presentation is chosen.
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (r.contains(QLatin1String(cpu)))
            return {Kind::Software, "OpenGL renders on the CPU: " + renderer};
    }
    return {Kind::OpenGL, "OpenGL renderer " + renderer};
}

namespace {
bool HasGpuDevice()
{
    // QDir::System is needed because device nodes are not regular files; any DRI node or the
    // NVIDIA node counts as a GPU.
    const QStringList nodes = QDir("/dev/dri").entryList({"renderD*", "card*"}, QDir::System);
    return !nodes.isEmpty() || QFileInfo::exists("/dev/nvidia0");
}

QString ProbeRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // glGetString needs a current context; any failure yields an empty name, which Decide treats
    // as no OpenGL context.
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromUtf8(name) : QString();
    context.doneCurrent();
    return renderer;
}
} // namespace

std::optional<Choice> ChooseWithoutProbe()
{
    const QString forced = qEnvironmentVariable("ORVANTIX_VIDEO_PRESENTATION");
    const QString f = forced.trimmed().toLower();
    if (f == "opengl" || f == "software" || f == "image")
        return Decide(forced, {});
    // Without a GPU device OpenGL could only run on the CPU; the probe would
    // load the OpenGL drivers for nothing.
    if (!HasGpuDevice())
        return Choice{Kind::Software, "no GPU device"};
    return std::nullopt;
}

Choice Choose()
{
    const std::optional<Choice> known = ChooseWithoutProbe();
    const Choice choice = known ? *known : Decide(qEnvironmentVariable("ORVANTIX_VIDEO_PRESENTATION"), ProbeRenderer());
    qCDebug(lcPlayer).noquote() << "video presentation:"
                                << (choice.kind == Kind::OpenGL ? "OpenGL" : "software") << "-" << choice.reason;
    return choice;
}

} // namespace presentation
