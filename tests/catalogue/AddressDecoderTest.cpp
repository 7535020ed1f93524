/*
 * Tests the two decoders for enciphered channel addresses: DecodeStoredAddress on raw stored bytes
 * and DecodeFavoriteData on the same bytes as Base64. Both are tested against EncodeStoredAddress.
 * Random round trips, partial trailing blocks, empty input, size limits and malformed UTF-8 are
 * covered. The two paths agree on whole blocks and differ in what they do with bytes after the
 * last whole block.
 */
#include "catalogue/AddressCipher.h"
#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const uint8_t* Bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// Stored passes the raw bytes, while Favorite Base64-encodes them first, so both paths start from
// identical bytes.
QString Stored(const QByteArray& stored) { return DecodeStoredAddress(Bytes(stored), size_t(stored.size())); }

QString Favorite(const QByteArray& stored) { return DecodeFavoriteData(Base64Encode(stored)); }

// Enciphers `plain` as it is (no zero fill): the caller picks the length.
QByteArray Encipher(QByteArray plain)
{
    const uint8_t chain[8] = {};
    AddressCipher cipher;
    cipher.SetKey(chain);
    // A partial final block stays as it is, as the cipher tests show for EncryptInPlace.
    cipher.EncryptInPlace(reinterpret_cast<uint8_t*>(plain.data()), size_t(plain.size()));
    return plain;
}

QString RandomAddress(std::mt19937& rng, int length)
{
    // The pool mixes ASCII, two- and three-byte UTF-8 characters, and one character outside the
    // BMP that QString holds as a surrogate pair.
    static const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789:/.?=&-_%")
        + QString::fromUtf8("éüßñжщЯ語€")
        + QString::fromUcs4(U"\U0001F4FA");
    std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
    QString text;
    while (text.size() < length) {
        const qsizetype i = pick(rng);
        // Picking a high surrogate appends the whole pair, and a lone low surrogate is skipped, so
        // the text stays valid UTF-16. It may end one unit longer than asked.
        if (pool[i].isHighSurrogate())
            text += pool.mid(i, 2);
        else if (!pool[i].isLowSurrogate())
            text += pool[i];
    }
    return text;
}

} // namespace

TEST(AddressDecoder, BothPathsAgreeOnRandomAddresses)
{
    // A fixed seed makes the 600 addresses the same on every run.
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> lengths(1, 300);
    int exactBlocks = 0;
    for (int i = 0; i < 600; ++i) {
        // Every eighth address is padded to fill its blocks exactly (no zero fill).
        QString address = RandomAddress(rng, lengths(rng));
        if (i % 8 == 0) {
            // Padding to a multiple of 8 UTF-8 bytes means the encoder needs no zero fill, so the
            // stored size equals the UTF-8 size.
            while (address.toUtf8().size() % 8 != 0)
                address += QLatin1Char('x');
        }
        const QByteArray stored = EncodeStoredAddress(address);
        ASSERT_EQ(stored.size() % 8, 0);
        exactBlocks += stored.size() == address.toUtf8().size();
        ASSERT_EQ(Stored(stored), address);
        ASSERT_EQ(Favorite(stored), address);
    }
    // The 75 padded addresses (600 / 8) must all count; others may also land on a multiple of 8 by
    // chance.
    EXPECT_GE(exactBlocks, 75);
}

TEST(AddressDecoder, SixteenByteTextFillsTwoBlocksOnBothPaths)
{
    const QString address = QStringLiteral("rtsp://host/abcd");
    const QByteArray stored = EncodeStoredAddress(address);
    // Exactly two blocks: 16 bytes of text get no extra fill block.
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(Stored(stored), address);
    EXPECT_EQ(Favorite(stored), address);
}

TEST(AddressDecoder, TwelveBytesDecipherOneBlockOnEachPath)
{
    // Cutting to 12 bytes leaves one whole block plus 4 still-enciphered bytes.
    const QByteArray stored = EncodeStoredAddress(QStringLiteral("rtsp://host/abcd")).left(12);
    EXPECT_EQ(Stored(stored), QStringLiteral("rtsp://h")) << "the partial block is dropped";

    // The favourites path keeps the four undeciphered bytes up to a zero byte.
    QByteArray expected = QByteArray("rtsp://h") + stored.mid(8);
    // The expected text stops at the first zero byte, as the favourites path does.
    expected.truncate(expected.indexOf('\0') < 0 ? expected.size() : expected.indexOf('\0'));
    EXPECT_EQ(Favorite(stored), QString::fromUtf8(expected));

    const QByteArray readableTail = EncodeStoredAddress(QStringLiteral("udp://a1")) + "tail";
    EXPECT_EQ(Favorite(readableTail), QStringLiteral("udp://a1tail"));
    EXPECT_EQ(Stored(readableTail), QStringLiteral("udp://a1"));
}

TEST(AddressDecoder, EmptyInputsGiveNoAddress)
{
    EXPECT_TRUE(DecodeStoredAddress(nullptr, 0).isEmpty());
    EXPECT_TRUE(Stored(QByteArray()).isEmpty());
    // Seven bytes are less than one block, so nothing is deciphered.
    EXPECT_TRUE(Stored(QByteArray("1234567")).isEmpty()) << "less than one block";
    EXPECT_TRUE(DecodeFavoriteData(QByteArray()).isEmpty());
    // By the tolerant Base64 rules, a pad at position 0 gives one zero byte, which ends the text
    // at once.
    EXPECT_TRUE(DecodeFavoriteData("=").isEmpty()) << "decodes to a single zero byte";
    EXPECT_TRUE(EncodeStoredAddress(QString()).isEmpty());
}

TEST(AddressDecoder, StoredAddressLimitIs65535Bytes)
{
    // 65528 bytes are 8191 whole blocks, and adding 7 bytes reaches 65535, the largest input
    // accepted.
    const QString longest(65528, QLatin1Char('a'));
    const QByteArray stored = EncodeStoredAddress(longest);
    ASSERT_EQ(stored.size(), 65528);
    EXPECT_EQ(Stored(stored + "1234567"), longest) << "65,535 bytes: the partial block is dropped";

    EXPECT_TRUE(Stored(stored + "12345678").isEmpty()) << "65,536 bytes are refused";
    EXPECT_TRUE(Stored(QByteArray(1 << 20, 'z')).isEmpty());
    // 65529 bytes of text would round up to 65536 stored bytes.
    EXPECT_TRUE(EncodeStoredAddress(longest + QLatin1Char('a')).isEmpty()) << "would need 65,536 stored bytes";
}

TEST(AddressDecoder, FavoriteDataLimitIs32283DecodedBytes)
{
    // 32280 bytes are 4035 blocks, and the 3 plain bytes appended bring the decoded data to 32283.
    const QString text(32280, QLatin1Char('b'));
    const QByteArray stored = EncodeStoredAddress(text);
    EXPECT_EQ(Favorite(stored + "xyz"), text + QStringLiteral("xyz")) << "32,283 bytes fit the buffer";
    EXPECT_TRUE(Favorite(stored + "wxyz").isEmpty()) << "32,284 bytes are refused";
    EXPECT_TRUE(DecodeFavoriteData(QByteArray(200000, 'A')).isEmpty());
}

TEST(AddressDecoder, MalformedUtf8IsReplacedNotDropped)
{
    // Ten bytes with a 0xFF byte, plus six zero bytes, make two whole blocks. Both decoders must
    // keep the text on either side of the bad byte.
    const QByteArray stored = Encipher(QByteArray("http://\xff/a", 10) + QByteArray(6, '\0'));
    const QString address = Stored(stored);
    EXPECT_TRUE(address.startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(address.endsWith(QStringLiteral("/a")));
    EXPECT_EQ(Favorite(stored), address);
}
