/*
 * Turns base64 text into bytes in one pass: characters become 6-bit values, gather in fours, and
 * each full group is packed into three bytes at the end of the caller's vector.
 */
#include "dunmarrow_std_core/data/Base64.h"

namespace {

int alphabetValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void appendGroup(const int v[4], int byteCount, std::vector<uint8_t>& out)
{
    // The values 19, 22, 5, 46 ("TWFu") give 19 << 2 | 22 >> 4 = 77, then 97 and 110.
    const uint8_t bytes[3] = {
        uint8_t(((v[0] << 2) | (v[1] >> 4)) & 0xFF),
        uint8_t((((v[1] & 0x0F) << 4) | (v[2] >> 2)) & 0xFF),
        uint8_t((((v[2] & 0x03) << 6) | v[3]) & 0xFF),
    };
    out.insert(out.end(), bytes, bytes + byteCount);
}

}  // namespace

bool base64Decode(const std::string& text, std::vector<uint8_t>& out)
{
    out.reserve(out.size() + text.size() / 4 * 3 + 3);
    int group[4] = {0, 0, 0, 0};
    int filled = 0;
    bool ok = true;
    for (const char ch : text) {
        if (ch == '=')
            break;
        const int value = alphabetValue(static_cast<unsigned char>(ch));
        if (value < 0) {
            ok = false;
            break;
        }
        group[filled++] = value;
        if (filled == 4) {
            appendGroup(group, 3, out);
            filled = 0;
        }
    }
    // Two leftover values yield one byte and three yield two; a lone value holds only 6 bits and
    // yields none.
    if (filled > 0) {
        for (int i = filled; i < 4; ++i)
            group[i] = 0;
        appendGroup(group, filled - 1, out);
    }
    return ok;
}
