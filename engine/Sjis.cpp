#include "engine/Sjis.h"

namespace sorelume {

std::uint16_t jisCode(const char* s)
{
    unsigned b0 = byteAt(s, 0);
    unsigned b1 = b0 ? byteAt(s, 1) : 0;
    if (!isLeadByte(static_cast<std::uint8_t>(b0)) || b0 >= 0xF0)
        return 0;
    if (b1 < 0x40 || b1 == 0x7F || b1 > 0xFC)
        return 0;
    unsigned row2 = (b0 <= 0x9F ? b0 - 0x81 : b0 - 0xC1) * 2; // pairs of rows, 0-based
    unsigned hi;
    unsigned lo;
    if (b1 >= 0x9F) {
        hi = row2 + 2;
        lo = b1 - 0x9F + 1;
    } else {
        hi = row2 + 1;
        lo = (b1 >= 0x80 ? b1 - 1 : b1) - 0x40 + 1;
    }
    return static_cast<std::uint16_t>(((hi + 0x20) << 8) | (lo + 0x20));
}

unsigned jisIndex(const char* s)
{
    unsigned b0 = byteAt(s, 0);
    if (b0 < 0x80 || (b0 >= 0xA1 && b0 <= 0xDF))
        return b0;
    std::uint16_t jis = jisCode(s);
    if (jis < 0x2121)
        return 0;
    unsigned row = (jis >> 8) - 0x20;
    unsigned col = (jis & 0xFF) - 0x20;
    return (row - 1) * 94 + (col - 1) + 256;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

int hexTextValue(const char* s, int maxChars)
{
    int value = 0;
    for (int i = 0; i < maxChars && s[i] != 0; ++i)
        value = value * 16 + hexDigitValue(s[i]);
    return value;
}

} // namespace sorelume
