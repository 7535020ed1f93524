#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Standard alphabet, "=" padding, no line breaks: 4 * ceil(length / 3)
// characters (the QByteArray keeps its usual terminating zero).
QByteArray Base64Encode(const uint8_t* bytes, size_t length);
QByteArray Base64Encode(const QByteArray& bytes);

// Tolerant decoding. Every character takes up one position of its group of
// four; characters outside the alphabet count as "A" (value 0), nothing is
// skipped. The first "=" writes the byte(s) its group has begun and ends the
// decoding; an unfinished group at the end of the text is dropped. A zero byte
// is written after the decoded bytes and is not counted.
// `capacity` is the size of `output`, terminator included. Returns the number
// of bytes decoded, or -1 when they and the terminator would not fit (then
// only a terminator at output[0] is written).
qsizetype Base64Decode(const char* text, qsizetype length, uint8_t* output, size_t capacity);
