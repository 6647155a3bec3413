// SPDX-License-Identifier: LGPL-2.1-or-later
// Every text the window says, and the window's own notes that are said
// too, in UTF-8; the window converts each text to the Shift-JIS that the
// speech plug-in takes. Selector items are in Selectors.h.
#pragma once

namespace sorelume::spoken {

// Said when a control receives the focus.
inline constexpr char kInputPrompt[] = "テキスト文字を入力してください";
inline constexpr char kExitButton[] = "終了ボタン";
inline constexpr char kClearButton[] = "クリアボタン";
inline constexpr char kModelPrompt[] = "ピンディスの機種を選択してください";
inline constexpr char kSpeedPrompt[] = "通信速度を選択してください";
inline constexpr char kPortPrompt[] = "ポートを選択してください";
inline constexpr char kSystemPrompt[] = "点字の種類を選択してください";
// Said before a selector's prompt: its name (%1) and its value (%2).
inline constexpr char kSelectorValue[] = "%1、%2";
inline constexpr char kModelName[] = "ピンディス機種";
inline constexpr char kSpeedName[] = "通信速度";
inline constexpr char kPortName[] = "ポート";
inline constexpr char kSystemName[] = "点字の種類";
inline constexpr char kBrailleTextPrompt[] = "点字のテキストです。上下の矢印で行を読みます";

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

// After a conversion: how many Braille lines it gave (%1).
inline constexpr char kLineCount[] = "点字%1行";
// A line key: the line now current (%1) of how many (%2).
inline constexpr char kLinePosition[] = "%2行中%1行目";
// The Braille put on the clipboard as Unicode Braille.
inline constexpr char kCopiedUnicode[] = "点字をUnicode点字でクリップボードに入れました";
inline constexpr char kNothingToCopy[] = "コピーする点字がありません";

// The translation stopped at its cell limit (%1): the rest of the text, and
// the unfinished last piece, have no Braille.
inline constexpr char kCellLimitNotice[] = "点字が%1マスを超えたため、変換を途中で止めました";
// Kana Braille was chosen but cannot be used (%1: why, naming the Debian
// package to install): the window goes on in Kantenji.
inline constexpr char kKanaUnavailableNotice[] = "カナ点字を使えないため、漢点字で変換します（%1）";
// Lines of the user dictionary that were not used: how many (%1), the first
// of them ("FILE:LINE: reason", %2).
inline constexpr char kUserDictionaryNotice[] = "ユーザー辞書の%1行を使えませんでした（%2）";
// Characters the kana system could not write: how many (%1), which (%2).
inline constexpr char kNoKanaBrailleNotice[] = "カナ点字にできない%1文字（%2）を〓で書きました";

// The settings could not be written to the file (%1): the choice holds
// until the program ends.
inline constexpr char kSaveFailedNotice[] = "設定を保存できません（%1）。選んだ値はこの実行の間だけ使われます";

// Captions and notes of the window.
inline constexpr char kBrailleTextCaption[] = "点字（Unicode点字）";
inline constexpr char kAllLinesNote[] = "  （変換後の点字は全行を表示）";

} // namespace sorelume::spoken
