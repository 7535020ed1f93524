// Both address-decoding paths: the catalogue's stored bytes and a favourite's
// Base64 Data text. Properties: any input decodes without a fault; the two
// paths agree on the same whole blocks; an address survives being stored.
//
// Input: a mode byte, then the payload. An even mode treats the payload as
// stored bytes, an odd one as an address; mode 2 (one in 16, as it is slow)
// repeats the payload to a length next to one of the buffer limits, beyond
// libFuzzer's usual input sizes, and does both.
#include "FuzzSupport.h"

#include "catalogue/AddressCipher.h"
#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"

using fuzzsupport::Require;

namespace {

void CheckStoredBytes(const QByteArray& stored)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored.constData());
    const QString fromCatalogue = DecodeStoredAddress(bytes, size_t(stored.size()));
    if (size_t(stored.size()) > kMaxStoredAddressBytes)
        Require(fromCatalogue.isEmpty(), "an over-long stored value gave an address");

    // The payload read as a favourite's Data text, whatever it holds.
    (void)DecodeFavoriteData(stored);

    // The same bytes kept as a favourite.
    const QString fromFavorite = DecodeFavoriteData(Base64Encode(stored));
    if (size_t(stored.size()) > kMaxFavoriteDataBytes) {
        Require(fromFavorite.isEmpty(), "over-long favourite data gave an address");
        return;
    }
    if (stored.size() % qsizetype(AddressCipher::kBlockSize) == 0 && size_t(stored.size()) <= kMaxStoredAddressBytes)
        Require(fromCatalogue == fromFavorite, "the catalogue and favourite paths disagree");
}

void CheckAddress(const QByteArray& payload)
{
    QString address = QString::fromUtf8(payload);
    address.remove(QChar(0)); // a zero ends the stored text
    const QByteArray stored = EncodeStoredAddress(address);
    const qsizetype utf8 = address.toUtf8().size();
    const qsizetype padded = (utf8 + 7) / 8 * 8;
    if (size_t(padded) > kMaxStoredAddressBytes) {
        Require(stored.isEmpty(), "an address too long to store was stored");
        return;
    }
    Require(stored.size() == padded, "stored length is not the padded address length");
    Require(DecodeStoredAddress(reinterpret_cast<const uint8_t*>(stored.constData()), size_t(stored.size())) == address,
            "stored address does not decode back", address.left(200));
    const QString favorite = DecodeFavoriteData(Base64Encode(stored));
    if (size_t(stored.size()) <= kMaxFavoriteDataBytes)
        Require(favorite == address, "favourite address does not decode back", address.left(200));
    else
        Require(favorite.isEmpty(), "over-long favourite data gave an address");
}

QByteArray Stretch(const QByteArray& payload, uint8_t selector)
{
    const size_t limits[] = {kMaxFavoriteDataBytes, kMaxStoredAddressBytes};
    const size_t target = limits[selector & 1] + size_t(selector >> 1) % 33 - 16;
    QByteArray stretched;
    stretched.reserve(qsizetype(target));
    const QByteArray unit = payload.isEmpty() ? QByteArray("a") : payload;
    while (size_t(stretched.size()) < target)
        stretched.append(unit);
    stretched.truncate(qsizetype(target));
    return stretched;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray payload = fuzzsupport::Bytes(data + 1, size - 1);
    if (data[0] % 16 == 2) {
        if (payload.isEmpty())
            return 0;
        const QByteArray stretched = Stretch(payload.mid(1), uint8_t(payload[0]));
        CheckStoredBytes(stretched);
        CheckAddress(stretched);
    } else if (data[0] % 2 == 0) {
        CheckStoredBytes(payload);
    } else {
        CheckAddress(payload);
    }
    return 0;
}
