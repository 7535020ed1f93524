#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Turns stored (enciphered) stream addresses into playable ones.
//
// Stored form: the address in UTF-8, zero bytes up to a whole number of
// 8-byte blocks, the whole enciphered block by block under the built-in key.
// A favourite keeps the Base64 text of those same bytes as its "Data".

// Working buffer of the catalogue path: the longest stored value (65,535
// bytes, of which 65,528 decipher) always leaves room for a terminating zero.
inline constexpr size_t kStoredAddressBuffer = 65536;
inline constexpr size_t kMaxStoredAddressBytes = kStoredAddressBuffer - 1;

// Working buffer of the favourites path: the decoded bytes plus their zero.
inline constexpr size_t kFavoriteDataBuffer = 32284;
inline constexpr size_t kMaxFavoriteDataBytes = kFavoriteDataBuffer - 1;

// The address text up to the first zero byte of the deciphered whole blocks
// (a trailing partial block is dropped). Empty for empty input, and for input
// longer than kMaxStoredAddressBytes ("no address").
QString DecodeStoredAddress(const uint8_t* bytes, size_t length);

// The address a favourite's Data text plays. Base64-decoded, deciphered in
// place (a trailing partial block stays as decoded), cut at the first zero.
// Empty ("no address") for an empty Data text and for one that decodes to
// more than kMaxFavoriteDataBytes.
QString DecodeFavoriteData(const QByteArray& data);

// The stored form of `address`, or an empty array when its stored form would
// exceed kMaxStoredAddressBytes. Only catalogue building enciphers.
QByteArray EncodeStoredAddress(const QString& address);
