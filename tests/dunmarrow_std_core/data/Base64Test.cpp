/*
 * Checks base64Decode against fixed texts and against data encoded here. The decoder appends to
 * the caller's vector and answers whether it met an invalid character before the end or the first
 * "=". Even when it answers false, the bytes decoded so far stay in the vector, so most cases
 * compare both answer and bytes, and start from an empty vector.
 */
#include "dunmarrow_std_core/data/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Plain RFC 4648 encoder, only to make round-trip data for the decoder.
std::string encode(const std::vector<uint8_t>& data, bool pad)
{
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes from the top. "foo" is 0x666F6F,
        // which gives 25, 38, 61, 47 and so "Zm9v".
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int k = 3; k >= 0; --k)
            out += alphabet[(v >> (6 * k)) & 63];
    }
    // One byte left over needs two characters and two bytes need three; the unused low bits are
    // zero.
    const size_t left = data.size() - i;
    if (left > 0) {
        unsigned v = data[i] << 16;
        if (left == 2)
            v |= data[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (left == 2)
            out += alphabet[(v >> 6) & 63];
        if (pad)
            out += left == 1 ? "==" : "=";
    }
    return out;
}

}  // namespace

TEST(Base64Test, Rfc4648Vectors)
{
    struct Case {
        const char *text, *decoded;
    };
    // The last four rows repeat earlier ones without padding, which is optional for the decoder.
    const Case cases[] = {
        {"", ""},           {"Zg==", "f"},       {"Zm8=", "fo"},        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
        {"Zg", "f"},        {"Zm8", "fo"},       {"Zm9vYg", "foob"},    {"Zm9vYmE", "fooba"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(base64Decode(c.text, out)) << c.text;
        EXPECT_EQ(out, bytes(c.decoded)) << c.text;
    }
}

TEST(Base64Test, FullAlphabetAndAllByteValues)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(base64Decode("+/+/", out));
    // The indexes 62, 63, 62, 63 join to the bits 11111011 11111111 10111111.
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFB, 0xFF, 0xBF}));

    // These lengths cover all three remainders modulo 3, and at 256 every byte value occurs once.
    for (size_t n = 250; n <= 256; ++n) {
        std::vector<uint8_t> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = uint8_t(255 - i);
        for (bool pad : {true, false}) {
            std::vector<uint8_t> decoded;
            EXPECT_TRUE(base64Decode(encode(data, pad), decoded));
            EXPECT_EQ(decoded, data) << n << (pad ? " padded" : " unpadded");
        }
    }
}

TEST(Base64Test, InvalidCharacterStopsAndFails)
{
    struct Case {
        const char *text, *decoded;
    };
    // Whitespace is not skipped, and "-" and "_" of the URL-safe alphabet are refused. Complete
    // bytes before the bad character are kept: "Zm" holds 12 bits, so "Zm*9v" still yields "f".
    const Case cases[] = {
        {"Zm9v\nYmFy", "foo"}, {"Zm9vYmFy\n", "foobar"}, {"Zm9v YmFy", "foo"},
        {"Zm*9v", "f"},        {"*Zm9v", ""},            {"Zm9v-_", "foo"},
        {"Zm9\xC3\xA9", "fo"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(base64Decode(c.text, out)) << c.text;
        EXPECT_EQ(out, bytes(c.decoded)) << c.text;
    }
}

TEST(Base64Test, LeftoversAndPaddingEnd)
{
    std::vector<uint8_t> out;
    // The fifth character carries 6 bits, too few for a byte, yet the answer is true.
    EXPECT_TRUE(base64Decode("Zm9vY", out));  // a single leftover character gives no byte
    EXPECT_EQ(out, bytes("foo"));

    out.clear();
    EXPECT_TRUE(base64Decode("Zg==Zm9v", out));  // text after "=" is ignored
    EXPECT_EQ(out, bytes("f"));

    out.clear();
    // Padding at the very start ends the text at once, which counts as valid and empty.
    EXPECT_TRUE(base64Decode("=Zm9v", out));
    EXPECT_TRUE(out.empty());

    out.clear();
    EXPECT_TRUE(base64Decode("Zg=*", out));  // nothing is read after the padding
    EXPECT_EQ(out, bytes("f"));
}

TEST(Base64Test, AppendsToExistingBytes)
{
    std::vector<uint8_t> out = {1, 2};
    EXPECT_TRUE(base64Decode("Zm9v", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 'f', 'o', 'o'}));
}
