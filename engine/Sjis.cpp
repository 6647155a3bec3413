// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/Sjis.h"

namespace sorelume {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // A character that is no hex digit counts 0, so "G1" reads as 0x01.
    return 0;
}

int hexTextValue(const char* s, int maxChars)
{
    int value = 0;
    // Stops at maxChars or the terminator: "1A3" with maxChars 2 gives 0x1A.
    for (int i = 0; i < maxChars && s[i] != 0; ++i)
        value = value * 16 + hexDigitValue(s[i]);
    return value;
}

} // namespace sorelume
