// SPDX-License-Identifier: LGPL-2.1-or-later
// The items of the four selectors: one line per item, the index of an item
// being the value stored for it (the model index for the model selector).
#pragma once

#include <span>

namespace sorelume {

struct SelectorItem {
    const char* text;    // shown in the selector and stored in the settings
    const char* spoken;  // said when the item is chosen
};

inline constexpr SelectorItem kModelItems[] = {
    {"使用せず", "ピンディス使用せず"},
    {"Braille Note BN40A", "ブレイルノートBN40A"},
    {"Braille Note BN46C", "ブレイルノートBN46C"},
    {"Braille Memo BM16", "ブレイルメモBM16"},
    // Any display that BRLTTY drives, reached through BrlAPI.
    {"BRLTTY", "BRLTTYの点字ディスプレイ"},
};

inline constexpr SelectorItem kSpeedItems[] = {
    {"4800", "4800"},
    {"9600", "9600"},
    {"19200", "19200"},
    {"38400", "38400"},
};

inline constexpr SelectorItem kPortItems[] = {
    {"COM1", "COM1"},
    {"COM2", "COM2"},
    {"COM3", "COM3"},
    {"COM4", "COM4"},
    {"COM5", "COM5"},
    {"COM6", "COM6"},
};

// The Braille system; the index is whether the setting is kana Braille.
inline constexpr SelectorItem kSystemItems[] = {
    {"漢点字", "漢点字"},
    {"カナ点字", "カナ点字"},
};

using SelectorItems = std::span<const SelectorItem>;

} // namespace sorelume
