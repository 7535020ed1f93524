/*
 * Generates the test clips with ffmpeg in a shared work folder, with a lock file so that test
 * processes running at once build them one after another. Folder() builds pattern.ts and its HLS
 * copy once and marks that with an empty `ready` file. The short, MP4 and slow clips are each made
 * whenever their file is missing. Make720p keeps one clip per duration and uses a lock of its own,
 * so it does not wait on Folder().
 */
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

namespace testmedia {
namespace {
bool Ffmpeg(const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // -y overwrites leftovers of an interrupted run; error output is not read, only the exit
    // status.
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // A run that takes longer than two minutes counts as a failure.
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString WorkFolder()
{
    const QString dir = QString(ORVANTIX_TEST_WORK_DIR) + "/media";
    QDir().mkpath(dir);
    return dir;
}
} // namespace

bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Folder()
{
    const QString dir = WorkFolder();
    QLockFile lock(dir + "/.lock");
    // A lock held for longer than three minutes counts as stale and can be taken over.
    lock.setStaleLockTime(180000);
    // If the lock cannot be taken, the folder is reported as unavailable, just as when ffmpeg
    // fails.
    if (!lock.lock())
        return {};
    // The first second alone, for playing a stream to its end.
    const auto makeShort = [&dir] {
        return QFileInfo::exists(dir + "/short.ts")
            || Ffmpeg({"-i", "pattern.ts", "-t", "1", "-c", "copy", "-f", "mpegts", "short.ts"}, dir);
    };
    // The clip as a file whose length the index at its start gives.
    const auto makeMp4 = [&dir] {
        return QFileInfo::exists(dir + "/pattern.mp4")
            || Ffmpeg({"-i", "pattern.ts", "-c", "copy", "-movflags", "+faststart", "-f", "mp4", "pattern.mp4"}, dir);
    };
    // A green picture twice a second: the first frame of a playback stands
    // apart from the next one and from the pattern.
    const auto makeSlow = [&dir] {
        return QFileInfo::exists(dir + "/slow.ts")
            || Ffmpeg({"-f", "lavfi", "-i", "color=c=lime:s=320x240:r=2,format=yuv420p", "-t", "8", "-c:v", "libx264",
                       "-preset", "ultrafast", "-g", "2", "-f", "mpegts", "slow.ts"},
                      dir);
    };
    // After a full build, only the clips that are made from pattern.ts are checked; each lambda
    // skips ffmpeg when its file already exists.
    if (QFileInfo::exists(dir + "/ready"))
        return makeShort() && makeMp4() && makeSlow() ? dir : QString();
    // Two 160x240 halves side by side give a 320x240 frame, red on the left and blue on the right;
    // -g 12 at 25 fps puts a keyframe about every half second.
    const QString pattern = "color=c=red:s=160x240:r=25[a];color=c=blue:s=160x240:r=25[b];[a][b]hstack,format=yuv420p";
    const bool ok = Ffmpeg({"-f", "lavfi", "-i", pattern, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                            "-t", "8", "-c:v", "libx264", "-preset", "ultrafast", "-g", "12", "-c:a", "aac",
                            "-f", "mpegts", "pattern.ts"},
                           dir)
        && Ffmpeg({"-i", "pattern.ts", "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                   "-hls_playlist_type", "vod", "-hls_segment_filename", "pattern%03d.ts", "pattern.m3u8"},
                  dir)
        && makeShort() && makeMp4() && makeSlow();
    // With no ready marker written, the next call builds everything again.
    if (!ok)
        return {};
    // Bytes that no demuxer recognises.
    QFile junk(dir + "/notvideo.ts");
    if (junk.open(QIODevice::WriteOnly)) {
        QByteArray bytes(200000, '\0');
        // Each byte is (i * 7919) % 251, so the values stay within 0 to 250.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        junk.write(bytes);
    }
    QFile ready(dir + "/ready");
    // The empty marker is written last, only after every ffmpeg step succeeded.
    ready.open(QIODevice::WriteOnly);
    return dir;
}

QString Make720p(int seconds)
{
    const QString dir = WorkFolder();
    const QString name = QString("clip720p-%1s.ts").arg(seconds);
    QLockFile lock(dir + "/.lock720");
    if (!lock.lock())
        return {};
    // A clip of the same length that is already there is reused.
    if (QFileInfo::exists(dir + "/" + name))
        return dir + "/" + name;
    // ffmpeg writes under a .part name and the file is renamed only on success, so an interrupted
    // run leaves nothing under the final name; -g 50 at 25 fps gives a keyframe every two seconds.
    if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-t", QString::number(seconds), "-c:v", "libx264",
                 "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-f", "mpegts", name + ".part"},
                dir))
        return {};
    QFile::rename(dir + "/" + name + ".part", dir + "/" + name);
    return dir + "/" + name;
}

} // namespace testmedia
