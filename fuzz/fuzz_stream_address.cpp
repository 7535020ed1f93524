// The stream-address allow-list. Whatever it passes as a network stream starts
// with an allowed scheme and "://" and has no control characters, and what
// a channel list may store is never a local file.
#include "FuzzSupport.h"

#include "catalogue/StreamAddress.h"

#include <array>

using fuzzsupport::Require;

namespace {

// The engine address of a Network verdict must start with one of these schemes, matched
// case-insensitively and followed by "://". Keeping the list here checks Check against a list of
// its own.
const std::array<QLatin1String, 11> kAllowedSchemes = {
    QLatin1String("http"), QLatin1String("https"), QLatin1String("rtmp"), QLatin1String("rtmps"),
    QLatin1String("rtsp"), QLatin1String("rtsps"), QLatin1String("rtp"),  QLatin1String("udp"),
    QLatin1String("mms"),  QLatin1String("mmsh"),  QLatin1String("srt"),
};

bool StartsWithAllowedScheme(const QString& address)
{
    for (QLatin1String scheme : kAllowedSchemes) {
        if (address.startsWith(scheme + QLatin1String("://"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool HasControlCharacters(const QString& text)
{
    for (QChar c : text) {
        // Rejects C0 controls below 0x20 and the range 0x7F to 0x9F, which covers DEL and the C1
        // controls; a tab or line feed also counts.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return true;
    }
    return false;
}

void CheckVerdict(const QString& address, streamaddress::Origin origin)
{
    using streamaddress::Kind;
    const streamaddress::Verdict verdict = streamaddress::Check(address, origin);
    switch (verdict.kind) {
    case Kind::Network:
        Require(StartsWithAllowedScheme(verdict.engineAddress), "network address without an allowed scheme",
                verdict.engineAddress);
        Require(!HasControlCharacters(verdict.engineAddress), "network address with control characters",
                verdict.engineAddress);
        break;
    case Kind::Demo:
        Require(streamaddress::IsDemoName(address), "a demo verdict for an unknown demo name", address);
        // A demo's engine address must be exactly what DemoEngineAddress gives for the same input
        // text.
        Require(verdict.engineAddress == streamaddress::DemoEngineAddress(address), "demo graph differs", address);
        break;
    case Kind::LocalFile:
        // Only the User origin may produce a LocalFile verdict, so an address from a channel list
        // can never reach a local file.
        Require(origin == streamaddress::Origin::User, "a local file from a channel list", address);
        Require(verdict.engineAddress.startsWith(QLatin1Char('/')), "a local file that is not an absolute path",
                verdict.engineAddress);
        break;
    case Kind::Refused:
        // A refusal must give the engine nothing and must carry a non-empty reason.
        Require(verdict.engineAddress.isEmpty(), "a refused address handed to the engine", address);
        Require(!verdict.reason.isEmpty(), "refused without a reason", address);
        break;
    }
    // For the Outside origin, the quick IsNetworkStream test must agree exactly with a Network
    // verdict, so the two tests cannot drift apart.
    if (origin == streamaddress::Origin::Outside)
        Require(streamaddress::IsNetworkStream(address) == (verdict.kind == Kind::Network), "IsNetworkStream differs",
                address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    const QString address = QString::fromUtf8(fuzzsupport::Bytes(data, size));
    // The same text is checked under both origins, because only User may lead to a LocalFile
    // verdict.
    CheckVerdict(address, streamaddress::Origin::Outside);
    CheckVerdict(address, streamaddress::Origin::User);
    return 0;
}
