#include "library/GuideImport.h"

#include "library/GuideInput.h"
#include "library/GuideReplacement.h"
#include "library/LibraryLog.h"
#include "library/XmltvReader.h"

#include <QFile>
#include <QLocale>

QString DescribeGuideSummary(const GuideImportSummary& summary)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto count = [&](qint64 n, const char* one, const char* many) {
        return n == 1 ? QStringLiteral("1 %1").arg(QLatin1StringView(one))
                      : QStringLiteral("%1 %2").arg(english.toString(n), QLatin1StringView(many));
    };
    QString text = count(summary.channels, "channel", "channels") + QStringLiteral(", ")
                 + count(summary.programmes, "programme", "programmes");
    if (summary.skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(english.toString(summary.skipped));
    return text;
}

QString DescribeGuideFailure(const PlaylistFailure& f)
{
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
GuideImportSummary Failed(PlaylistProblem problem, const QString& detail)
{
    GuideImportSummary summary;
    summary.failure = {problem, detail};
    return summary;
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
    const QString problem = GuideContentProblem(file.peek(4096));
    if (!problem.isEmpty())
        return Failed(PlaylistProblem::NotAPlaylist, problem);
    GuideInput input(file);
    if (!input.Open())
        return Failed(PlaylistProblem::NotAPlaylist, input.ErrorText());

    GuideReplacement replacement(library, sourceId, now);
    if (!replacement.Begin())
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
    XmltvReader reader(input);
    qint64 items = 0;
    for (;;) {
        const XmltvReader::Item item = reader.Next();
        if (item == XmltvReader::Item::End)
            break;
        if (item == XmltvReader::Item::Error) {
            // A failing input makes the reader see an early end: its reason comes first.
            const QString why = input.Failed() ? input.ErrorText() : reader.ErrorText();
            if (!reader.EndedTooSoon() && why.startsWith(QStringLiteral("This is not a programme guide")))
                return Failed(PlaylistProblem::NotAPlaylist, QStringLiteral("no <tv> element"));
            return Failed(PlaylistProblem::CannotRead, why);
        }
        if (cancel.load(std::memory_order_relaxed))
            return Failed(PlaylistProblem::Cancelled, {});
        const bool ok = item == XmltvReader::Item::Channel ? replacement.AddChannel(reader.Channel())
                                                            : replacement.AddProgramme(reader.Programme());
        if (!ok)
            return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
        if (progress && ++items % 1000 == 0)
            progress(replacement.Programmes());
    }
    if (cancel.load())
        return Failed(PlaylistProblem::Cancelled, {});
    if (!replacement.Commit(record))
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
    GuideImportSummary summary;
    summary.channels = replacement.Channels();
    summary.programmes = replacement.Programmes();
    summary.skipped = reader.Skipped();
    return summary;
}

} // namespace guideimport
