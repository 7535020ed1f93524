/*
 * Sorts an address into one verdict kind and produces the text the engine is given. Check runs its
 * tests in a fixed order. First, an empty address or one with control characters is refused. Next,
 * a known demo name maps to its filter graph. An address with no scheme, or with "file", goes to
 * the local-file check, which needs User origin and an existing regular file. Anything else needs
 * a listed network scheme, then "://", then a query that does not ask to listen. IsNetworkStream
 * reuses Check with Outside origin, and NetworkSchemes and DemoNames read the two tables.
 */
#include "catalogue/StreamAddress.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <array>

namespace streamaddress {
namespace {

constexpr std::array<QStringView, 11> kNetworkSchemes = {
    u"http", u"https", u"rtmp", u"rtmps", u"rtsp", u"rtsps", u"rtp", u"udp", u"mms", u"mmsh", u"srt",
};

// A demo name without the kDemoScheme prefix, paired with the engine address that
// DemoEngineAddress returns for it.
struct DemoChannel {
    QStringView name;
    QStringView graph;
};

// Test signals the engine generates itself, so the demo works offline.
constexpr std::array<DemoChannel, 19> kDemoChannels = {{
    {u"colour-bars-hd", u"av://lavfi:smptehdbars=size=1280x720:rate=25[out0];sine=frequency=1000[out1]"},
    {u"colour-bars-sd", u"av://lavfi:smptebars=size=640x480:rate=25"},
    {u"pal-bars", u"av://lavfi:pal75bars=size=720x576:rate=25"},
    {u"moving-pattern", u"av://lavfi:testsrc2=size=1280x720:rate=25[out0];sine=frequency=1000:beep_factor=4[out1]"},
    {u"counter-pattern", u"av://lavfi:testsrc=size=640x360:rate=25"},
    {u"colour-spectrum", u"av://lavfi:colorspectrum=size=1280x720:rate=25"},
    {u"gradients", u"av://lavfi:gradients=size=1280x720:rate=25:speed=0.05"},
    {u"tone-440", u"av://lavfi:sine=frequency=440"},
    {u"beeping-tone", u"av://lavfi:sine=frequency=440:beep_factor=4"},
    {u"pink-noise", u"av://lavfi:anoisesrc=color=pink:amplitude=0.3"},
    {u"mandelbrot", u"av://lavfi:mandelbrot=size=640x360:rate=25[out0];sine=frequency=220[out1]"},
    {u"pattern-50fps", u"av://lavfi:testsrc2=size=1280x720:rate=50"},
    {u"game-of-life", u"av://lavfi:life=size=640x360:rate=25:mold=10:ratio=0.5[out0];sine=frequency=330:beep_factor=2[out1]"},
    {u"cellular-automaton", u"av://lavfi:cellauto=size=640x360:rate=25:rule=110"},
    {u"rgb-pattern", u"av://lavfi:rgbtestsrc"},
    {u"yuv-pattern", u"av://lavfi:yuvtestsrc=size=640x360:rate=25"},
    {u"solid-blue", u"av://lavfi:color=c=0x1c3f94:size=1280x720:rate=25"},
    {u"small-mandelbrot", u"av://lavfi:mandelbrot=size=320x180:rate=25"},
    {u"colour-bars-30fps", u"av://lavfi:smptehdbars=size=1280x720:rate=30"},
}};

// Flags C0 controls below 0x20 (tab, CR and LF included), DEL, and the C1 range 0x80–0x9F; one
// such character refuses the whole address.
bool HasControlCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return true;
    }
    return false;
}

// The scheme as written before "://" or ":"; empty when there is none.
QString SchemeOf(const QString& address)
{
    // Only the first colon counts; a colon at 0 (":x") or no colon at all means no scheme.
    const qsizetype colon = address.indexOf(u':');
    if (colon <= 0)
        return {};
    const QStringView scheme = QStringView(address).left(colon);
    // Scheme characters must be ASCII letters, digits, '+', '-' or '.'. So "/home/a:b" has no
    // scheme and is checked as a path. "C:\clip.ts" gives scheme "c", which Check then refuses as
    // not a network stream.
    if (!scheme.front().isLetter())
        return {};
    for (QChar c : scheme) {
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 0x7F)
            return {};
    }
    return scheme.toString().toLower();
}

// Addresses that make the engine accept connections instead of making one.
bool AsksToListen(const QString& address)
{
    // Only text after the first '?' is parsed. A key containing "listen" (such as "srt_listen=1")
    // or a value equal to "listener" in any case (such as "mode=listener") counts. Percent-encoded
    // forms are decoded first.
    const qsizetype question = address.indexOf(u'?');
    if (question < 0)
        return false;
    const QUrlQuery query(address.mid(question + 1));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.contains(u"listen", Qt::CaseInsensitive) || value.compare(u"listener", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Refused with an empty engine address, so a caller never gets something to play from a refusal.
Verdict Refuse(const QString& reason) { return Verdict{Kind::Refused, {}, reason}; }

Verdict CheckLocalFile(const QString& address, Origin origin)
{
    // Addresses from catalogues and playlists never reach the file system, even when the file
    // exists.
    if (origin != Origin::User)
        return Refuse(QStringLiteral("a local file from a channel list"));
    QString path = address;
    // A "file" URL is converted to its path, but an address with no scheme is used as a path as it
    // stands. A relative path resolves against the current directory.
    if (SchemeOf(address) == u"file") {
        const QUrl url(address);
        if (!url.isLocalFile())
            return Refuse(QStringLiteral("not a local file address"));
        path = url.toLocalFile();
    }
    const QFileInfo info(path);
    // Directories and missing paths are refused; canonicalFilePath then gives an absolute path
    // with links resolved.
    if (!info.exists() || !info.isFile())
        return Refuse(QStringLiteral("no such file"));
    // An absolute path starts with "/", which the engine never reads as a scheme.
    return Verdict{Kind::LocalFile, info.canonicalFilePath(), {}};
}

} // namespace

// Only an exact known name counts: "orvantix-demo:" alone or an unknown suffix gives false.
bool IsDemoName(const QString& address) { return !DemoEngineAddress(address).isEmpty(); }

QString DemoEngineAddress(const QString& address)
{
    // The prefix and the name are both compared case-sensitively.
    if (!address.startsWith(kDemoScheme))
        return {};
    const QStringView name = QStringView(address).mid(kDemoScheme.size());
    for (const DemoChannel& demo : kDemoChannels) {
        if (demo.name == name)
            return demo.graph.toString();
    }
    return {};
}

QStringList DemoNames()
{
    QStringList names;
    for (const DemoChannel& demo : kDemoChannels)
        names << kDemoScheme.toString() + demo.name.toString();
    return names;
}

// Outside origin keeps local files out, and demo names come back as Demo, so both give false here.
bool IsNetworkStream(const QString& address) { return Check(address, Origin::Outside).kind == Kind::Network; }

QStringList NetworkSchemes()
{
    QStringList schemes;
    for (QStringView scheme : kNetworkSchemes)
        schemes << scheme.toString();
    return schemes;
}

Verdict Check(const QString& address, Origin origin)
{
    if (address.isEmpty())
        return Refuse(QStringLiteral("empty address"));
    // Tested before the demo lookup and scheme parsing, so no later step sees such characters.
    if (HasControlCharacters(address))
        return Refuse(QStringLiteral("control characters in the address"));
    // The demo lookup comes before the scheme test; otherwise the "orvantix-demo" scheme would be
    // refused as not a network stream.
    if (const QString demo = DemoEngineAddress(address); !demo.isEmpty())
        return Verdict{Kind::Demo, demo, {}};

    const QString scheme = SchemeOf(address);
    if (scheme.isEmpty() || scheme == u"file")
        return CheckLocalFile(address, origin);
    if (std::find(kNetworkSchemes.begin(), kNetworkSchemes.end(), scheme) == kNetworkSchemes.end())
        return Refuse(QStringLiteral("the scheme \"%1\" is not a network stream").arg(scheme));
    // "://" must follow the scheme directly, so "http:host" is refused; the scheme is ASCII, so
    // its lowered length equals the written one.
    if (!address.mid(scheme.size()).startsWith(u"://"))
        return Refuse(QStringLiteral("no host after the scheme"));
    // Listening is tested last, only for addresses that already have a network scheme and host.
    if (AsksToListen(address))
        return Refuse(QStringLiteral("the address asks to listen for connections"));
    return Verdict{Kind::Network, address, {}};
}

} // namespace streamaddress
