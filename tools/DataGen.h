// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers shared by the build-time generators of the Braille data files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume::datagen {

// Thrown for anything that must stop the build; the generators print it and
// exit with a failure status, leaving no output file behind.
struct GenerationError {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what);

// Code page 932 <-> UTF-8 through iconv. A text that does not convert is an
// error: the data sources must only hold characters the engine can see.
std::string utf8ToCp932(std::string_view utf8);
std::string cp932ToUtf8(std::string_view cp932);

// Shift-JIS bytes of JIS X 0208 row r, column c (both 1..94).
std::string sjisOfJis(int row, int column);

// JIS index of a two-byte Shift-JIS character, (row - 1) x 94 + (column - 1)
// + 256; 0 when the bytes are no two-byte character.
unsigned jisIndexOfSjis(std::string_view sjis);

// One Unicode scalar value from the start of a UTF-8 text; count receives
// the bytes used. Returns -1 for a malformed sequence.
long decodeUtf8(std::string_view text, std::size_t& count);
std::string encodeUtf8(long codePoint);

// Six-dot Braille written as dot numbers, for example "1246", to the dot
// byte (bit 6 dot 1, bit 5 dot 2, bit 4 dot 3, bit 2 dot 4, bit 1 dot 5,
// bit 0 dot 6). "0" is the blank cell. Returns -1 when the text is not
// strictly ascending dot numbers 1..6.
int sixDotByte(std::string_view dots);

std::string hexByte(int value);

// Splits a line into blank-separated fields (ASCII blanks and tabs only, so a
// full-width space stays a field of its own).
std::vector<std::string> splitFields(std::string_view line);

// Reads a whole text file into lines without their line ends.
std::vector<std::string> readLines(const std::string& path);

// Writes bytes to path through a temporary file, so that a failed run never
// leaves a half-written data file that looks up to date.
void writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace sorelume::datagen
