#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <memory>

// How a guide file is stored, told by its first bytes, never by its name.
enum class GuideCompression { None, Gzip, Xz, Unsupported };
GuideCompression SniffCompression(QByteArrayView head);

// Why the first bytes of a download are not a programme guide: "an empty
// answer", "a web page", "binary data"; empty when they may be one (plain
// XML, or gzip or xz data).
QString GuideContentProblem(QByteArrayView head);

// Cuts runs of character data (text, CDATA sections, comments) that are
// longer than a limit, so that an XML reader downstream never holds more
// than that in one piece, and keeps the document well-formed: a cut stops
// outside entity references and UTF-8 sequences and keeps the run's end.
// A tag longer than kMaxTagBytes is an error instead.
class XmlRunLimiter {
public:
    static constexpr qsizetype kMaxTagBytes = 1024 * 1024;

    explicit XmlRunLimiter(qsizetype maxRunBytes) : limit(maxRunBytes) {}

    // Copies `in` to `out` without the cut bytes. Stops when `out` is full
    // (it needs room for 3 bytes); `consumed` tells how much of `in` was
    // taken. Returns the bytes written, or -1 after an overlong tag.
    qsizetype Filter(const char* in, qsizetype inSize, char* out, qsizetype outSize, qsizetype& consumed);
    bool CutSomething() const { return cuts > 0; }

private:
    enum class State { Text, Markup, Comment, CData };

    qsizetype limit;
    State state = State::Text;
    qsizetype run = 0;      // bytes of the current run or tag
    char markupStart[8] = {}; // the first bytes of the current tag, to tell comments and CDATA
    int markupStartLength = 0;
    int closing = 0;        // "-" or "]" seen just before, for "-->" and "]]>"
    bool entity = false;    // inside "&...;"
    int entityLength = 0;
    bool dropping = false;
    qint64 cuts = 0;
};

// A guide file as plain XML, whatever it is stored as: reads `source`
// (positioned at its start) and inflates gzip (several members too) or xz
// as it goes, with runs of character data cut at kMaxRunBytes, so that the
// XML reader never needs the whole document or the whole decompressed text.
// A sequential, read-only device; a damaged or cut compressed stream, more
// than kMaxBytes of XML or an overlong tag make it fail: read() returns -1
// and ErrorText() says why.
class GuideInput : public QIODevice {
public:
    static constexpr qint64 kMaxBytes = 8LL * 1024 * 1024 * 1024;
    static constexpr qsizetype kMaxRunBytes = 64 * 1024;

    explicit GuideInput(QIODevice& source);
    ~GuideInput() override;

    // Opens for reading; false (with ErrorText) for an unsupported format.
    bool Open();
    GuideCompression Compression() const { return compression; }
    QString ErrorText() const { return errorText; }
    bool Failed() const { return !errorText.isEmpty(); }
    // XML bytes produced so far.
    qint64 Produced() const { return produced; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Decoder;
    qint64 Fail(const QString& text);
    // Fills `raw` with the next decompressed bytes; false at the end or on failure.
    bool Refill();

    QIODevice& source;
    GuideCompression compression = GuideCompression::None;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<XmlRunLimiter> limiter; // none for UTF-16 documents
    QByteArray in;   // compressed bytes read from the source
    qsizetype inUsed = 0;
    QByteArray raw;  // decompressed bytes not yet filtered
    qsizetype rawUsed = 0;
    bool sourceDone = false;
    bool streamDone = false;
    qint64 produced = 0;
    QString errorText;
};
