/*
 * Reads an XMLTV programme guide as a stream and hands back one item per call to Next. An item is
 * either a channel with its id and display names, or a programme with its channel, times and
 * texts. Each new item overwrites the reader's single channel or programme member. Every text
 * passes through CleanText, which folds white space, drops control characters and caps the length.
 * The first error is kept and every later Next returns Error; programmes without a usable start or
 * channel are counted in skipped and passed over.
 */
#include "library/XmltvReader.h"

#include "library/XmltvTime.h"

namespace xmltv {

namespace {
// No control characters, single plain spaces inside, none at either end.
bool IsClean(QStringView text, qsizetype cap)
{
    // This quick check must reject everything that CleanText would change; text it accepts is
    // returned without being rebuilt.
    if (text.size() > cap || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace())))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Rejects ASCII controls, DEL, C1 controls up to and including U+00A0, doubled plain
        // spaces, and any other Unicode space such as U+2003. text[i + 1] is read only when
        // text[i] is a space, and the end check above rules that out for the last character.
        if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || (u == u' ' && text[i + 1] == u' ')
            || (u > 0xA0 && text[i].isSpace()))
            return false;
    }
    return true;
}
} // namespace

QString CleanText(const QString& text, qsizetype cap)
{
    // Text that is already clean comes back as the same QString; only other text goes through the
    // view overload.
    return IsClean(text, cap) ? text : CleanText(QStringView(text), cap);
}

// Folds every run of white space, including tabs, newlines and no-break spaces, into one plain
// space, and drops controls and spaces at either end. For example, "\t Evening\n\n News " with a
// cap of 20 gives "Evening News".
QString CleanText(QStringView text, qsizetype cap)
{
    if (IsClean(text, cap))
        return text.toString();
    QString out;
    out.reserve(std::min(text.size(), cap));
    bool space = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSpace()) {
            // A space before any output is dropped. A trailing space is never written, because
            // only a following character appends the pending space.
            space = !out.isEmpty();
            continue;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            continue;
        if (space) {
            out.append(u' ');
            space = false;
        }
        out.append(c);
        // Stops once cap characters are out. For example, with a cap of 5, "ab cdefg" gives "ab
        // cd".
        if (out.size() >= cap)
            break;
    }
    if (out.size() > cap)
        out.truncate(cap);
    // A cut may land after a space or inside a surrogate pair.
    while (!out.isEmpty() && (out.back() == u' ' || out.back().isHighSurrogate()))
        out.chop(1);
    return out;
}

} // namespace xmltv

XmltvReader::XmltvReader(QIODevice& device)
    : xml(&device)
{
}

XmltvReader::Item XmltvReader::Fail(const QString& text)
{
    // Keeps only the first message; later failures still return Error.
    if (errorText.isEmpty())
        errorText = text;
    return Item::Error;
}

XmltvReader::Item XmltvReader::Next()
{
    if (!errorText.isEmpty())
        return Item::Error;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            // The first start element must be tv, or the guide is refused.
            if (!inRoot) {
                if (name != u"tv")
                    return Fail(QStringLiteral("This is not a programme guide (its root element is <%1>).").arg(name));
                inRoot = true;
                break;
            }
            // Unknown elements inside tv are skipped whole. A channel or programme that its reader
            // refuses is passed over, and the loop moves on to the next element.
            if (name == u"programme") {
                if (ReadProgramme())
                    return Item::Programme;
            } else if (name == u"channel") {
                if (ReadChannel())
                    return Item::Channel;
            } else {
                xml.skipCurrentElement();
            }
            break;
        }
        case QXmlStreamReader::EndDocument:
            return Item::End;
        default:
            break;
        }
    }
    // A stream that stops mid-document, such as a cut download, is reported on its own and flagged
    // in endedTooSoon.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        endedTooSoon = true;
        return Fail(QStringLiteral("The guide ends too soon (cut short at line %1).").arg(xml.lineNumber()));
    }
    if (xml.hasError()) {
        return Fail(QStringLiteral("The guide is not well-formed XML: %1 (line %2).")
                        .arg(xml.errorString())
                        .arg(xml.lineNumber()));
    }
    // An empty document, or one with only a prolog, gets here without ever seeing a root element.
    if (!inRoot)
        return Fail(QStringLiteral("This is not a programme guide (no <tv> element)."));
    return Item::End;
}

// Called at a start element. It gathers the character data of that element and of any nested
// elements up to its matching end, and leaves the reader just after that end. Up to twice cap
// characters are kept so that folding white space still leaves cap characters of text; for
// example, a cap of 100 keeps up to 200 raw characters.
QString XmltvReader::ReadText(qsizetype cap)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            // Room for white space folding: the text is cleaned and cut after.
            if (text.isEmpty())
                text = xml.text().left(cap * 2).toString();
            else if (text.size() < cap * 2)
                text.append(xml.text().left(cap * 2 - text.size()));
            break;
        case QXmlStreamReader::EntityReference:
            // Declared only by name in a DTD the reader does not load.
            if (xml.name() == u"nbsp")
                text.append(u' ');
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return xmltv::CleanText(text, cap);
}

bool XmltvReader::ReadChannel()
{
    // The id is read before the children, because the attributes belong to the current start
    // element.
    channel.id = xmltv::CleanText(xml.attributes().value(QLatin1StringView("id")), kMaxIdLength);
    channel.displayNames.clear();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"display-name") {
            const QString name = ReadText(kMaxNameLength);
            // Keeps up to kMaxDisplayNames distinct, non-empty cleaned names in document order.
            if (!name.isEmpty() && channel.displayNames.size() < kMaxDisplayNames && !channel.displayNames.contains(name))
                channel.displayNames.append(name);
        } else {
            xml.skipCurrentElement();
        }
    }
    // A channel without an id is refused, and Next then moves on to the next element.
    return !xml.hasError() && !channel.id.isEmpty();
}

bool XmltvReader::ReadProgramme()
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const std::optional<qint64> start = xmltv::ParseTime(attributes.value(QLatin1StringView("start")));
    const QStringView stopText = attributes.value(QLatin1StringView("stop"));
    programme.channel = xmltv::CleanText(attributes.value(QLatin1StringView("channel")), kMaxIdLength);
    // A missing stop attribute and one that fails to parse both become nullopt.
    programme.stop = stopText.isEmpty() ? std::nullopt : xmltv::ParseTime(stopText);
    programme.title.clear();
    programme.subTitle.clear();
    programme.description.clear();
    bool titlePreferred = false;
    bool subTitlePreferred = false;
    bool descriptionPreferred = false;

    // Keeps the first text, or the first in the preferred language.
    auto take = [this](QString& field, bool& isPreferred, qsizetype cap) {
        const bool preferredLanguage = !preferred.isEmpty() && xml.attributes().value(QLatin1StringView("lang")) == preferred;
        // For example, with preferred set to "de" and titles in en, de and fr: en is taken, de
        // replaces it and is marked preferred, and fr is skipped. An element whose text cleans to
        // empty changes nothing.
        if (isPreferred || (!field.isEmpty() && !preferredLanguage)) {
            xml.skipCurrentElement();
            return;
        }
        QString text = ReadText(cap);
        if (text.isEmpty())
            return;
        field = std::move(text);
        isPreferred = preferredLanguage;
    };
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"title")
            take(programme.title, titlePreferred, kMaxTitleLength);
        else if (name == u"sub-title")
            take(programme.subTitle, subTitlePreferred, kMaxTitleLength);
        else if (name == u"desc")
            take(programme.description, descriptionPreferred, kMaxDescriptionLength);
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError())
        return false;
    // The start and channel are checked only after the children are read, so the reader is past
    // this element's end whichever way it returns. A programme lacking either is counted in
    // skipped instead of failing the whole guide.
    if (!start || programme.channel.isEmpty()) {
        ++skipped;
        return false;
    }
    programme.start = *start;
    // A stop before the start is as good as none.
    if (programme.stop && *programme.stop <= programme.start)
        programme.stop.reset();
    return true;
}
