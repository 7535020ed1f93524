/*
 * Tests AddressCipher, a 64-bit block cipher that accepts keys of 1 to 72 bytes and two table
 * sets, and checks its constant tables against digits of pi computed here. A small fixed-point
 * library of 32-bit limbs evaluates Machin's formula to produce pi's fractional hexadecimal words.
 * Those words must equal pitables::kP and kS word for word. The cipher tests then run fixed
 * vectors with the published tables and with the stored tables, show that the two table sets
 * decipher differently, and check that only whole 8-byte blocks of a buffer are processed.
 */
#include "catalogue/AddressCipher.h"
#include "catalogue/PiTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fixed-point number: limb 0 is the integer part, then 32-bit fraction limbs.
using Fixed = std::vector<uint32_t>;

// Long division starting at the integer limb, where each remainder times 2^32 is added into the
// next limb. The final remainder is dropped, so the result truncates. For example, [1, 0] / 5
// gives limb 0 = 0 with remainder 1, then limb 1 = (1 << 32) / 5 = 0x33333333.
void DivideSmall(Fixed& a, uint32_t d)
{
    uint64_t rest = 0;
    for (uint32_t& limb : a) {
        const uint64_t cur = (rest << 32) | limb;
        limb = uint32_t(cur / d);
        rest = cur % d;
    }
}

// Works from the least significant limb upward, carrying the high 32 bits. A carry out of limb 0
// is lost, so the integer part must stay below 2^32.
void MultiplySmall(Fixed& a, uint32_t m)
{
    uint64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const uint64_t cur = uint64_t(a[i]) * m + carry;
        a[i] = uint32_t(cur);
        carry = cur >> 32;
    }
}

void Add(Fixed& a, const Fixed& b, bool subtract)
{
    int64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        int64_t cur = int64_t(a[i]) + (subtract ? -int64_t(b[i]) : int64_t(b[i])) + carry;
        // A negative sum means a borrow of exactly one. Since b's limb is at most 2^32 - 1 and the
        // carry is at least -1, cur is at least -2^32, and uint32_t(cur) wraps it into range. For
        // example, -1 becomes 0xFFFFFFFF with carry -1.
        carry = cur < 0 ? -1 : (cur >> 32);
        a[i] = uint32_t(cur);
    }
}

// The series stops once the running power has underflowed to zero at the chosen precision.
bool IsZero(const Fixed& a)
{
    for (uint32_t limb : a) {
        if (limb)
            return false;
    }
    return true;
}

// arctan(1/x) = sum over k of (-1)^k / ((2k+1) x^(2k+1))
Fixed ArctanInverse(uint32_t x, size_t limbs)
{
    // The power starts at 1/x, and each round divides it by x² to reach 1/x^(2k+1). The term
    // divides that by 2k+1, and odd k subtracts it. For x = 239, x * x = 57121, which still fits a
    // uint32_t divisor.
    Fixed power(limbs, 0);
    power[0] = 1;
    DivideSmall(power, x);
    Fixed sum = power;
    for (uint32_t k = 1; !IsZero(power); ++k) {
        DivideSmall(power, x * x);
        Fixed term = power;
        DivideSmall(term, 2 * k + 1);
        Add(sum, term, k % 2 == 1);
    }
    return sum;
}

// The first `words` 32-bit words of pi's fractional hexadecimal digits,
// computed with Machin's formula pi = 16 arctan(1/5) - 4 arctan(1/239).
std::vector<uint32_t> PiFractionWords(size_t words)
{
    // Every division truncates, so the two extra low limbs keep the accumulated error out of the
    // words that are returned.
    const size_t limbs = 1 + words + 2; // two guard limbs absorb rounding
    Fixed pi = ArctanInverse(5, limbs);
    MultiplySmall(pi, 16);
    Fixed small = ArctanInverse(239, limbs);
    MultiplySmall(small, 4);
    Add(pi, small, true);
    // 16·arctan(1/5) − 4·arctan(1/239) must leave exactly 3 in the integer limb.
    EXPECT_EQ(pi[0], 3u);
    // Returns fraction limbs 1 through words, dropping the integer limb and the two guard limbs.
    return std::vector<uint32_t>(pi.begin() + 1, pi.begin() + 1 + long(words));
}

uint64_t Hex64(const char* hex) { return std::stoull(hex, nullptr, 16); }

// Writes big-endian, so out[0] receives the top byte of v.
void ToBytes(uint64_t v, uint8_t out[8])
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = uint8_t(v);
}

// Uses a zero chain, puts the high 32 bits in left, and checks that decryption restores the plain
// block before returning the cipher block.
uint64_t EncryptWith(const std::vector<uint8_t>& key, uint64_t plain, AddressCipher::Tables tables)
{
    const uint8_t chain[8] = {};
    AddressCipher cipher;
    EXPECT_TRUE(cipher.SetKey(chain, key.data(), key.size(), tables));
    uint32_t left = uint32_t(plain >> 32);
    uint32_t right = uint32_t(plain);
    cipher.EncryptBlock(left, right);
    uint32_t l2 = left;
    uint32_t r2 = right;
    cipher.DecryptBlock(l2, r2);
    EXPECT_EQ((uint64_t(l2) << 32) | r2, plain) << "decryption must undo encryption";
    return (uint64_t(left) << 32) | right;
}

std::vector<uint8_t> KeyBytes(const char* hex)
{
    std::vector<uint8_t> key;
    // Reads two hex digits per byte; a trailing odd digit is ignored.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        key.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return key;
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

} // namespace

TEST(PiTables, MatchComputedDigitsOfPi)
{
    // The 18 P words and four 256-word S-boxes are taken from consecutive words of pi's fraction,
    // 1042 words in all.
    const std::vector<uint32_t> words = PiFractionWords(18 + 4 * 256);
    for (int i = 0; i < 18; ++i)
        ASSERT_EQ(pitables::kP[i], words[size_t(i)]) << "P word " << i;
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(pitables::kS[box][i], words[size_t(18 + 256 * box + i)]) << "S-box " << box << " entry " << i;
    }
}

TEST(AddressCipher, PublishedVectorsHoldWithPublishedTables)
{
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        // A 6-byte key is used cyclically (byte 0 follows byte 5).
        {"F0E1D2C3B4A5", "FEDCBA9876543210", "9457AA83B1928C0D"},
        {"773563386E7A", "0000000000000000", "9864D4623B92FE10"}, // "w5c8nz"
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(EncryptWith(KeyBytes(v.key), Hex64(v.plain), AddressCipher::Tables::Published), Hex64(v.cipher))
            << "key " << v.key;
    }
}

TEST(AddressCipher, StoredTablesGiveTheirOwnVectors)
{
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "0E7608756682AA43"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "535F0C4E4857165A"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(EncryptWith(KeyBytes(v.key), Hex64(v.plain), AddressCipher::Tables::Stored), Hex64(v.cipher))
            << "key " << v.key;
    }
}

TEST(AddressCipher, ExchangesAreNeededToDecipherStoredBlocks)
{
    const uint8_t chain[8] = {};
    const std::vector<uint8_t> zeroKey(8, 0);
    uint8_t stored[8];
    // The all-zero block enciphered under an all-zero key with the stored tables, as in the vector
    // above.
    ToBytes(0x0E7608756682AA43ull, stored);
    const uint8_t zero[8] = {};

    for (auto tables : {AddressCipher::Tables::Stored, AddressCipher::Tables::Published}) {
        AddressCipher cipher;
        cipher.SetKey(chain, zeroKey.data(), zeroKey.size(), tables);
        uint8_t out[8];
        cipher.DecryptTo(stored, out, 8);
        // Only the stored tables bring the block back to zero, so the comparison must succeed
        // exactly when the tables are Stored.
        EXPECT_EQ(std::memcmp(out, zero, 8) == 0, tables == AddressCipher::Tables::Stored);
    }
}

TEST(AddressCipher, WholeBlocksOnlyAreTouched)
{
    const uint8_t chain[8] = {};
    AddressCipher cipher;
    // The one-argument SetKey, which the decoder tests also use.
    cipher.SetKey(chain);

    // 21 bytes are two whole blocks plus 5 bytes of a partial block.
    uint8_t buffer[21];
    for (size_t i = 0; i < sizeof buffer; ++i)
        buffer[i] = uint8_t(i + 1);
    uint8_t original[21];
    std::memcpy(original, buffer, sizeof buffer);

    cipher.EncryptInPlace(buffer, sizeof buffer);
    EXPECT_EQ(std::memcmp(buffer + 16, original + 16, 5), 0) << "the partial block stays as it was";
    EXPECT_NE(std::memcmp(buffer, original, 16), 0);

    uint8_t destination[21];
    // The 0xEE fill shows which destination bytes DecryptTo actually writes.
    std::memset(destination, 0xEE, sizeof destination);
    cipher.DecryptTo(buffer, destination, sizeof destination);
    EXPECT_EQ(std::memcmp(destination, original, 16), 0);
    for (size_t i = 16; i < sizeof destination; ++i)
        EXPECT_EQ(destination[i], 0xEE) << "destination byte " << i << " after the last whole block";

    // Decrypting in place restores the two blocks, and the untouched tail already matches.
    cipher.DecryptInPlace(buffer, sizeof buffer);
    EXPECT_EQ(std::memcmp(buffer, original, sizeof buffer), 0);
}

TEST(AddressCipher, RejectsKeysOutsideOneToSeventyTwoBytes)
{
    const uint8_t chain[8] = {};
    const std::vector<uint8_t> key(73, 1);
    AddressCipher cipher;
    // Lengths 0 and 73 are refused and 72 is accepted, the upper bound.
    EXPECT_FALSE(cipher.SetKey(chain, key.data(), 0, AddressCipher::Tables::Stored));
    EXPECT_FALSE(cipher.SetKey(chain, key.data(), 73, AddressCipher::Tables::Stored));
    EXPECT_TRUE(cipher.SetKey(chain, key.data(), 72, AddressCipher::Tables::Stored));
}
