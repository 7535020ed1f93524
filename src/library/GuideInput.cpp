/*
 * Reads a guide file as plain XML bytes for the parser, whatever its compression. SniffCompression
 * and GuideContentProblem judge a file by its first bytes. GuideInput is a read-only QIODevice:
 * Open picks the decoder, Refill reads 64 KiB chunks of the source and decodes them into a raw
 * buffer, and readData hands those bytes to the caller. Unless the data is UTF-16, they pass
 * through an XmlRunLimiter, which drops the tail of overlong text, comment and CDATA runs, fails
 * on an overlong tag, and keeps its state across calls. The first failure is kept and ends the
 * stream.
 */
#include "library/GuideInput.h"

#include <QLocale>
#include <cstring>
#include <lzma.h>
#include <zlib.h>

namespace {

// The size of each read from the source and of each decoded chunk.
constexpr qsizetype kChunk = 64 * 1024;
// An xz stream may ask for a dictionary of up to 1.5 GB; presets stop at 64 MB.
constexpr uint64_t kXzMemoryLimit = 128ULL * 1024 * 1024;

// A UTF-8 continuation byte has its top two bits set to 10. A cut never starts on one, so the kept
// text never ends inside a multibyte character.
bool IsContinuation(char c) { return (uchar(c) & 0xC0) == 0x80; }

} // namespace

GuideCompression SniffCompression(QByteArrayView head)
{
    // A head shorter than a signature matches none of them and gives None.
    if (head.startsWith("\x1F\x8B"))
        return GuideCompression::Gzip;
    // This signature contains a NUL byte, so its length is given; a plain literal would stop at
    // the NUL.
    if (head.startsWith(QByteArrayView("\xFD" "7zXZ\0", 6)))
        return GuideCompression::Xz;
    // bzip2, zip, zstd: not read.
    if (head.startsWith("BZh") || head.startsWith("PK\x03\x04") || head.startsWith("\x28\xB5\x2F\xFD"))
        return GuideCompression::Unsupported;
    return GuideCompression::None;
}

QString GuideContentProblem(QByteArrayView head)
{
    // Returns empty when the head may be a guide, and otherwise a short phrase naming what it
    // looks like. Compressed heads pass, since their content cannot be judged before decoding.
    switch (SniffCompression(head)) {
    case GuideCompression::Gzip:
    case GuideCompression::Xz:
        return {};
    case GuideCompression::Unsupported:
        return QStringLiteral("a compressed format other than gzip or xz");
    case GuideCompression::None:
        break;
    }
    // UTF-16 with a byte order mark, or "<" in UTF-16.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("<\0", 2))
        || head.startsWith(QByteArrayView("\0<", 2)))
        return {};
    // The byte order mark is removed before the whitespace. For example, the mark followed by two
    // spaces and "<tv>" leaves "<tv>".
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    qsizetype start = 0;
    while (start < head.size() && QChar::isSpace(uchar(head[start])))
        ++start;
    head = head.sliced(start);
    if (head.isEmpty())
        return QStringLiteral("an empty answer");
    if (head.front() != '<')
        return QStringLiteral("not XML");
    // Only the first 512 bytes are lowercased and searched. A head containing both "<html" and
    // "<tv" still passes, unless it starts with "<html" or declares an HTML doctype.
    const QByteArray lower = head.first(std::min<qsizetype>(head.size(), 512)).toByteArray().toLower();
    if (lower.startsWith("<html") || lower.contains("<!doctype html") || (lower.contains("<html") && !lower.contains("<tv")))
        return QStringLiteral("a web page");
    return {};
}

// ---------------------------------------------------------------------------

qsizetype XmlRunLimiter::Filter(const char* in, qsizetype inSize, char* out, qsizetype outSize, qsizetype& consumed)
{
    // Copies `in` to `out` as a state machine. The state, run length, dropping flag and entity
    // flag live in members, so a chunk boundary may fall anywhere. It returns the bytes written
    // and sets `consumed`, or returns -1 when a tag grows past kMaxTagBytes.
    qsizetype i = 0;
    qsizetype o = 0;
    // Keeping three bytes free leaves room for the most that one step writes: two closers put back
    // and a '>'.
    while (i < inSize && o + 3 <= outSize) {
        const char c = in[i];
        switch (state) {
        case State::Text: {
            // A '<' starts markup and resets the text run. This also ends any dropping, so a cut
            // never spans past the next tag.
            if (c == '<') {
                state = State::Markup;
                run = 0;
                dropping = false;
                entity = false;
                markupStartLength = 0;
                out[o++] = c;
                ++i;
                break;
            }
            if (dropping) {
                // While dropping, everything up to the next '<' is skipped at once; without a '<',
                // the whole rest of the chunk is skipped.
                const void* next = std::memchr(in + i, '<', size_t(inSize - i));
                i = next ? static_cast<const char*>(next) - in : inSize;
                break;
            }
            // Far from the limit: copy up to the next tag at once.
            const qsizetype room = std::min({limit - 64 - run, inSize - i, outSize - 3 - o});
            if (room > 0) {
                qsizetype n = room;
                if (const void* next = std::memchr(in + i, '<', size_t(n)))
                    n = static_cast<const char*>(next) - (in + i);
                if (n > 0) {
                    std::memcpy(out + o, in + i, size_t(n));
                    // Whether the copy ends inside an entity reference.
                    entity = false;
                    // Looks back at most 40 bytes for an '&' with no ';' after it. A copy ending
                    // in "&amp" leaves entity true with entityLength 3.
                    for (qsizetype k = i + n - 1; k >= i && k >= i + n - 40; --k) {
                        if (in[k] == ';')
                            break;
                        if (in[k] == '&') {
                            entity = true;
                            entityLength = int(i + n - 1 - k);
                            break;
                        }
                    }
                    o += n;
                    i += n;
                    run += n;
                    break;
                }
            }
            // The cut is put off while an entity reference is open or the byte is a continuation
            // byte. Each cut is counted in `cuts`, and the byte that starts it is dropped.
            if (run >= limit && !entity && !IsContinuation(c)) {
                dropping = true;
                ++cuts;
                ++i;
                break;
            }
            out[o++] = c;
            ++i;
            ++run;
            // An open entity closes on ';' or after more than 32 bytes, so a stray '&' cannot put
            // off a cut for long.
            if (c == '&') {
                entity = true;
                entityLength = 0;
            } else if (entity && (c == ';' || ++entityLength > 32)) {
                entity = false;
            }
            break;
        }
        case State::Markup: {
            // Past its first bytes, an ordinary tag is copied up to its end
            // at once (within the size a tag may have).
            const bool ordinary = markupStartLength == int(sizeof markupStart)
                               || (markupStartLength > 0 && markupStart[0] != '!');
            // Capping `room` at kMaxTagBytes less the run keeps the bulk copy within the tag
            // limit. Going past it is caught by the byte-by-byte path, which fails.
            const qsizetype room = std::min({inSize - i, outSize - 3 - o, kMaxTagBytes - run});
            if (ordinary && room > 0) {
                const void* end = std::memchr(in + i, '>', size_t(room));
                const qsizetype n = end ? static_cast<const char*>(end) - (in + i) + 1 : room;
                std::memcpy(out + o, in + i, size_t(n));
                o += n;
                i += n;
                run += n;
                if (end) {
                    state = State::Text;
                    run = 0;
                }
                break;
            }
            if (++run > kMaxTagBytes) {
                // `consumed` is still set, so the caller knows how far the input was read before
                // the failure.
                consumed = i;
                return -1;
            }
            out[o++] = c;
            ++i;
            if (c == '>') {
                state = State::Text;
                run = 0;
                break;
            }
            // Records the first bytes after '<' to spot "!--" and "![CDATA[". Their contents
            // follow the comment and CDATA rules and may hold a bare '>'.
            if (markupStartLength < int(sizeof markupStart)) {
                markupStart[markupStartLength++] = c;
                const QByteArrayView start(markupStart, markupStartLength);
                if (start == "!--" || start == "![CDATA[") {
                    state = start == "!--" ? State::Comment : State::CData;
                    run = 0;
                    closing = 0;
                    dropping = false;
                }
            }
            break;
        }
        case State::Comment:
        case State::CData: {
            const char closer = state == State::Comment ? '-' : ']';
            // `closing` counts consecutive closer bytes, and a '>' after two or more ends the
            // section. For "a-->", closing goes 1, then 2, and the '>' closes.
            if (c == '>' && closing >= 2) {
                if (dropping) {
                    // Closers read while dropping were skipped, so two are written back to keep
                    // the output ending in "-->" or "]]>".
                    out[o++] = closer;
                    out[o++] = closer;
                    dropping = false;
                }
                out[o++] = c;
                ++i;
                state = State::Text;
                run = 0;
                closing = 0;
                break;
            }
            const int before = closing;
            closing = c == closer ? closing + 1 : 0;
            if (dropping) {
                ++i;
                break;
            }
            // A cut never starts next to a closer, so that what stays never
            // ends in a stray "-" before the "-->" put back after it.
            if (run >= limit && before == 0 && closing == 0 && !IsContinuation(c)) {
                dropping = true;
                ++cuts;
                ++i;
                break;
            }
            out[o++] = c;
            ++i;
            ++run;
            break;
        }
        }
    }
    // `consumed` falls short of inSize only when the output ran out of room.
    consumed = i;
    return o;
}

// ---------------------------------------------------------------------------

struct GuideInput::Decoder {
    // The decoder states. The flags record which state was initialised, so the destructor ends
    // only that one.
    z_stream zlib = {};
    lzma_stream xz = LZMA_STREAM_INIT;
    bool zlibOpen = false;
    bool xzOpen = false;

    ~Decoder()
    {
        if (zlibOpen)
            inflateEnd(&zlib);
        if (xzOpen)
            lzma_end(&xz);
    }
};

GuideInput::GuideInput(QIODevice& s)
    : source(s)
{
}

GuideInput::~GuideInput() = default;

qint64 GuideInput::Fail(const QString& text)
{
    // Keeps the first error text and marks the stream done, dropping any buffered output. The -1
    // lets readData return it directly; Refill pairs it with false through the comma operator.
    if (errorText.isEmpty())
        errorText = text;
    setErrorString(errorText);
    streamDone = true;
    raw.clear();
    rawUsed = 0;
    return -1;
}

bool GuideInput::Open()
{
    // peek leaves the bytes in the source, so the decoder still reads the signature it was chosen
    // by.
    const QByteArray head = source.peek(16);
    compression = SniffCompression(head);
    decoder = std::make_unique<Decoder>();
    switch (compression) {
    case GuideCompression::Unsupported:
        Fail(QStringLiteral("The guide is compressed in a format other than gzip or xz."));
        return false;
    case GuideCompression::Gzip:
        // 32: a gzip or zlib header, told apart by its first bytes.
        if (inflateInit2(&decoder->zlib, 15 + 32) != Z_OK) {
            Fail(QStringLiteral("The decompressor could not be started."));
            return false;
        }
        decoder->zlibOpen = true;
        break;
    case GuideCompression::Xz:
        // LZMA_CONCATENATED decodes several xz streams that follow each other as one stream.
        if (lzma_stream_decoder(&decoder->xz, kXzMemoryLimit, LZMA_CONCATENATED) != LZMA_OK) {
            Fail(QStringLiteral("The decompressor could not be started."));
            return false;
        }
        decoder->xzOpen = true;
        break;
    case GuideCompression::None:
        break;
    }
    // The device counts as open only when the decoder started.
    return QIODevice::open(QIODevice::ReadOnly);
}

bool GuideInput::atEnd() const
{
    // True only when the source has ended, the raw chunk is used up, and the device's own buffer
    // is empty.
    return streamDone && rawUsed >= raw.size() && QIODevice::bytesAvailable() == 0;
}

bool GuideInput::Refill()
{
    // Fills `raw` with the next decoded chunk, looping until some bytes come out or the stream
    // ends. It returns false both at the end and on failure; Failed() tells the two apart.
    raw.resize(kChunk);
    rawUsed = 0;
    auto readSource = [this]() -> bool {
        // A new chunk is read only when the previous one is used up. A read of zero bytes marks
        // the source done.
        if (inUsed < in.size() || sourceDone)
            return true;
        in.resize(kChunk);
        inUsed = 0;
        const qint64 n = source.read(in.data(), kChunk);
        if (n < 0) {
            in.clear();
            Fail(QStringLiteral("The guide file could not be read: %1").arg(source.errorString()));
            return false;
        }
        in.resize(n);
        if (n == 0)
            sourceDone = true;
        return true;
    };

    qsizetype produced = 0;
    while (produced == 0 && !streamDone) {
        if (!readSource())
            return false;
        const qsizetype available = in.size() - inUsed;
        switch (compression) {
        case GuideCompression::None:
        case GuideCompression::Unsupported:
            if (available == 0) {
                streamDone = true;
                break;
            }
            // Uncompressed input becomes the raw chunk by a swap, without copying. Because it
            // returns here, the size total is updated on this path itself.
            raw.swap(in);
            rawUsed = inUsed;
            in.clear();
            inUsed = 0;
            this->produced += available;
            if (this->produced > kMaxBytes)
                return Fail(QStringLiteral("The guide is larger than %1 GB.").arg(kMaxBytes >> 30)), false;
            return true;
        case GuideCompression::Gzip: {
            z_stream& z = decoder->zlib;
            // The gzip stream has not ended, yet the source has nothing left, so the file was cut
            // short.
            if (available == 0 && sourceDone)
                return Fail(QStringLiteral("The compressed guide is cut short.")), false;
            z.next_in = reinterpret_cast<Bytef*>(in.data() + inUsed);
            z.avail_in = uInt(available);
            z.next_out = reinterpret_cast<Bytef*>(raw.data());
            z.avail_out = uInt(raw.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            // `inUsed` advances by what inflate consumed; the rest stays for the next round.
            inUsed = in.size() - z.avail_in;
            produced = raw.size() - z.avail_out;
            if (rc == Z_STREAM_END) {
                // Another gzip member may follow; anything else ends the file.
                if (!readSource())
                    return false;
                // If the next bytes start another gzip member, inflateReset decodes it with the
                // same state; anything else, including no more input, ends the stream.
                if (QByteArrayView(in).sliced(inUsed).startsWith("\x1F\x8B"))
                    inflateReset(&z);
                else
                    streamDone = true;
            } else if (rc == Z_BUF_ERROR) {
                // Needs more input: read on.
            } else if (rc != Z_OK) {
                return Fail(QStringLiteral("The compressed guide is damaged (%1).")
                                .arg(QString::fromLatin1(z.msg ? z.msg : "inflate error"))),
                       false;
            }
            break;
        }
        case GuideCompression::Xz: {
            lzma_stream& x = decoder->xz;
            x.next_in = reinterpret_cast<const uint8_t*>(in.constData() + inUsed);
            x.avail_in = size_t(available);
            x.next_out = reinterpret_cast<uint8_t*>(raw.data());
            x.avail_out = size_t(raw.size());
            // LZMA_FINISH is passed once the source has ended, so a truncated stream shows as
            // LZMA_BUF_ERROR instead of a wait for more input.
            const lzma_ret rc = lzma_code(&x, sourceDone ? LZMA_FINISH : LZMA_RUN);
            inUsed = in.size() - qsizetype(x.avail_in);
            produced = raw.size() - qsizetype(x.avail_out);
            if (rc == LZMA_STREAM_END) {
                streamDone = true;
            } else if (rc == LZMA_MEMLIMIT_ERROR) {
                return Fail(QStringLiteral("The compressed guide needs more memory than allowed to unpack.")), false;
            } else if (rc == LZMA_BUF_ERROR && sourceDone) {
                return Fail(QStringLiteral("The compressed guide is cut short.")), false;
            } else if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) {
                return Fail(QStringLiteral("The compressed guide is damaged (xz error %1).").arg(int(rc))), false;
            }
            break;
        }
        }
    }
    // The local `produced` shadows the member, hence the `this->` on the running total.
    raw.resize(produced);
    this->produced += produced;
    // kMaxBytes caps the total decoded size; shifting it right by 30 gives the GB figure in the
    // message.
    if (this->produced > kMaxBytes)
        return Fail(QStringLiteral("The guide is larger than %1 GB.").arg(kMaxBytes >> 30)), false;
    return produced > 0;
}

qint64 GuideInput::readData(char* data, qint64 maxSize)
{
    // A failure is sticky: every later read returns -1.
    if (Failed())
        return -1;
    // Runs once, on the first read, before any byte has been handed out. An empty stream makes
    // Refill return false without failing, and `raw` then stays empty.
    if (!limiter && compression != GuideCompression::Unsupported && produced == 0 && raw.isEmpty()) {
        // Decided on the first bytes: the limiter reads ASCII-based encodings only.
        if (!Refill() && Failed())
            return -1;
        const QByteArrayView head(raw.constData(), raw.size());
        const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")
                        || head.startsWith(QByteArrayView("<\0", 2)) || head.startsWith(QByteArrayView("\0<", 2));
        if (!utf16)
            limiter = std::make_unique<XmlRunLimiter>(kMaxRunBytes);
    }
    qint64 written = 0;
    while (written < maxSize) {
        // The next chunk is fetched only when the current one is used up. The end of the stream
        // stops the loop, and only a failure turns that into -1.
        if (rawUsed >= raw.size()) {
            if (streamDone || !Refill()) {
                if (Failed())
                    return -1;
                break;
            }
        }
        const qsizetype available = raw.size() - rawUsed;
        if (!limiter) {
            const qsizetype n = qsizetype(std::min<qint64>(available, maxSize - written));
            std::memcpy(data + written, raw.constData() + rawUsed, size_t(n));
            rawUsed += n;
            written += n;
            continue;
        }
        qsizetype consumed = 0;
        const qsizetype n = limiter->Filter(raw.constData() + rawUsed, available, data + written,
                                            qsizetype(maxSize - written), consumed);
        // A tag past the limit fails the device; shifting kMaxTagBytes right by 20 gives MB for
        // the message.
        if (n < 0)
            return Fail(QStringLiteral("The guide has a tag longer than %1 MB.").arg(XmlRunLimiter::kMaxTagBytes >> 20));
        rawUsed += consumed;
        written += n;
        // Filter consumed less than it was given only because it kept three bytes of output free.
        // The read then returns up to two bytes short of maxSize.
        if (consumed < available)
            break; // the caller's buffer is full
    }
    return written;
}
