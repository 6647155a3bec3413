// SPDX-License-Identifier: LGPL-2.1-or-later
// What the window says and shows for a display reached through BRLTTY.
#pragma once

namespace sorelume::spoken {

// Spoken and shown once when model 4 is chosen and BRLTTY cannot be reached.
inline constexpr char kBrlttyNotRunning[] = "BRLTTYにつながりません。BRLTTYが動いているか確かめてください";
inline constexpr char kBrlttyNotAllowed[] = "BRLTTYを使う権限がありません。brlapiグループに入ってください";
inline constexpr char kBrlttyNoDisplay[] = "点字ディスプレイがBRLTTYにつながっていません";
// Followed by BrlAPI's own reason (ASCII).
inline constexpr char kBrlttyFailed[] = "BRLTTYにつながりません: ";

} // namespace sorelume::spoken
