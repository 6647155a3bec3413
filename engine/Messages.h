// SPDX-License-Identifier: LGPL-2.1-or-later
// The texts the engine reports, UTF-8. Whoever shows them converts them to
// what its output needs (the window's box and speech, a terminal).
#pragma once

namespace sorelume {

namespace message {
inline constexpr char kErrorCaption[] = "エラー";
inline constexpr char kConversionErrorCaption[] = "外字変換エラー";
inline constexpr char kKigou1Missing[] = "辞書ファイルがありません";
inline constexpr char kDictionaryDamaged[] = "辞書ファイルが壊れています";
inline constexpr char kKigou2Missing[] = "KIGOU2.DIC open error ";
inline constexpr char kKanjiTableMissing[] = "kanjcodg.tbl open error ";
} // namespace message

} // namespace sorelume
