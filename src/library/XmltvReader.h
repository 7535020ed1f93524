#pragma once

#include <QIODevice>
#include <QStringList>
#include <QXmlStreamReader>
#include <optional>

struct XmltvChannel {
    QString id;
    QStringList displayNames; // in file order, without repeats
};

struct XmltvProgramme {
    QString channel;          // the XMLTV id of its channel
    qint64 start = 0;         // seconds since the epoch, UTC
    std::optional<qint64> stop;
    QString title;
    QString subTitle;
    QString description;
};

// Reads an XMLTV document from a device one channel or programme at a time
// (QXmlStreamReader: the document is never held whole). The encoding is the
// one the prolog declares. Texts are cut to the caps below, white space runs
// are folded to one space and control characters dropped. Of several titles
// (sub-titles, descriptions) the first is kept, or the first in the
// preferred language when there is one. A programme without a readable
// start or without a channel is skipped and counted.
class XmltvReader {
public:
    enum class Item { Channel, Programme, End, Error };

    static constexpr qsizetype kMaxIdLength = 255;
    static constexpr qsizetype kMaxNameLength = 255;
    static constexpr int kMaxDisplayNames = 16;
    static constexpr qsizetype kMaxTitleLength = 1000;
    static constexpr qsizetype kMaxDescriptionLength = 8000;

    explicit XmltvReader(QIODevice& device);

    // A language code ("de", "en"): its titles are preferred.
    void SetPreferredLanguage(const QString& language) { preferred = language; }

    Item Next();
    const XmltvChannel& Channel() const { return channel; }
    const XmltvProgramme& Programme() const { return programme; }
    int Skipped() const { return skipped; }
    // Why Next() gave Error: the parser's message with its line, or that the
    // document is not a programme guide or ends too soon.
    QString ErrorText() const { return errorText; }
    bool EndedTooSoon() const { return endedTooSoon; }

private:
    bool ReadChannel();
    bool ReadProgramme();
    // The text of the current element and its children, cut at `cap`.
    QString ReadText(qsizetype cap);
    Item Fail(const QString& text);

    QXmlStreamReader xml;
    QString preferred;
    XmltvChannel channel;
    XmltvProgramme programme;
    bool inRoot = false;
    int skipped = 0;
    QString errorText;
    bool endedTooSoon = false;
};

namespace xmltv {
// Folds white space runs to one space, drops control characters, trims, and
// cuts to `cap` UTF-16 units without splitting a pair.
QString CleanText(QStringView text, qsizetype cap);
// The same; `text` itself, shared, when it needs no change.
QString CleanText(const QString& text, qsizetype cap);
} // namespace xmltv
