// SPDX-License-Identifier: LGPL-2.1-or-later
// Japanese text read as text: UTF-8 to the Shift-JIS the engine reads, with
// printable ASCII in its full-width forms.
#pragma once

#include "text/Utf8.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

class Codec;

// A document is text, not keys typed into the input box: its printable
// ASCII characters are read in their full-width forms (the pairing the
// engine itself uses), so that digits and the letters A..F are not taken
// for cells typed in hexadecimal, and "@", "*B" and the backslash are not
// commands. A carriage return or zero byte inside a line, which would end
// the input box's text there, counts as a blank.
class DocumentText {
public:
    // Takes the full-width forms and the code page 932 form of every
    // character from the codec, so the text is exactly what the codec gives.
    explicit DocumentText(Codec& codec);

    // The Shift-JIS text of a line in this reading (out), and, when starts
    // is given, the byte offsets at which its characters start, with its
    // length as a final entry.
    void prepare(std::string_view sjis, std::string& out, std::vector<int>* starts = nullptr) const;
    // The same straight from UTF-8, by table; false (and out unusable) when
    // the line holds anything but characters of code page 932 in valid
    // UTF-8, which the codec then converts and reports.
    bool prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>* starts = nullptr) const;

private:
    // The one or two bytes a character becomes; a second byte of zero for
    // one byte, a first byte of zero for none.
    struct Bytes {
        char bytes[2];
    };

    void appendSingle(char b, std::string& out, std::size_t& to) const;
    template <bool kStarts>
    bool prepareUtf8With(std::string_view utf8, std::string& out, std::vector<int>* starts) const;

    char wide_[0x7F - 0x21][2];
    // By code point below U+10000, in pages of 256: the page of each block
    // of 256 code points, pages_ holding the pages one after the other. The
    // blocks without a character of the code page share the empty page 0,
    // so the table takes some 50 KB rather than 128 KB.
    std::vector<std::uint16_t> pageOf_;
    std::vector<Bytes> pages_;
};

} // namespace sorelume
