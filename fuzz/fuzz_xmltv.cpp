// The programme guide reader. Any bytes end in End or Error after at most one
// item per element; every channel has an id, every programme a channel, and
// every text is clean (no control characters, single inner spaces, none at
// either end) and within its cap.
#include "FuzzSupport.h"

#include "library/XmltvReader.h"

#include <QBuffer>

using fuzzsupport::Require;

namespace {

void RequireClean(const QString& text, qsizetype cap, const char* what)
{
    Require(text.size() <= cap, what, text.left(80));
    Require(xmltv::CleanText(text, cap) == text, what, text.left(80));
    Require(text.isEmpty() || !text.back().isHighSurrogate(), what, text.left(80));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    QByteArray bytes = fuzzsupport::Bytes(data, size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    XmltvReader reader(device);
    // Titles in this language are preferred: both ways of choosing a title run.
    if (size % 2)
        reader.SetPreferredLanguage(QStringLiteral("de"));

    // Each item is an element, and an element takes at least three bytes.
    const qsizetype maxItems = qsizetype(size) / 3 + 1;
    qsizetype items = 0;
    for (;;) {
        const XmltvReader::Item item = reader.Next();
        if (item == XmltvReader::Item::End)
            break;
        if (item == XmltvReader::Item::Error) {
            Require(!reader.ErrorText().isEmpty(), "an error without its text");
            Require(reader.Next() == XmltvReader::Item::Error, "reading goes on after an error");
            break;
        }
        Require(++items <= maxItems, "more items than elements");
        if (item == XmltvReader::Item::Channel) {
            const XmltvChannel& channel = reader.Channel();
            Require(!channel.id.isEmpty(), "a channel without an id");
            RequireClean(channel.id, XmltvReader::kMaxIdLength, "channel id");
            Require(channel.displayNames.size() <= XmltvReader::kMaxDisplayNames, "too many display names");
            QStringList distinct = channel.displayNames;
            Require(distinct.removeDuplicates() == 0, "a display name repeated");
            for (const QString& name : channel.displayNames) {
                Require(!name.isEmpty(), "an empty display name");
                RequireClean(name, XmltvReader::kMaxNameLength, "display name");
            }
        } else {
            const XmltvProgramme& programme = reader.Programme();
            Require(!programme.channel.isEmpty(), "a programme without a channel");
            RequireClean(programme.channel, XmltvReader::kMaxIdLength, "programme channel");
            Require(!programme.stop || *programme.stop > programme.start, "a stop before the start");
            RequireClean(programme.title, XmltvReader::kMaxTitleLength, "title");
            RequireClean(programme.subTitle, XmltvReader::kMaxTitleLength, "sub-title");
            RequireClean(programme.description, XmltvReader::kMaxDescriptionLength, "description");
        }
    }
    Require(reader.Skipped() >= 0, "a negative count of skipped programmes");
    return 0;
}
