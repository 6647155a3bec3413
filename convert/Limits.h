// SPDX-License-Identifier: LGPL-2.1-or-later
// Every limit of a conversion, in one place. The engine enforces the input
// box's two; the doors (window, sorelume-cli, the C interface) read them
// from here.
#pragma once

#include "engine/Translator.h"

#include <cstddef>

namespace sorelume::limits {

// The input box holds 120 characters; its translation stops once it holds
// more than 255 cells (the rest of the text is not translated, and the
// stop is reported).
inline constexpr int kInputBoxCharacters = Translator::kInputBoxCharacters;
inline constexpr int kInputBoxCells = Translator::kInputBoxCells;

// The most bytes of a line that a conversion in the input box can use: 120
// characters of at most four bytes, or of up to three bytes that are not
// UTF-8, after a byte order mark. The rest of a longer line is never read
// into memory.
inline constexpr std::size_t kInputBoxBytes = 4 * static_cast<std::size_t>(kInputBoxCharacters) + 3;

// A Braille page line (32 cells by 22 lines is the Japanese Braille page):
// the document mode's width.
inline constexpr int kDocumentWidth = 32;
// The widest line: wider than any Braille display or page.
inline constexpr int kMaxWidth = 10000;

// A document line longer than this is converted in pieces of this size
// (cut between characters), the state carried from piece to piece, so
// that memory stays bounded by this, not by the line. Each piece starts a
// new Braille line. Longer than any paragraph of real text.
inline constexpr std::size_t kDocumentPieceBytes = std::size_t{256} << 10;

// Threads for a document: at most this many by default (one per processor
// up to it), and at most kMaxJobs when asked for; each has a small stack.
inline constexpr int kDefaultMaxJobs = 8;
inline constexpr int kMaxJobs = 64;
inline constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;

// The largest user dictionary read: far more than any word list a
// transcriber keeps.
inline constexpr std::size_t kUserDictionaryBytes = std::size_t{64} << 20;

} // namespace sorelume::limits
