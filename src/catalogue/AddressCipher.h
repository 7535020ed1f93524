#pragma once

#include <cstddef>
#include <cstdint>

// The 64-bit block cipher that protects stored stream addresses: a Feistel
// network of 16 rounds over big-endian halves, keyed by the usual P-array and
// S-box schedule, in ECB mode. Its initial S-boxes differ from the published
// ones by four exchanged runs of entries; stored catalogues depend on that.
class AddressCipher {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kMaxKeyLength = 72;

    enum class Tables {
        Stored,    // the published tables with the four exchanges (catalogue format)
        Published, // the published tables unchanged
    };

    // Stores the chaining value (not used by ECB) and schedules the built-in key
    // over the stored-format tables.
    void SetKey(const uint8_t chain[8]);

    // Schedules any key of 1..72 bytes (used cyclically) over the chosen tables.
    // A key outside that range leaves the state unkeyed and returns false.
    bool SetKey(const uint8_t chain[8], const uint8_t* key, size_t keyLength, Tables tables);

    // Whole blocks only (length / 8 of them); bytes after the last whole block
    // are neither read nor written.
    void DecryptInPlace(uint8_t* buffer, size_t length) const;
    void DecryptTo(const uint8_t* source, uint8_t* destination, size_t length) const;
    void EncryptInPlace(uint8_t* buffer, size_t length) const;

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

private:
    uint32_t Round(uint32_t x) const;

    uint8_t initialChain[8] = {};
    uint8_t chain[8] = {};
    uint32_t p[18] = {};
    uint32_t s[4][256] = {};
};
