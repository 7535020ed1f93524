#pragma once

#include <cstdint>

// The fractional hexadecimal digits of pi, 32 bits a word, in the order in
// which the block cipher consumes them: the first 18 words seed the P-array,
// the next 1,024 the four S-boxes (S-box 0 first). These are the published
// initial values; AddressCipher applies its own exchanges on top of them.
namespace pitables {

extern const uint32_t kP[18];
extern const uint32_t kS[4][256];

} // namespace pitables
