// SPDX-License-Identifier: LGPL-2.1-or-later
// The one way the engine and the link report a problem to the user: a
// modal box with a text, a caption and an OK button. The window shows a real
// box, the command line writes "CAPTION: TEXT" to stderr, tests record.
#pragma once

namespace sorelume {

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Both texts are zero-terminated Shift-JIS. Returns when the user has
    // acknowledged the message.
    virtual void show(const char* text, const char* caption) = 0;
};

// Texts of the messages, Shift-JIS.
namespace text {
inline constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b"; // エラー
inline constexpr char kConversionErrorCaption[] =
    "\x8a\x4f\x8e\x9a\x95\xcf\x8a\xb7\x83\x47\x83\x89\x81\x5b"; // 外字変換エラー
inline constexpr char kKigou1Missing[] =
    "\x8e\xab\x8f\x91\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"; // 辞書ファイルがありません
inline constexpr char kKigou1Damaged[] =
    "\x8e\xab\x8f\x91\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"; // 辞書ファイルが壊れています
inline constexpr char kKigou2Missing[] = "KIGOU2.DIC open error ";
inline constexpr char kKanjiTableMissing[] = "kanjcodg.tbl open error ";
} // namespace text

} // namespace sorelume
