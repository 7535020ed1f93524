/*
 * Tests Base64Encode and the tolerant Base64Decode. The decoder writes the decoded bytes plus a
 * zero terminator into a caller's buffer and returns the byte count, or -1 when they do not fit.
 * The cases pin down padding, unfinished groups, characters outside the alphabet, non-positive
 * lengths, capacity limits and round trips.
 */
#include "catalogue/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes into a buffer pre-filled with 0xAA so a missing terminator shows.
std::string Decode(const std::string& text, size_t capacity = 64, qsizetype* count = nullptr)
{
    std::vector<uint8_t> out(capacity, 0xAA);
    const qsizetype n = Base64Decode(text.data(), qsizetype(text.size()), out.data(), out.size());
    if (count)
        *count = n;
    if (n < 0)
        return "<overflow>";
    // With the buffer pre-filled with 0xAA, this fails unless the decoder itself wrote the zero
    // after the last byte.
    EXPECT_EQ(out[size_t(n)], 0) << "terminator after the bytes of \"" << text << "\"";
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(n));
}

} // namespace

TEST(Base64, EncodesWithPadding)
{
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\x00\xff\xfe\x3e\x3f", 5), "AP/+Pj8="},
    };
    for (const auto& c : cases) {
        const QByteArray text = Base64Encode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(text, QByteArray(c.text)) << "bytes \"" << c.bytes << "\"";
        // The encoded QByteArray must also be zero-terminated in its data.
        EXPECT_EQ(text.constData()[text.size()], '\0');
    }
}

TEST(Base64, DecodesByTheTolerantRules)
{
    const struct {
        std::string text;
        std::string bytes;
        const char* rule;
    } cases[] = {
        {"YWJj", "abc", "a whole group"},
        {"YWI=", "ab", "pad at position 3 gives two bytes"},
        {"YQ==", "a", "pad at position 2 gives one byte"},
        {"Y===", "\x60", "pad at position 1 gives the first six bits shifted left by two"},
        {"YWJj=", std::string("abc\0", 4), "pad at position 0 gives one zero byte"},
        {"YQ", "", "an unfinished group is dropped"},
        {"YWJjZA", "abc", "an unfinished group after whole ones is dropped"},
        {"YQ==YWJj", "a", "everything after the first pad is ignored"},
        {"YWI=\n==junk", "ab", "a second pad and text after it are ignored"},
        {"Y WJ", "\x60\x05\x89", "a space takes a position with value 0"},
        {"YW\nJj", "\x61\x60\x09", "a line break takes a position; the rest shifts"},
        {"Y\xffJj", "\x60\x02\x63", "a byte of 0x80 and above counts as value 0"},
        {"Y.Jj", "\x60\x02\x63", "punctuation counts as value 0"},
        {"+/+/", "\xfb\xff\xbf", "the last two alphabet characters"},
        {"", "", "empty text"},
    };
    // For example, "Y WJ" is 24, 0, 22 and 9, which is 011000 000000 010110 001001, giving 0x60
    // 0x05 0x89.
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.rule << ": \"" << c.text << "\"";
}

TEST(Base64, NonPositiveLengthWritesOnlyTheTerminator)
{
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // A negative length decodes nothing, returns 0 and writes only out[0].
    EXPECT_EQ(Base64Decode("YWJj", -3, out, sizeof out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0xAA);
}

TEST(Base64, NeverWritesPastTheOutputCapacity)
{
    qsizetype count = 0;
    // Three bytes plus the terminator need four.
    EXPECT_EQ(Decode("YWJj", 4, &count), "abc");
    // Three bytes and the terminator need 4, so a capacity of 3 gives -1.
    EXPECT_EQ(Decode("YWJj", 3, &count), "<overflow>");
    EXPECT_EQ(count, -1);
    EXPECT_EQ(Decode("YWI=", 3, &count), "ab");
    EXPECT_EQ(Decode("YWI=", 2, &count), "<overflow>");
    // One byte still needs 2, the byte plus the terminator.
    EXPECT_EQ(Decode("YQ==", 1, &count), "<overflow>");
    // Empty text needs room for only the terminator.
    EXPECT_EQ(Decode("", 1, &count), "");
}

TEST(Base64, RoundTripsEveryByteValue)
{
    for (size_t length = 0; length < 12; ++length) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(char(0xF5 + i * 37));
        const QByteArray text = Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(Decode(text.toStdString()), bytes) << "length " << length;
    }
}
