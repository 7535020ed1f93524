/*
 * Imports an XMLTV guide file into the library. The file is first checked on its first bytes. Then
 * one thread decompresses and parses it into batches of channels and programmes, while the calling
 * thread stores them through GuideReplacement. ItemQueue links the two threads: Push blocks while
 * the queue is full, and Pop drains it until the reader calls Finish. Run stops on a cancel or a
 * storage error, then stops and joins the reader, and commits only when neither side failed. The
 * two Describe functions turn a summary or a failure into English text.
 */
#include "library/GuideImport.h"

#include "library/GuideInput.h"
#include "library/GuideReplacement.h"
#include "library/LibraryLog.h"
#include "library/XmltvReader.h"

#include <QFile>
#include <QLocale>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

QString DescribeGuideSummary(const GuideImportSummary& summary)
{
    // A fixed US English locale gives comma group separators whatever the user's locale. For
    // example, 500000 programmes reads "500,000 programmes", and a count of 1 takes the singular
    // word.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto count = [&](qint64 n, const char* one, const char* many) {
        return n == 1 ? QStringLiteral("1 %1").arg(QLatin1StringView(one))
                      : QStringLiteral("%1 %2").arg(english.toString(n), QLatin1StringView(many));
    };
    QString text = count(summary.channels, "channel", "channels") + QStringLiteral(", ")
                 + count(summary.programmes, "programme", "programmes");
    // The skipped part is added only when some programmes were skipped; zero leaves it out.
    if (summary.skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(english.toString(summary.skipped));
    return text;
}

QString DescribeGuideFailure(const PlaylistFailure& f)
{
    // Guide-specific wording covers the four problems whose playlist sentences would not fit;
    // every other problem falls back to the playlist wording of DescribeFailure.
    switch (f.problem) {
    case PlaylistProblem::NotFound:
        return QStringLiteral("The server has no programme guide at this address (not found).");
    case PlaylistProblem::TooLarge:
        return QStringLiteral("The programme guide is larger than %1.").arg(f.detail);
    case PlaylistProblem::NotAPlaylist:
        return QStringLiteral("This is not a programme guide (%1).").arg(f.detail);
    case PlaylistProblem::CannotRead:
        return f.detail; // a sentence of the reader's
    default:
        return DescribeFailure(f);
    }
}

namespace guideimport {

namespace {

// Builds a summary with zero counts that carries only the failure.
GuideImportSummary Failed(PlaylistProblem problem, const QString& detail)
{
    GuideImportSummary summary;
    summary.failure = {problem, detail};
    return summary;
}

// One parsed element. Only the member that isChannel names is filled; the other keeps its default
// value.
struct Item {
    bool isChannel = false;
    XmltvChannel channel;
    XmltvProgramme programme;
};

// Batches of items from the reading thread to the writing one. Bounded, so
// that a reader faster than the writer waits instead of filling memory.
class ItemQueue {
public:
    // With 256 items per batch and at most 8 batches waiting, no more than 2,048 parsed items sit
    // in the queue, besides the batch each thread is holding.
    static constexpr size_t kBatch = 256;
    static constexpr size_t kMaxBatches = 8;

    // False when the consumer stopped: the producer ends.
    bool Push(std::vector<Item>&& batch)
    {
        std::unique_lock lock(mutex);
        // Waits for room or for a stop. Returning false after Stop tells Read to quit without
        // calling Finish.
        changed.wait(lock, [this] { return stopped || batches.size() < kMaxBatches; });
        if (stopped)
            return false;
        batches.push_back(std::move(batch));
        changed.notify_all();
        return true;
    }
    void Finish(PlaylistFailure failure, int skippedProgrammes)
    {
        std::lock_guard lock(mutex);
        // The outcome and the skipped count are set under the lock together with finished, so Pop
        // sees them no earlier than the end.
        finished = true;
        outcome = std::move(failure);
        skipped = skippedProgrammes;
        changed.notify_all();
    }
    // False once everything was taken and the producer finished.
    bool Pop(std::vector<Item>& batch)
    {
        std::unique_lock lock(mutex);
        // Returns false only when the producer has finished and nothing is left. Every batch
        // pushed before Finish is therefore still handed out, and the notify below wakes a
        // producer waiting for room.
        changed.wait(lock, [this] { return finished || !batches.empty(); });
        if (batches.empty())
            return false;
        batch = std::move(batches.front());
        batches.pop_front();
        changed.notify_all();
        return true;
    }
    void Stop()
    {
        std::lock_guard lock(mutex);
        // Wakes a producer blocked in Push on a full queue, so its thread can end and be joined.
        stopped = true;
        changed.notify_all();
    }
    // Run reads these only after joining the reader thread.
    PlaylistFailure Outcome() const { return outcome; }
    int Skipped() const { return skipped; }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<Item>> batches;
    bool finished = false;
    bool stopped = false;
    PlaylistFailure outcome;
    int skipped = 0;
};

// Decompresses and parses on its own thread, handing items to `queue`.
void Read(QFile& file, ItemQueue& queue)
{
    GuideInput input(file);
    if (!input.Open()) {
        // A stream that cannot be opened ends the import at once, with nothing skipped.
        queue.Finish({PlaylistProblem::NotAPlaylist, input.ErrorText()}, 0);
        return;
    }
    XmltvReader reader(input);
    std::vector<Item> batch;
    batch.reserve(ItemQueue::kBatch);
    for (;;) {
        const XmltvReader::Item item = reader.Next();
        if (item == XmltvReader::Item::End)
            break;
        if (item == XmltvReader::Item::Error) {
            // A failing input makes the reader see an early end: its reason comes first.
            const QString why = input.Failed() ? input.ErrorText() : reader.ErrorText();
            // The failure is reported as "not a guide" only when neither the input nor a truncated
            // document caused it. Every other reader error keeps its own sentence as CannotRead.
            const bool notAGuide = !input.Failed() && !reader.EndedTooSoon()
                                && why.startsWith(QStringLiteral("This is not a programme guide"));
            queue.Finish(notAGuide ? PlaylistFailure{PlaylistProblem::NotAPlaylist, QStringLiteral("no <tv> element")}
                                   : PlaylistFailure{PlaylistProblem::CannotRead, why},
                         reader.Skipped());
            return;
        }
        Item& next = batch.emplace_back();
        next.isChannel = item == XmltvReader::Item::Channel;
        if (next.isChannel)
            next.channel = reader.Channel();
        else
            next.programme = reader.Programme();
        if (batch.size() == ItemQueue::kBatch) {
            if (!queue.Push(std::move(batch)))
                return;
            // A moved-from vector has a valid but unspecified state; assigning an empty one gives
            // a known start before reserving again.
            batch = {};
            batch.reserve(ItemQueue::kBatch);
        }
    }
    // Hands over the last partial batch. If the consumer has already stopped, the reader returns
    // without finishing.
    if (!batch.empty() && !queue.Push(std::move(batch)))
        return;
    // An empty failure marks a successful read.
    queue.Finish({}, reader.Skipped());
}

} // namespace

GuideImportSummary Run(UserLibrary& library, qint64 sourceId, const QString& filePath,
                       const GuideRefreshRecord& record, const std::atomic<bool>& cancel,
                       const std::function<void(qint64)>& progress, qint64 now)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failed(PlaylistProblem::CannotRead,
                      QStringLiteral("The guide file could not be read: %1").arg(file.errorString()));
    }
    // peek does not move the file position, so Read still parses the file from its first byte.
    const QString problem = GuideContentProblem(file.peek(4096));
    if (!problem.isEmpty())
        return Failed(PlaylistProblem::NotAPlaylist, problem);

    // Begin must succeed before any Add. Commit at the end makes the whole replacement one step.
    GuideReplacement replacement(library, sourceId, now);
    if (!replacement.Begin())
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());

    // Parsing and storing take about as long as each other: the file is
    // read on a thread of its own while this one writes.
    ItemQueue queue;
    // The thread captures the file and the queue by reference; both outlive it, because the join
    // below comes before any return.
    std::thread reader([&file, &queue] { Read(file, queue); });
    PlaylistFailure stopped;
    std::vector<Item> batch;
    qint64 items = 0;
    // The loop ends on the first local failure, or when Pop reports that the reader finished and
    // the queue is drained.
    while (!stopped && queue.Pop(batch)) {
        for (const Item& item : batch) {
            if (cancel.load(std::memory_order_relaxed)) {
                stopped = {PlaylistProblem::Cancelled, {}};
                break;
            }
            const bool ok = item.isChannel ? replacement.AddChannel(item.channel)
                                           : replacement.AddProgramme(item.programme);
            if (!ok) {
                stopped = {PlaylistProblem::LibraryError, replacement.ErrorMessage()};
                break;
            }
            // Items of both kinds are counted, so progress fires every 1000 items and reports how
            // many programmes are stored so far.
            if (progress && ++items % 1000 == 0)
                progress(replacement.Programmes());
        }
    }
    // Stop must come before join. A reader blocked in Push on a full queue would otherwise wait
    // forever.
    queue.Stop();
    reader.join();
    // A local failure wins over the reader's outcome, and both win over a late cancel.
    if (stopped)
        return Failed(stopped.problem, stopped.detail);
    if (const PlaylistFailure failure = queue.Outcome())
        return Failed(failure.problem, failure.detail);
    // Catches a cancel set after the last item was stored, so nothing is committed.
    if (cancel.load())
        return Failed(PlaylistProblem::Cancelled, {});
    if (!replacement.Commit(record))
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
    GuideImportSummary summary;
    summary.channels = replacement.Channels();
    summary.programmes = replacement.Programmes();
    summary.skipped = queue.Skipped();
    return summary;
}

} // namespace guideimport
