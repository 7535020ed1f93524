#pragma once

#include "library/GuideSources.h"
#include "library/XmltvReader.h"

#include <QHash>
#include <optional>

// Replaces a guide source's channels and programmes in one transaction:
// until Commit() succeeds every reader sees the previous guide, and a writer
// that fails, is cancelled or is killed leaves it whole.
//
// Programmes that ended more than kKeepSeconds before `now` are not stored,
// and the commit prunes such programmes of every source. A programme
// without a stop ends when the next one of its channel starts (or lasts no
// time when none follows). Of two programmes of a channel with the same
// start, the first is kept; other overlaps are kept as they are.
class GuideReplacement {
public:
    static constexpr qint64 kKeepSeconds = 2 * 24 * 60 * 60;
    static constexpr int kMaxChannels = 100000;

    GuideReplacement(UserLibrary& library, qint64 sourceId, qint64 nowUtc);
    ~GuideReplacement();
    // False when the source is gone or the library is busy or broken.
    bool Begin();
    bool AddChannel(const XmltvChannel& channel);
    // A programme of a channel the file never declared gets a channel
    // without names (it can still be matched by id).
    bool AddProgramme(const XmltvProgramme& programme);
    bool Commit(const GuideRefreshRecord& record);

    qint64 Channels() const { return channelCount; }
    qint64 Programmes() const { return programmeCount; }
    QString ErrorMessage() const { return error; }

private:
    struct ChannelSlot {
        qint64 rowId = 0;
        QStringList names;
    };
    ChannelSlot* Slot(const QString& xmltvId);
    bool Failed();

    UserLibrary& library;
    qint64 sourceId;
    qint64 cutoff;
    std::optional<sqlite::Transaction> transaction;
    sqlite::Statement insertChannel;
    sqlite::Statement insertName;
    sqlite::Statement insertProgramme;
    sqlite::Statement indexTitle;
    QHash<QString, ChannelSlot> channels;
    qint64 channelCount = 0;
    qint64 programmeCount = 0;
    QString error;
};
