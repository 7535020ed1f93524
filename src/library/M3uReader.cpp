/*
 * Reads an M3U playlist line by line from a device and yields one PlaylistChannel per usable
 * stream address. Each line is read into a fixed buffer, cut if too long, and decoded as UTF-8.
 * Once a line fails UTF-8 checking, that line and every later one are read as Latin-1 with the
 * Windows-1252 mapping. Directive lines fill a `pending` channel, and the next address line turns
 * it into a channel through MakeChannel, which also resets it. Header guide addresses are
 * collected into `guides`. Relative addresses are resolved against the playlist's own location.
 */
#include "library/M3uReader.h"

#include "catalogue/StreamAddress.h"

#include <array>

namespace m3utext {

// Checks the text against the UTF-8 rules without decoding it. Lead bytes 0x80–0xC1 and 0xF5–0xFF
// are refused at once.
bool IsValidUtf8(const char* bytes, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A lead needing `extra` continuation bytes needs extra + 1 bytes left. For example, a
        // three-byte lead with only two bytes left fails.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace {
// This covers the C0 controls, DEL and the C1 controls.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
} // namespace

QString Clean(QStringView text, qsizetype maxLength)
{
    text = text.trimmed();
    // In the fast path, text that is short enough and has no control characters is returned as a
    // copy with nothing else done.
    bool clean = text.size() <= maxLength;
    for (qsizetype i = 0; clean && i < text.size(); ++i)
        clean = !IsControl(text[i].unicode());
    if (clean)
        return text.toString();
    QString result;
    result.reserve(std::min(text.size(), maxLength));
    // Controls are skipped before the length check, so they do not count toward the limit. With a
    // limit of 5, "ab\tcdefg" becomes "abcde".
    for (QChar c : text) {
        if (IsControl(c.unicode()))
            continue;
        if (result.size() >= maxLength)
            break;
        result.append(c);
    }
    // A high surrogate without its pair at the cut goes too.
    if (result.size() == maxLength && !result.isEmpty() && result.back().isHighSurrogate())
        result.chop(1);
    // The text is trimmed again because dropping controls or cutting can leave spaces at an end.
    return result.trimmed();
}

} // namespace m3utext

namespace {

constexpr qsizetype kMaxFieldLength = 2048;

// Windows-1252 characters in 0x80..0x9F, which files labelled Latin-1 mean
// far more often than the C1 controls of ISO 8859-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool StartsWithNoCase(QStringView line, QLatin1StringView prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

// The scheme of an address ("http" in "http://..."); empty when it has none.
QStringView SchemeOf(QStringView address)
{
    for (qsizetype i = 0; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (i == 0 && !letter)
            return {};
        if (c == u':')
            return address.left(i);
        if (!(letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return {};
    }
    return {};
}

struct Attribute {
    QStringView key;
    QStringView value;
};

// Reads `key=value` / `key="value"` pairs up to the first comma outside
// quotes; calls `onAttribute` for each. Returns the text after that comma, or
// a null view when there is none.
template <typename OnAttribute>
QStringView ReadAttributes(QStringView text, OnAttribute onAttribute)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        // A comma outside quotes ends the attributes. For `tvg-id="a,b" group-title=News,My
        // Channel`, this yields the pairs tvg-id "a,b" and group-title "News", then returns "My
        // Channel".
        if (text[i] == u',')
            return text.mid(i + 1);
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u',' && !text[i].isSpace())
            ++i;
        const QStringView key = text.mid(keyStart, i - keyStart);
        // A word without "=" is passed over. The comma or space that stopped it is handled on the
        // next turn.
        if (i >= n || text[i] != u'=')
            continue; // a word without a value
        ++i;
        QStringView value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i];
            const qsizetype valueStart = ++i;
            // A quote left open takes the value to the end of the text.
            while (i < n && text[i] != quote)
                ++i;
            value = text.mid(valueStart, i - valueStart);
            // The closing quote is stepped over when there is one.
            if (i < n)
                ++i;
        } else {
            const qsizetype valueStart = i;
            while (i < n && text[i] != u',' && !text[i].isSpace())
                ++i;
            value = text.mid(valueStart, i - valueStart);
        }
        onAttribute(Attribute{key, value});
    }
    return {};
}

bool KeyIs(QStringView key, QLatin1StringView name) { return key.compare(name, Qt::CaseInsensitive) == 0; }

} // namespace

M3uReader::M3uReader(QIODevice& d, const QString& s)
    : device(d)
    , source(s)
{
    // Only an http(s) source becomes a web base. Any other non-empty source is taken as a local
    // file. An empty source leaves the base invalid, so Resolve keeps addresses as written.
    const QStringView scheme = SchemeOf(source);
    if (scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0)
        base = QUrl(source);
    else if (!source.isEmpty())
        base = QUrl::fromLocalFile(source);
    // QIODevice::readLine keeps one byte for its terminating NUL, so this size fits kMaxLineBytes
    // of text plus one line-end byte.
    buffer.resize(kMaxLineBytes + 2);
}

QString M3uReader::Decode(const char* data, qsizetype size)
{
    // The switch to Latin-1 is one-way. After one line fails the UTF-8 check, every later line is
    // read as Latin-1 too.
    if (!latin1) {
        if (m3utext::IsValidUtf8(data, size))
            return QString::fromUtf8(data, size);
        latin1 = true;
    }
    QString text = QString::fromLatin1(data, size);
    for (QChar& c : text) {
        // The bytes 0x80–0x9F index the 32-entry table from 0.
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QChar(kCp1252High[c.unicode() - 0x80]);
    }
    return text;
}

bool M3uReader::ReadLine(QString& line, bool& truncated)
{
    if (device.atEnd())
        return false;
    // A line longer than the buffer is returned in pieces by readLine. Only the first piece is
    // kept here.
    qint64 n = device.readLine(buffer.data(), buffer.size());
    if (n < 0)
        return false;
    // A full buffer without a line end: longer than a line may be. The
    // start is kept, the rest dropped.
    truncated = n == buffer.size() - 1 && buffer[n - 1] != '\n';
    if (truncated) {
        char scrap[4096];
        qint64 m = 0;
        qint64 dropped = 0;
        do {
            // The rest of the line is read and thrown away up to its newline or the end of the
            // device. Only non-line-end bytes count as dropped.
            m = device.readLine(scrap, sizeof scrap);
            qint64 text = m;
            while (text > 0 && (scrap[text - 1] == '\n' || scrap[text - 1] == '\r'))
                --text;
            dropped += std::max<qint64>(text, 0);
        } while (m > 0 && scrap[m - 1] != '\n');
        // When only the line end was left, the line fitted after all.
        truncated = dropped > 0;
    }
    const char* data = buffer.constData();
    // Both "\n" and "\r\n" endings are stripped.
    while (n > 0 && (data[n - 1] == '\n' || data[n - 1] == '\r'))
        --n;
    if (firstLine) {
        firstLine = false;
        // The UTF-8 byte order mark is removed, and only on the first line.
        if (n >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF') {
            data += 3;
            n -= 3;
        }
    }
    line = Decode(data, n);
    return true;
}

bool M3uReader::Next(PlaylistChannel& channel)
{
    QString raw;
    bool truncated = false;
    while (ReadLine(raw, truncated)) {
        const QStringView line = QStringView(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.front() != u'#') {
            // An address cut short cannot be used. It is counted as skipped, and its pending
            // attributes are discarded with it.
            if (truncated) {
                ++skipped;
                pending = Pending();
                continue;
            }
            // A line that is not a usable stream is skipped the same way, and the scan goes on to
            // the next line.
            if (MakeChannel(line, channel))
                return true;
            continue;
        }
        // Directives are matched without regard to case. The offsets passed to mid are the lengths
        // of the prefixes. Any other line starting with "#" is ignored as a comment.
        if (StartsWithNoCase(line, QLatin1StringView("#EXTINF:")))
            ReadInfo(line.mid(8));
        else if (StartsWithNoCase(line, QLatin1StringView("#EXTGRP:")))
            pending.groupLine = m3utext::Clean(line.mid(8), kMaxNameLength);
        else if (StartsWithNoCase(line, QLatin1StringView("#EXTVLCOPT:")))
            ReadVlcOption(line.mid(11).trimmed());
        else if (StartsWithNoCase(line, QLatin1StringView("#KODIPROP:"))) {
            const QStringView property = line.mid(10).trimmed();
            constexpr QLatin1StringView kHeaders("inputstream.adaptive.stream_headers=");
            if (StartsWithNoCase(property, kHeaders))
                ReadHeaderList(property.mid(kHeaders.size()), pending.channel);
        } else if (StartsWithNoCase(line, QLatin1StringView("#EXTM3U")))
            ReadHeader(line.mid(7));
    }
    return false;
}

void M3uReader::ReadHeader(QStringView attributes)
{
    sawHeader = true;
    ReadAttributes(attributes, [this](const Attribute& a) {
        // The value may list several guides, quoted when it holds commas. Only http(s) entries are
        // kept, each once, in the order given.
        if (!KeyIs(a.key, QLatin1StringView("url-tvg")) && !KeyIs(a.key, QLatin1StringView("x-tvg-url")))
            return;
        for (QStringView part : a.value.split(u',')) {
            const QString address = m3utext::Clean(part, kMaxFieldLength);
            const QStringView scheme = SchemeOf(address);
            const bool web = scheme.compare(u"http", Qt::CaseInsensitive) == 0
                          || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
            if (web && !guides.contains(address))
                guides.append(address);
        }
    });
}

void M3uReader::ReadInfo(QStringView text)
{
    PlaylistChannel& c = pending.channel;
    // Only the EXTINF fields are cleared here. A user agent, referrer or origin set by earlier
    // lines for the same channel is kept.
    c.name.clear();
    c.group.clear();
    c.logo.clear();
    c.tvgId.clear();
    c.tvgName.clear();
    c.number.clear();
    // The duration comes first, up to a space or the comma before the name.
    QStringView rest = text;
    qsizetype i = 0;
    // The duration, such as "-1", is skipped without being read.
    while (i < rest.size() && !rest[i].isSpace() && rest[i] != u',')
        ++i;
    rest = rest.mid(i);
    const QStringView name = ReadAttributes(rest, [&c](const Attribute& a) {
        if (KeyIs(a.key, QLatin1StringView("tvg-id")))
            c.tvgId = m3utext::Clean(a.value, kMaxFieldLength);
        else if (KeyIs(a.key, QLatin1StringView("tvg-name")))
            c.tvgName = m3utext::Clean(a.value, M3uReader::kMaxNameLength);
        else if (KeyIs(a.key, QLatin1StringView("tvg-logo")))
            c.logo = m3utext::Clean(a.value, kMaxFieldLength);
        else if (KeyIs(a.key, QLatin1StringView("tvg-chno")))
            c.number = m3utext::Clean(a.value, 32);
        else if (KeyIs(a.key, QLatin1StringView("group-title")))
            c.group = m3utext::Clean(a.value, kMaxNameLength);
    });
    // With no comma after the attributes, the name view is null and the name stays empty until
    // MakeChannel supplies a fallback.
    c.name = m3utext::Clean(name, kMaxNameLength);
}

void M3uReader::ReadVlcOption(QStringView option)
{
    // The text is split at the first "=", so a value may itself contain "=". Both spellings of
    // referrer are accepted.
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0)
        return;
    const QStringView key = option.left(equals).trimmed();
    const QString value = m3utext::Clean(option.mid(equals + 1), kMaxFieldLength);
    if (KeyIs(key, QLatin1StringView("http-user-agent")))
        pending.channel.userAgent = value;
    else if (KeyIs(key, QLatin1StringView("http-referrer")) || KeyIs(key, QLatin1StringView("http-referer")))
        pending.channel.referrer = value;
    else if (KeyIs(key, QLatin1StringView("http-origin")))
        pending.channel.origin = value;
}

// "User-Agent=...&Referer=...&Origin=...", values percent-encoded or plain.
void M3uReader::ReadHeaderList(QStringView list, PlaylistChannel& channel)
{
    for (QStringView field : list.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        // A field must have a non-empty key before its "=".
        if (equals <= 0)
            continue;
        const QStringView key = field.left(equals).trimmed();
        const QByteArray encoded = field.mid(equals + 1).toUtf8();
        // Every value goes through percent-decoding, so a plain value with no escapes comes out
        // unchanged.
        const QString value = m3utext::Clean(QUrl::fromPercentEncoding(encoded), kMaxFieldLength);
        if (KeyIs(key, QLatin1StringView("user-agent")))
            channel.userAgent = value;
        else if (KeyIs(key, QLatin1StringView("referer")) || KeyIs(key, QLatin1StringView("referrer")))
            channel.referrer = value;
        else if (KeyIs(key, QLatin1StringView("origin")))
            channel.origin = value;
    }
}

QString M3uReader::Resolve(const QString& address) const
{
    // An address with a scheme, or one read with no base, is returned as written.
    if (!SchemeOf(address).isEmpty() || !base.isValid())
        return address;
    const QUrl relative(address, QUrl::TolerantMode);
    if (!relative.isValid())
        return address;
    return base.resolved(relative).toString(QUrl::FullyEncoded);
}

bool M3uReader::MakeChannel(QStringView line, PlaylistChannel& channel)
{
    // The pending state is taken and reset first, so the next channel starts empty even when this
    // address is rejected.
    Pending taken = std::move(pending);
    pending = Pending();
    PlaylistChannel& c = taken.channel;
    // Text after "|" is a header list in the same form as the KODIPROP stream_headers value. It
    // overrides earlier header values for the same keys.
    const qsizetype bar = line.indexOf(u'|');
    if (bar >= 0) {
        ReadHeaderList(line.mid(bar + 1), c);
        line = line.left(bar).trimmed();
    }
    c.address = Resolve(line.toString());
    if (!streamaddress::IsNetworkStream(c.address)) {
        ++skipped;
        return false;
    }
    // A #EXTGRP group is used only when EXTINF gave none.
    if (c.group.isEmpty())
        c.group = taken.groupLine;
    // The name falls back to tvg-name, then to the address itself, so a channel always has a name.
    if (c.name.isEmpty())
        c.name = !c.tvgName.isEmpty() ? c.tvgName : m3utext::Clean(c.address, kMaxNameLength);
    channel = std::move(c);
    return true;
}
