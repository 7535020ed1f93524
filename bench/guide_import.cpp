// Importing a programme guide into the user library: a generated guide of
// 2,000 channels over 7 days (about 500,000 programmes and 250 MB of XML),
// plain and gzip-compressed. Time and peak memory growth are given against
// a reference measured in the same run: a bare streaming parse of the same
// file with QXmlStreamReader (behind a bare inflate for the gzip file) that
// stores nothing. Then the time of "now and next" and of a channel's
// programme list on the imported guide, and what the window does with them:
// now and next of the playing channel through the window's lookup, against
// a bare read of one programme row by its key, and the Programme window of
// a channel with 7 days painted, against the same rows painted in a bare
// list view.
//
// ORVANTIX_BENCH_GUIDE_CHANNELS sets another number of channels (the
// full size takes a few minutes to generate and compress on a small machine).
#include "BenchSupport.h"
#include "browser/GuideService.h"
#include "browser/ProgrammeWindow.h"
#include "library/GuideImport.h"
#include "library/GuideLookup.h"
#include "library/PlaylistImporter.h"
#include "library/ProgrammeGuide.h"
#include "settings/CLanguage.h"

#include <QApplication>
#include <QPixmap>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 kStart = 1'797'120'000; // 2026-12-13 00:00 UTC
constexpr int kDays = 7;

struct Cost {
    double seconds = 0;
    double cpuSeconds = 0; // user and system, all threads
    double peakGrowthMb = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Time and peak resident growth of one run of `work` in a child process, so
// that no run profits from memory or caches another one left behind.
Cost Measure(const std::function<void()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // restarts the peak at the current size
        reset.close();
        const qint64 before = benchsupport::StatusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const double cpu = CpuSeconds();
        work();
        Cost cost;
        cost.seconds = timer.nsecsElapsed() / 1e9;
        cost.cpuSeconds = CpuSeconds() - cpu;
        cost.peakGrowthMb = (benchsupport::StatusKb("VmHWM:") - before) / 1024.0;
        [[maybe_unused]] auto n = ::write(fds[1], &cost, sizeof cost);
        ::_exit(0);
    }
    ::close(fds[1]);
    Cost cost;
    [[maybe_unused]] auto n = ::read(fds[0], &cost, sizeof cost);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return cost;
}

QByteArray Time(qint64 utc)
{
    // Written in +0100, as many European guides are.
    return QDateTime::fromSecsSinceEpoch(utc + 3600, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
         + " +0100";
}

// Programmes of 20 to 60 minutes, titles from a pool as real guides repeat
// them, a sub-title now and then and a description of a few sentences.
qint64 GenerateGuide(const QString& path, int channels)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
              "<tv generator-info-name=\"bench\">\n");
    for (int c = 0; c < channels; ++c) {
        const QByteArray n = QByteArray::number(c);
        out.write("  <channel id=\"channel" + n + ".example\">\n    <display-name lang=\"en\">Channel " + n
                  + "</display-name>\n    <display-name>Channel " + n + " HD</display-name>\n"
                  + "    <icon src=\"https://logos.example/" + n + ".png\"/>\n  </channel>\n");
    }
    QRandomGenerator random(17);
    const char* words[] = {"Morning", "News", "Weather", "Garden", "Kitchen", "Detective", "Island", "Quiz",
                           "Football", "Journey", "Science", "History", "Comedy", "Music", "Wildlife", "Drama"};
    QByteArray block;
    qint64 programmes = 0;
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = "channel" + QByteArray::number(c) + ".example";
        for (qint64 t = kStart; t < kStart + kDays * 86400;) {
            const qint64 stop = t + 60 * (20 + random.bounded(41));
            const int show = random.bounded(5000);
            const QByteArray title = QByteArray(words[show % 16]) + ' ' + words[(show / 16) % 16] + ' '
                                   + QByteArray::number(show);
            block += "  <programme start=\"" + Time(t) + "\" stop=\"" + Time(stop) + "\" channel=\"" + id
                   + "\">\n    <title lang=\"en\">" + title + "</title>\n";
            if (show % 3 == 0)
                block += "    <sub-title lang=\"en\">Episode " + QByteArray::number(random.bounded(200)) + "</sub-title>\n";
            block += "    <desc lang=\"en\">Today in " + title
                   + ": a look at what happens when the people of the valley meet the visitors from the coast, "
                     "and what they make of each other &amp; of the long winter ahead. With guests from the "
                     "region and music in between.</desc>\n    <category lang=\"en\">"
                   + words[show % 7] + "</category>\n  </programme>\n";
            ++programmes;
            t = stop;
            if (block.size() > (1 << 20)) {
                out.write(block);
                block.clear();
            }
        }
    }
    block += "</tv>\n";
    out.write(block);
    return programmes;
}

void Compress(const QString& from, const QString& to)
{
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    gzFile out = gzopen(QFile::encodeName(to).constData(), "wb6");
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = in.read(buffer.data(), buffer.size())) > 0)
        gzwrite(out, buffer.constData(), unsigned(n));
    gzclose(out);
}

// The reference's inflate: zlib's own file reader, nothing more.
class BareGzipDevice : public QIODevice {
public:
    explicit BareGzipDevice(const QString& path) : file(gzopen(QFile::encodeName(path).constData(), "rb"))
    {
        gzbuffer(file, 64 * 1024);
        open(QIODevice::ReadOnly);
    }
    ~BareGzipDevice() override { gzclose(file); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return done && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const int n = gzread(file, data, unsigned(std::min<qint64>(maxSize, 1 << 30)));
        if (n <= 0)
            done = true;
        return n < 0 ? -1 : n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    gzFile file;
    bool done = false;
};

// The reference: every token read, nothing kept.
qint64 BareParse(QIODevice& device)
{
    QXmlStreamReader xml(&device);
    qint64 elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return xml.hasError() ? -1 : elements;
}

qint64 FreshSource(const QString& dbPath, UserLibrary& library, const QString& file)
{
    library = UserLibrary();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(dbPath + suffix);
    library.Open(dbPath);
    return GuideSources(library).AddUserSource(file);
}

void Compare(const char* label, const QString& file, const QString& dbPath, bool gzip)
{
    qint64 programmes = 0;
    const Cost reference = Measure([&] {
        if (gzip) {
            BareGzipDevice device(file);
            BareParse(device);
        } else {
            QFile device(file);
            device.open(QIODevice::ReadOnly);
            BareParse(device);
        }
    });
    const Cost ours = Measure([&] {
        UserLibrary library;
        const qint64 id = FreshSource(dbPath, library, file);
        const std::atomic<bool> cancel{false};
        const GuideImportSummary s = guideimport::Run(library, id, file, {}, cancel, {}, kStart);
        if (!s.ok())
            std::printf("  import failed: %s\n", qPrintable(DescribeGuideFailure(s.failure)));
    });
    {
        UserLibrary library;
        library.Open(dbPath);
        sqlite::Statement s = library.Database().Prepare("SELECT programme_count FROM guide_sources;");
        if (s.Step() == SQLITE_ROW)
            programmes = s.Int64(0);
    }
    std::printf("%s (%.1f MB): %lld programmes stored\n", label, QFileInfo(file).size() / 1048576.0,
                static_cast<long long>(programmes));
    std::printf("  reference bare streaming parse: %.2f s (%.2f s CPU), peak memory growth %.1f MB\n",
                reference.seconds, reference.cpuSeconds, reference.peakGrowthMb);
    std::printf("  import: %.2f s (%.2f x reference; %.2f s CPU, %.2f x), peak memory growth %.1f MB\n",
                ours.seconds, ours.seconds / reference.seconds, ours.cpuSeconds,
                ours.cpuSeconds / reference.cpuSeconds, ours.peakGrowthMb);
}

} // namespace

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Now and next of the playing channel as the status line and the browser
// ask for it (the window's lookup, asked again at each paint and tooltip),
// against the cheapest read there is: one programme row by its key.
void WindowNowNext(UserLibrary& library, const std::vector<qint64>& ids)
{
    GuideLookup lookup(library);
    ProgrammeGuide bare(library);
    sqlite::Statement byKey = library.Database().Prepare("SELECT title, start, stop FROM guide_programmes WHERE id=?;");
    std::vector<double> ours;
    std::vector<double> reference;
    QRandomGenerator random(5);
    for (int round = 0; round < 2000; ++round) {
        const qint64 channel = ids[size_t(round) % ids.size()];
        // The clock moves on a minute at a time, as the window's does.
        const qint64 at = kStart + 86400 + round * 60;
        QElapsedTimer timer;
        timer.start();
        const NowNext nn = lookup.NowAndNext(channel, at);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        const qint64 key = nn.now ? nn.now->id : 1 + random.bounded(1000);
        timer.restart();
        byKey.Bind(1, key);
        byKey.Step();
        [[maybe_unused]] const QString title = byKey.Text(0);
        byKey.Reset();
        reference.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double o = Median(ours);
    const double r = Median(reference);
    std::sort(ours.begin(), ours.end());
    const double p99 = ours[ours.size() * 99 / 100];
    std::printf("now and next of the playing channel (window lookup): median %.4f ms, 99th percentile %.4f ms "
                "(%s 1 ms), max %.3f ms; reference one row by key: median %.4f ms; ratio %.2f\n",
                o, p99, p99 < 1.0 ? "under" : "OVER", ours.back(), r, r > 0 ? o / r : 0.0);
}

// The Programme window for a channel with 7 days, filled from the library
// and painted, against the same rows painted in a bare list.
void ProgrammeWindowPaint(const QString& dbPath, const std::vector<qint64>& ids)
{
    PlaylistImporter writer(dbPath);
    CLanguage pack;
    pack.programFolder = QStringLiteral(ORVANTIX_PROGRAM_DIR "/");
    pack.Load(QStringLiteral("English"));
    GuideService guides(writer, dbPath, &pack);
    // Noon of the guide's second day: the list runs from its first day to its end.
    guides.SetClock([] { return kStart + 86400 + 43200; });
    ProgrammeWindow window(guides, &pack);
    window.show();
    QTreeWidget bare;
    bare.setColumnCount(3);
    bare.setUniformRowHeights(true);
    bare.resize(window.List()->size());
    bare.show();
    std::vector<double> ours;
    std::vector<double> reference;
    int rows = 0;
    // Once untimed: fonts and styles are loaded on the first paint of any window.
    window.ShowChannel(QStringLiteral("Channel"), ids.back());
    window.grab();
    bare.grab();
    for (size_t i = 0; i < std::min<size_t>(ids.size(), 40); ++i) {
        QElapsedTimer timer;
        timer.start();
        window.ShowChannel(QStringLiteral("Channel"), ids[i]);
        window.grab();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        rows = window.List()->topLevelItemCount();

        QList<QTreeWidgetItem*> items;
        for (int row = 0; row < rows; ++row) {
            const QTreeWidgetItem* shown = window.List()->topLevelItem(row);
            items.append(new QTreeWidgetItem(QStringList{shown->text(0), shown->text(1), shown->text(2)}));
        }
        timer.restart();
        bare.clear();
        bare.addTopLevelItems(items);
        bare.scrollToItem(items.value(rows / 2));
        bare.grab();
        reference.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ours.begin(), ours.end());
    const double r = Median(reference);
    const double o = Median(ours);
    std::printf("Programme window of a channel (%d programmes) filled and painted: median %.2f ms (%s 50 ms), "
                "max %.2f ms; reference bare list painted: median %.2f ms; ratio %.2f\n",
                rows, o, o < 50 ? "under" : "OVER", ours.back(), r, r > 0 ? o / r : 0.0);
}

int main(int argc, char** argv)
{
    // The Programme window is painted off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int channels = qEnvironmentVariableIntValue("ORVANTIX_BENCH_GUIDE_CHANNELS") > 0
                           ? qEnvironmentVariableIntValue("ORVANTIX_BENCH_GUIDE_CHANNELS")
                           : 2000;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("guide.xml"));
    const QString gzip = dir.filePath(QStringLiteral("guide.xml.gz"));
    const QString dbPath = dir.filePath(QStringLiteral("Library.db"));

    QElapsedTimer generation;
    generation.start();
    const qint64 generated = GenerateGuide(plain, channels);
    Compress(plain, gzip);
    std::printf("generated guide: %d channels x %d days, %lld programmes, %.1f MB XML, %.1f MB gzip (%.0f s)\n",
                channels, kDays, static_cast<long long>(generated), QFileInfo(plain).size() / 1048576.0,
                QFileInfo(gzip).size() / 1048576.0, generation.elapsed() / 1000.0);

    Compare("plain XML", plain, dbPath, false);
    QFile::remove(plain); // the gzip file is enough from here on
    Compare("gzip", gzip, dbPath, true);

    // Now and next on the imported guide, for channels picked at random,
    // each at a random time of the week; then whole programme lists.
    UserLibrary library;
    library.Open(dbPath);
    ProgrammeGuide guide(library);
    QRandomGenerator random(3);
    std::vector<qint64> ids;
    for (int i = 0; i < 200; ++i) {
        if (const auto id = guide.MatchName(QStringLiteral("Channel %1").arg(random.bounded(channels))))
            ids.push_back(*id);
    }
    if (ids.empty()) {
        std::printf("no guide channel matched\n");
        return 1;
    }
    std::vector<double> times;
    int found = 0;
    for (int round = 0; round < 5000; ++round) {
        const qint64 id = ids[size_t(round) % ids.size()];
        const qint64 at = kStart + random.bounded(kDays * 86400);
        QElapsedTimer timer;
        timer.start();
        const NowNext nn = guide.NowAndNext(id, at);
        times.push_back(timer.nsecsElapsed() / 1e6);
        found += nn.now ? 1 : 0;
    }
    std::sort(times.begin(), times.end());
    std::printf("now and next of one channel: median %.3f ms, 99th percentile %.3f ms, max %.3f ms "
                "(%d of %zu found a current programme)\n",
                times[times.size() / 2], times[times.size() * 99 / 100], times.back(), found, times.size());
    times.clear();
    size_t listed = 0;
    for (qint64 id : ids) {
        QElapsedTimer timer;
        timer.start();
        listed += guide.Programmes(id, kStart - 86400).size();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("programme list of one channel (%zu programmes): median %.2f ms, max %.2f ms\n",
                listed / ids.size(), times[times.size() / 2], times.back());
    WindowNowNext(library, ids);
    ProgrammeWindowPaint(dbPath, ids);
    return 0;
}
