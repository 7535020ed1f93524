/*
 * Keys and runs a 64-bit block cipher. SetKey loads the base tables, applies the run exchanges for
 * the stored format and XORs the key into the P-array. It then replaces every P and S entry with
 * successive encryptions of a block that starts at zero. SetKey must run before any block method,
 * and each 8-byte block is handled on its own.
 */
#include "catalogue/AddressCipher.h"

#include "catalogue/PiTables.h"

#include <cstring>
#include <utility>

namespace {

const uint8_t kBuiltInKey[6] = {'w', '5', 'c', '8', 'n', 'z'};

struct Exchange {
    int box;
    int first;
    int second;
};
// Runs of four entries swapped in the published S-boxes, inner order kept.
constexpr Exchange kExchanges[4] = {{0, 16, 72}, {1, 68, 224}, {2, 168, 180}, {3, 96, 228}};
constexpr int kRunLength = 4;

uint32_t LoadBigEndian(const uint8_t* b)
{
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void StoreBigEndian(uint32_t v, uint8_t* b)
{
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

} // namespace

void AddressCipher::SetKey(const uint8_t chainValue[8])
{
    SetKey(chainValue, kBuiltInKey, sizeof kBuiltInKey, Tables::Stored);
}

bool AddressCipher::SetKey(const uint8_t chainValue[8], const uint8_t* key, size_t keyLength, Tables tables)
{
    std::memcpy(initialChain, chainValue, sizeof initialChain);
    std::memcpy(chain, chainValue, sizeof chain);
    std::memcpy(p, pitables::kP, sizeof p);
    std::memcpy(s, pitables::kS, sizeof s);
    if (tables == Tables::Stored) {
        // Each exchange swaps entries first..first+3 with second..second+3 within one box; for
        // example, box 0 swaps entries 16-19 with 72-75.
        for (const Exchange& e : kExchanges) {
            for (int i = 0; i < kRunLength; ++i)
                std::swap(s[e.box][e.first + i], s[e.box][e.second + i]);
        }
    }
    // The tables are reset before this check, so a rejected key leaves the base tables in place,
    // not the previous key's schedule.
    if (key == nullptr || keyLength == 0 || keyLength > kMaxKeyLength)
        return false;

    size_t k = 0;
    // Key bytes are packed four at a time, big-endian, wrapping around the key. A 6-byte key gives
    // p[0] bytes 0-3 and p[1] bytes 4, 5, 0, 1.
    for (uint32_t& word : p) {
        uint32_t data = 0;
        for (int i = 0; i < 4; ++i) {
            data = (data << 8) | key[k];
            k = (k + 1) % keyLength;
        }
        word ^= data;
    }

    uint32_t left = 0;
    uint32_t right = 0;
    // Each encryption uses the tables as replaced so far, so P (9 pairs) and then S (512 pairs)
    // must be filled in this order. left and right carry over from one step to the next.
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        p[i] = left;
        p[i + 1] = right;
    }
    for (auto& box : s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    return true;
}

uint32_t AddressCipher::Round(uint32_t x) const
{
    // The uint32 arithmetic makes both additions wrap modulo 2^32.
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xff]) ^ s[2][(x >> 8) & 0xff]) + s[3][x & 0xff];
}

void AddressCipher::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    // Two rounds per pass, eight passes, using p[0] to p[15]; the halves then leave swapped,
    // whitened with p[17] and p[16].
    for (int i = 0; i < 16; i += 2) {
        l ^= p[i];
        r ^= Round(l);
        r ^= p[i + 1];
        l ^= Round(r);
    }
    left = r ^ p[17];
    right = l ^ p[16];
}

void AddressCipher::DecryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    // The same rounds with the P-array read backwards, p[17] down to p[2], then p[0] and p[1];
    // this inverts EncryptBlock.
    for (int i = 17; i > 1; i -= 2) {
        l ^= p[i];
        r ^= Round(l);
        r ^= p[i - 1];
        l ^= Round(r);
    }
    left = r ^ p[0];
    right = l ^ p[1];
}

void AddressCipher::DecryptTo(const uint8_t* source, uint8_t* destination, size_t length) const
{
    const size_t blocks = length / kBlockSize;
    // Equal input blocks give equal output. Both halves are read before either is written, so
    // source and destination may be the same buffer.
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* in = source + b * kBlockSize;
        uint8_t* out = destination + b * kBlockSize;
        uint32_t left = LoadBigEndian(in);
        uint32_t right = LoadBigEndian(in + 4);
        DecryptBlock(left, right);
        StoreBigEndian(left, out);
        StoreBigEndian(right, out + 4);
    }
}

void AddressCipher::DecryptInPlace(uint8_t* buffer, size_t length) const
{
    DecryptTo(buffer, buffer, length);
}

void AddressCipher::EncryptInPlace(uint8_t* buffer, size_t length) const
{
    const size_t blocks = length / kBlockSize;
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = buffer + b * kBlockSize;
        uint32_t left = LoadBigEndian(block);
        uint32_t right = LoadBigEndian(block + 4);
        EncryptBlock(left, right);
        StoreBigEndian(left, block);
        StoreBigEndian(right, block + 4);
    }
}
