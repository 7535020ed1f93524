/*
 * Encodes bytes as standard Base64 and decodes Base64 text into a fixed buffer supplied by the
 * caller. Encoding packs each run of three bytes into a 24-bit group and emits four 6-bit indices
 * into kAlphabet. A final group of one or two bytes is padded with "=". Decoding builds the same
 * 24-bit group from four characters and writes each byte through BoundedOutput. BoundedOutput
 * refuses any byte that would leave no room for the terminating zero; on refusal the output
 * becomes an empty string and -1 is returned.
 */
#include "catalogue/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Any character outside the alphabet yields 0, "=" included, so a stray character decodes as "A"
// instead of being skipped.
uint32_t ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

// Appends bytes while keeping room for the terminator.
class BoundedOutput {
public:
    BoundedOutput(uint8_t* output, size_t capacity) : out(output), room(capacity) {}

    bool Put(uint8_t byte)
    {
        // This keeps one slot free for Finish. With a capacity of 4, bytes go into indices 0, 1
        // and 2, the fourth byte is refused, and out[3] is left for the zero.
        if (count + 1 >= room)
            return false;
        out[count++] = byte;
        return true;
    }

    qsizetype Finish()
    {
        out[count] = 0;
        return qsizetype(count);
    }

    qsizetype Overflow()
    {
        // Base64Decode refuses a zero capacity before constructing this object, so out[0] always
        // exists here.
        out[0] = 0;
        return -1;
    }

private:
    uint8_t* out;
    size_t room;
    size_t count = 0;
};

} // namespace

QByteArray Base64Encode(const uint8_t* bytes, size_t length)
{
    QByteArray text;
    // Reserves four characters for each started group of three bytes; a length of 5 gives (5 + 2)
    // / 3 * 4 = 8.
    text.reserve(qsizetype((length + 2) / 3 * 4));
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text.append(kAlphabet[group >> 18]);
        text.append(kAlphabet[(group >> 12) & 63]);
        text.append(kAlphabet[(group >> 6) & 63]);
        text.append(kAlphabet[group & 63]);
    }
    // Example: "Ma" (0x4D, 0x61) gives the group 0x4D6100, which yields indices 19, 22 and 4, then
    // padding: "TWE=".
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= uint32_t(bytes[i + 1]) << 8;
        text.append(kAlphabet[group >> 18]);
        text.append(kAlphabet[(group >> 12) & 63]);
        text.append(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        text.append('=');
    }
    return text;
}

QByteArray Base64Encode(const QByteArray& bytes)
{
    return Base64Encode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

qsizetype Base64Decode(const char* text, qsizetype length, uint8_t* output, size_t capacity)
{
    if (output == nullptr || capacity == 0)
        return -1;
    BoundedOutput out(output, capacity);
    if (length <= 0 || text == nullptr)
        return out.Finish();

    uint32_t accumulator = 0;
    for (qsizetype j = 0; j < length; ++j) {
        const unsigned char c = static_cast<unsigned char>(text[j]);
        // The position comes from the character's index in the text, so every character fills a
        // slot, whether it is valid or not.
        const int position = int(j % 4);
        // In "xx=" the pad sits at position 2 and one byte is written; in "xxx=" it sits at
        // position 3 and two bytes are written.
        if (c == '=') {
            if (!out.Put(uint8_t(accumulator >> 16)))
                return out.Overflow();
            if (position == 3 && !out.Put(uint8_t(accumulator >> 8)))
                return out.Overflow();
            return out.Finish();
        }
        // The shifts are 18, 12, 6 and 0. For example, "TWFu" gives 19<<18 | 22<<12 | 5<<6 | 46 =
        // 0x4D616E, which is "Man".
        accumulator |= ValueOf(c) << (18 - 6 * position);
        if (position == 3) {
            if (!out.Put(uint8_t(accumulator >> 16)) || !out.Put(uint8_t(accumulator >> 8))
                || !out.Put(uint8_t(accumulator)))
                return out.Overflow();
            // The next group ORs into the accumulator, so it must start from zero.
            accumulator = 0;
        }
    }
    // When the text ends inside an unfinished group with no "=", those bits stay in the
    // accumulator and are never written.
    return out.Finish();
}
