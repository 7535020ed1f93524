/*
 * Converts stream addresses between text and their enciphered forms, always with the built-in key
 * and a zero chaining value. Raw stored bytes or Base64 favourite data are deciphered and read as
 * UTF-8 up to the first zero byte; EncodeStoredAddress zero-pads to whole blocks before
 * enciphering.
 */
#include "catalogue/AddressDecoder.h"

#include "catalogue/AddressCipher.h"
#include "catalogue/Base64.h"

#include <cstring>

namespace {

const uint8_t kZeroChain[8] = {};

// Takes all `limit` bytes when no zero byte falls within them.
QString TextUpToZero(const uint8_t* buffer, size_t limit)
{
    const void* zero = std::memchr(buffer, 0, limit);
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - buffer) : limit;
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer), qsizetype(length));
}

} // namespace

QString DecodeStoredAddress(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length == 0 || length > kMaxStoredAddressBytes)
        return QString();
    uint8_t buffer[kStoredAddressBuffer];
    AddressCipher cipher;
    cipher.SetKey(kZeroChain);
    cipher.DecryptTo(bytes, buffer, length);
    // A 13-byte input deciphers 8 bytes. The terminator at 8 lets an address that fills every
    // block end without a zero of its own.
    const size_t deciphered = length / AddressCipher::kBlockSize * AddressCipher::kBlockSize;
    buffer[deciphered] = 0; // everything after the whole blocks counts as zero fill
    return TextUpToZero(buffer, deciphered);
}

QString DecodeFavoriteData(const QByteArray& data)
{
    if (data.isEmpty())
        return QString();
    uint8_t buffer[kFavoriteDataBuffer];
    const qsizetype decoded = Base64Decode(data.constData(), data.size(), buffer, sizeof buffer);
    // A failed Base64 decode shows as a negative count and yields an empty string.
    if (decoded < 0)
        return QString();
    AddressCipher cipher;
    cipher.SetKey(kZeroChain);
    cipher.DecryptInPlace(buffer, size_t(decoded));
    return TextUpToZero(buffer, size_t(decoded));
}

QByteArray EncodeStoredAddress(const QString& address)
{
    QByteArray stored = address.toUtf8();
    const qsizetype block = qsizetype(AddressCipher::kBlockSize);
    // Rounds up to whole blocks: 13 UTF-8 bytes become 16, and the three added zeros mark the end
    // when decoded. An empty address stays empty.
    const qsizetype padded = (stored.size() + block - 1) / block * block;
    if (size_t(padded) > kMaxStoredAddressBytes)
        return QByteArray();
    stored.append(padded - stored.size(), '\0');
    AddressCipher cipher;
    cipher.SetKey(kZeroChain);
    cipher.EncryptInPlace(reinterpret_cast<uint8_t*>(stored.data()), size_t(stored.size()));
    return stored;
}
