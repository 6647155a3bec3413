// SPDX-License-Identifier: LGPL-2.1-or-later
// Which converter takes a character, by its code: a table worked out at
// compile time. The driver routes ordinary characters itself and
// Dispatch.cpp the rest, so both see the table inline.
#pragma once

#include "engine/Engine.h"

#include <cstdint>

namespace sorelume {

namespace routes {

inline constexpr std::uint16_t kKanjiZero = 0x815A; // 〇
inline constexpr std::uint16_t kFullWidthV = 0x8275; // Ｖ

// Where a character goes, by its code.
enum class Route : std::uint8_t {
    Symbol,        // punctuation, signs, rows 1 and 2, single bytes
    Kanji,         // the kanji levels, the extended codes and "〇"
    Kana,          // hiragana and katakana
    DigitOrLatin,  // full-width digits and Latin letters ("Ｖ" may join a small kana)
    Alphanumeric,  // Greek letters
    NoCell,        // other rows of symbols: a cell without dots
    UserDefined,   // the user-defined area
    Unconvertible, // codes beyond every table
};

// The route of a character given as a slot: by its lead byte where that
// decides, else by its linear JIS index.
constexpr Route routeOf(const char* s)
{
    const std::uint8_t b0 = byteAt(s, 0);
    const std::uint8_t b1 = s[0] ? byteAt(s, 1) : 0;
    const bool twoByte = isLeadByte(b0) && b1 != 0;
    if (twoByte && b0 >= 0xFA)
        return Route::Unconvertible;
    if (twoByte && b0 >= 0xF4 && b1 <= 0x80)
        return Route::UserDefined;
    if (twoByte && b0 == 0x87)
        return Route::Symbol;
    if (twoByte && b0 >= 0x88)
        return Route::Kanji;
    const unsigned index = jisIndex(s);
    if (index >= 538 && index <= 717)
        return Route::Kana;
    if (index >= 718 && index <= 781)
        return Route::Alphanumeric;
    if (index >= 782)
        return Route::NoCell;
    if (index >= 459 && index <= 537)
        return Route::DigitOrLatin;
    if (isChar(s, kKanjiZero))
        return Route::Kanji;
    return Route::Symbol;
}

// The route of every 16-bit character code (charCode), worked out once at
// compile time: every character is routed, so this is a single load.
struct RouteTable {
    Route of[0x10000];
};

constexpr RouteTable makeRouteTable()
{
    RouteTable table{};
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        // A code whose second byte is zero is a single byte.
        const char slot[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
        table.of[code] = routeOf(slot);
    }
    return table;
}

inline constexpr RouteTable kRoutes = makeRouteTable();

} // namespace routes

// Hands the current character to its converter; false for a character of a
// symbol row without cells, which leaves the window as it is.
inline bool Engine::route(const Slot& current, Slot& next, const Slot& nextButOne)
{
    using routes::Route;
    switch (routes::kRoutes.of[charCode(current)]) {
    case Route::Unconvertible:
        convertUnconvertible(current);
        break;
    case Route::UserDefined:
        convertUserDefined(current);
        break;
    case Route::Symbol:
        convertSymbol(current, next, nextButOne);
        break;
    case Route::Kanji:
        convertKanji(current, next, nextButOne);
        break;
    case Route::Kana:
        convertKana(current, next, nextButOne);
        break;
    case Route::Alphanumeric:
        convertAlphanumeric(current, next);
        break;
    case Route::NoCell:
        appendWithoutDots(current);
        return false;
    case Route::DigitOrLatin:
        if (isChar(current, routes::kFullWidthV))
            convertFullWidthV(current, next, nextButOne);
        else
            convertAlphanumeric(current, next);
        break;
    }
    return true;
}

} // namespace sorelume
