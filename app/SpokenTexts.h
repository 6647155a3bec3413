// SPDX-License-Identifier: LGPL-2.1-or-later
// What the window says, in UTF-8; the window converts each text to the
// Shift-JIS that the speech plug-in takes.
#pragma once

namespace sorelume::spoken {

// Said when a control receives the focus.
inline constexpr char kInputPrompt[] = "テキスト文字を入力してください";
inline constexpr char kExitButton[] = "終了ボタン";
inline constexpr char kClearButton[] = "クリアボタン";
inline constexpr char kModelPrompt[] = "ピンディスの機種を選択してください";
inline constexpr char kSpeedPrompt[] = "通信速度を選択してください";
inline constexpr char kPortPrompt[] = "ポートを選択してください";

// Said by the key commands.
inline constexpr char kEnd[] = "終了";
inline constexpr char kClear[] = "クリア";
// The key help of F1: seven sentences, nothing between them.
inline constexpr char kKeyHelp[] =
    "キーの説明。入力文字の再読み上げはコントロールK、"
    "ピンディスの機種設定はコントロールT、"
    "入力文字のクリアはコントロールX、"
    "終了はコントロールQです。"
    "テキストボックスに文字をいれて、エンターキーを押すと点字に変換されて、"
    "点字部分が黒丸とハイフンで表した４行のテキスト文字になり、"
    "クリップボードに入ります。";

// Notices of a conversion whose text was changed on the way in: the input
// box's limit (%1), how many characters were cut (%2) and which (%3); how
// many characters became "〓" (%1) and their code points (%2).
inline constexpr char kCutNotice[] = "%1文字を超えた%2文字（%3）を切り捨てました";
inline constexpr char kSubstitutedNotice[] = "シフトJISにない%1文字（%2）を〓に置き換えました";

} // namespace sorelume::spoken
