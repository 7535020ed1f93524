// The tolerant Base64 decoder: any text decodes within the capacity it is
// given, and encoding then decoding gives back the same bytes.
#include "FuzzSupport.h"

#include "catalogue/Base64.h"

#include <cstring>
#include <vector>

using fuzzsupport::Require;

namespace {

// Decodes into a heap buffer of exactly `capacity` bytes, so a write past it
// is caught by AddressSanitizer.
qsizetype DecodeInto(const QByteArray& text, size_t capacity, std::vector<uint8_t>& out)
{
    out.assign(capacity, 0xAA);
    return Base64Decode(text.constData(), text.size(), out.data(), capacity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzzsupport::Bytes(data, size);
    const size_t bound = (size + 3) / 4 * 3;

    std::vector<uint8_t> ample;
    const qsizetype decoded = DecodeInto(text, bound + 1, ample);
    Require(decoded >= 0 && size_t(decoded) <= bound, "decoded length out of bounds");
    Require(ample[size_t(decoded)] == 0, "no terminator after the decoded bytes");
    const QByteArray bytes(reinterpret_cast<const char*>(ample.data()), decoded);

    // Just enough room, and one byte too few.
    std::vector<uint8_t> exact;
    Require(DecodeInto(text, size_t(decoded) + 1, exact) == decoded, "exact capacity changed the result");
    Require(std::memcmp(exact.data(), ample.data(), size_t(decoded) + 1) == 0, "exact capacity changed the bytes");
    if (decoded > 0) {
        std::vector<uint8_t> tight;
        Require(DecodeInto(text, size_t(decoded), tight) == -1, "overflow not reported");
        Require(tight[0] == 0, "overflow left no terminator at the start");
    }

    // Canonical text round-trips, for the decoded bytes and for the raw input.
    for (const QByteArray& original : {bytes, text}) {
        const QByteArray encoded = Base64Encode(original);
        Require(size_t(encoded.size()) == (size_t(original.size()) + 2) / 3 * 4, "encoded length");
        std::vector<uint8_t> back;
        const qsizetype n = DecodeInto(encoded, size_t(original.size()) + 1, back);
        Require(n == original.size(), "round trip length");
        Require(std::memcmp(back.data(), original.constData(), size_t(n)) == 0, "round trip bytes");
    }
    return 0;
}
