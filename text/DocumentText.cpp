// SPDX-License-Identifier: LGPL-2.1-or-later
#include "text/DocumentText.h"

#include "engine/Sjis.h"
#include "text/Codec.h"
#include "text/Utf8.h"

#include <cstring>

namespace sorelume {

namespace {

// The full-width form of a printable ASCII character under the code page 932
// pairing: the fullwidth block, but for the quotes, the backslash and the
// tilde, which code page 932 pairs with other characters.
char32_t fullWidthAscii(char c)
{
    switch (c) {
    case '"': return U'\u201D';  // ”
    case '\'': return U'\u2019'; // ’
    case '\\': return U'\uFFE5'; // ￥
    case '~': return U'\uFFE3';  // ￣
    default: return static_cast<char32_t>(0xFF00 + (c - 0x20));
    }
}

} // namespace

void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Converting the code page one character at a time costs an iconv call per
// code, thousands at start-up; so whole runs of characters go through the
// codec at once, one per line of the text converted. Only code 0x0A, the
// separator itself, goes alone.
constexpr char kSeparator = '\n';

// The pieces of text between separators; false when there are not count of
// them, that is when a sequence the codec could not convert swallowed a
// separator with it.
bool splitInto(std::string_view text, std::size_t count, std::vector<std::string_view>& pieces)
{
    // The pieces are a character or two: a plain scan beats a search.
    pieces.clear();
    pieces.reserve(count);
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kSeparator) {
            pieces.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    pieces.push_back(text.substr(from));
    return pieces.size() == count;
}

// The Shift-JIS bytes of a code of one or two bytes.
std::string_view codeBytes(std::uint16_t code, char (&bytes)[2])
{
    bytes[0] = static_cast<char>(code > 0xFF ? code >> 8 : code);
    bytes[1] = static_cast<char>(code & 0xFF);
    return {bytes, code > 0xFF ? 2u : 1u};
}

} // namespace

DocumentText::DocumentText(Codec& codec) : pageOf_(0x100, 0), pages_(0x100, Bytes{})
{
    std::string utf8;
    std::vector<std::string_view> pieces;
    std::vector<char32_t> unconvertible;
    for (char c = 0x21; c < 0x7F; ++c) {
        appendUtf8(fullWidthAscii(c), utf8);
        utf8 += kSeparator;
    }
    utf8.pop_back();
    std::string wide = codec.toSjis(utf8);
    const bool wideTogether = splitInto(wide, 0x7F - 0x21, pieces);
    for (char c = 0x21; c < 0x7F; ++c) {
        std::string alone;
        if (!wideTogether) {
            utf8.clear();
            appendUtf8(fullWidthAscii(c), utf8);
            alone = codec.toSjis(utf8);
        }
        const std::string_view sjis = wideTogether ? pieces[static_cast<std::size_t>(c - 0x21)] : alone;
        wide_[c - 0x21][0] = sjis.size() == 2 ? sjis[0] : kSubstituteSjis[0];
        wide_[c - 0x21][1] = sjis.size() == 2 ? sjis[1] : kSubstituteSjis[1];
    }

    // Every code of code page 932 back to Unicode, and a code point kept
    // only when the codec converts it forward to that same code. The codes
    // go in runs, the single bytes and then one run per lead byte, each run
    // small enough for one block of the codec's output; a run whose pieces
    // do not line up goes again code by code. The first code that passes
    // keeps a code point, in the order of the codes.
    std::vector<std::uint16_t> sjisOf(0x10000, 0);
    std::vector<std::uint16_t> run;
    std::vector<std::string> back;
    std::vector<std::size_t> candidates;
    std::vector<char32_t> codePoints;
    std::string sjis;
    std::string forward;
    char bytes[2];
    const auto isSeparator = [](std::uint16_t code) { return code == static_cast<std::uint16_t>(kSeparator); };
    const auto convertRun = [&] {
        sjis.clear();
        for (std::uint16_t code : run) {
            if (!isSeparator(code))
                sjis += codeBytes(code, bytes);
            sjis += kSeparator;
        }
        sjis.pop_back();
        codec.toUtf8(sjis, utf8);
        const bool runTogether = splitInto(utf8, run.size(), pieces);
        back.resize(run.size());
        candidates.clear();
        codePoints.clear();
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (runTogether && !isSeparator(run[i]))
                back[i] = pieces[i];
            else
                codec.toUtf8(codeBytes(run[i], bytes), back[i]);
            char32_t codePoint = 0;
            if (!back[i].empty() && decodeUtf8(back[i], 0, codePoint) > 0 && codePoint < 0x10000 && codePoint != 0xFFFD) {
                candidates.push_back(i);
                codePoints.push_back(codePoint);
            }
        }
        if (candidates.empty())
            return;
        utf8.clear();
        for (std::size_t i : candidates) {
            if (!isSeparator(run[i]))
                utf8 += back[i];
            utf8 += kSeparator;
        }
        utf8.pop_back();
        codec.toSjis(utf8, sjis);
        const bool forwardTogether = splitInto(sjis, candidates.size(), pieces);
        for (std::size_t n = 0; n < candidates.size(); ++n) {
            const std::size_t i = candidates[n];
            if (sjisOf[codePoints[n]] != 0)
                continue;
            const std::string_view code = codeBytes(run[i], bytes);
            // In a run, a character the codec cannot hold shows only as the
            // substitute, which is also a code of its own; that code and the
            // separator go alone.
            bool converts = false;
            if (forwardTogether && code != kSubstituteSjis && !isSeparator(run[i])) {
                converts = pieces[n] == code;
            } else {
                unconvertible.clear();
                codec.toSjis(back[i], forward, &unconvertible);
                converts = unconvertible.empty() && forward == code;
            }
            if (converts)
                sjisOf[codePoints[n]] = run[i];
        }
    };
    for (unsigned b = 0x01; b <= 0xDF; ++b)
        if (!isLeadByte(static_cast<std::uint8_t>(b)))
            run.push_back(static_cast<std::uint16_t>(b));
    convertRun();
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<std::uint8_t>(lead)))
            continue;
        run.clear();
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                run.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
        convertRun();
    }

    // The converters of code page 932 take a few code points one way only:
    // they convert forward, but the code comes back as another character
    // (¢ as ￠, 〜 as ～). Those that texts hold are tried forward as well,
    // so that a line with them needs no second conversion by the codec.
    constexpr char32_t kOneWay[] = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014, 0x2016, 0x203E, 0x2212, 0x301C};
    for (char32_t codePoint : kOneWay) {
        if (sjisOf[codePoint] != 0)
            continue;
        utf8.clear();
        appendUtf8(codePoint, utf8);
        unconvertible.clear();
        codec.toSjis(utf8, forward, &unconvertible);
        if (!unconvertible.empty() || forward.empty() || forward.size() > 2)
            continue;
        const auto first = static_cast<std::uint8_t>(forward[0]);
        if ((forward.size() == 2) != isLeadByte(first))
            continue; // no character of the code page
        sjisOf[codePoint] = static_cast<std::uint16_t>(
            forward.size() == 2 ? first << 8 | static_cast<std::uint8_t>(forward[1]) : first);
    }

    // What each code point becomes in a document, as bytes to copy.
    std::string out(2, '\0');
    for (std::size_t codePoint = 0; codePoint < 0x10000; ++codePoint) {
        const std::uint16_t code = sjisOf[codePoint];
        if (code == 0 && codePoint != 0)
            continue;
        std::size_t to = 0;
        if (code > 0xFF) {
            out[to++] = static_cast<char>(code >> 8);
            out[to++] = static_cast<char>(code & 0xFF);
        } else {
            appendSingle(static_cast<char>(code), out, to);
        }
        std::uint16_t& page = pageOf_[codePoint >> 8];
        if (page == 0) {
            page = static_cast<std::uint16_t>(pages_.size() >> 8);
            pages_.resize(pages_.size() + 0x100, Bytes{});
        }
        pages_[std::size_t{page} << 8 | (codePoint & 0xFF)] = Bytes{{out[0], to == 2 ? out[1] : '\0'}};
    }
}

void DocumentText::appendSingle(char b, std::string& out, std::size_t& to) const
{
    if (b > ' ' && b < 0x7F) {
        out[to++] = wide_[b - 0x21][0];
        out[to++] = wide_[b - 0x21][1];
    } else {
        out[to++] = b == '\r' || b == 0 ? ' ' : b;
    }
}

void DocumentText::prepare(std::string_view sjis, std::string& out, std::vector<int>* starts) const
{
    out.resize(2 * sjis.size());
    if (starts)
        starts->resize(sjis.size() + 1);
    const std::size_t length = sjis.size();
    std::size_t to = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < length;) {
        if (starts)
            (*starts)[count++] = static_cast<int>(to);
        const char b = sjis[i];
        if (isLeadByte(static_cast<std::uint8_t>(b)) && i + 1 < length) {
            out[to++] = b;
            out[to++] = sjis[i + 1];
            i += 2;
        } else {
            appendSingle(b, out, to);
            ++i;
        }
    }
    if (starts) {
        (*starts)[count++] = static_cast<int>(to);
        starts->resize(count);
    }
    out.resize(to);
}

// One pass over the line with nothing but a table look-up and a two-byte
// store per character: a document runs millions of characters through here.
// The store always writes two bytes and moves on by the character's length;
// a one-byte character's second byte is overwritten by the next one, and
// there is room for it, as no character takes more bytes than it had.
template <bool kStarts>
bool DocumentText::prepareUtf8With(std::string_view utf8, std::string& out, std::vector<int>* starts) const
{
    const std::size_t size = utf8.size();
    out.resize(2 * size);
    int* start = nullptr;
    if constexpr (kStarts) {
        starts->resize(size + 1);
        start = starts->data();
    }
    char* const begin = out.data();
    char* to = begin;
    const auto* const first = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = first + size;
    const std::uint16_t* const pageOf = pageOf_.data();
    const Bytes* const pages = pages_.data();
    const auto put = [&](char32_t codePoint) {
        const Bytes b = pages[std::size_t{pageOf[codePoint >> 8]} << 8 | (codePoint & 0xFF)];
        if (b.bytes[0] == 0)
            return false;
        if constexpr (kStarts)
            *start++ = static_cast<int>(to - begin);
        std::memcpy(to, b.bytes, 2);
        to += b.bytes[1] == 0 ? 1 : 2;
        return true;
    };
    const unsigned char* from = first;
    const unsigned char* const fourLeft = size >= 4 ? end - 3 : first;
    // While four bytes are left, they are read as one number (one load): a
    // single test then finds a well-formed three-byte character, most of
    // Japanese text, and shifts give its code point. An overlong form is
    // refused here; a surrogate has no entry in the table.
    while (from < fourLeft) {
        const std::uint32_t word = std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 |
                                   std::uint32_t{from[2]} << 16 | std::uint32_t{from[3]} << 24;
        char32_t codePoint = 0;
        if ((word & 0x80) == 0) {
            codePoint = word & 0x7F;
            ++from;
        } else if ((word & 0xC0C0F0) == 0x8080E0) {
            codePoint = (word & 0x0F) << 12 | (word >> 2 & 0xFC0) | (word >> 16 & 0x3F);
            if (codePoint < 0x800)
                return false;
            from += 3;
        } else {
            const int length = decodeUtf8(utf8, static_cast<std::size_t>(from - first), codePoint);
            if (length <= 0 || codePoint >= 0x10000)
                return false;
            from += length;
        }
        if (!put(codePoint))
            return false;
    }
    while (from < end) {
        char32_t codePoint = 0;
        const int length = decodeUtf8(utf8, static_cast<std::size_t>(from - first), codePoint);
        if (length <= 0 || codePoint >= 0x10000 || !put(codePoint))
            return false;
        from += length;
    }
    const auto length = static_cast<std::size_t>(to - begin);
    if constexpr (kStarts) {
        *start++ = static_cast<int>(length);
        starts->resize(static_cast<std::size_t>(start - starts->data()));
    }
    out.resize(length);
    return true;
}

bool DocumentText::prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>* starts) const
{
    return starts ? prepareUtf8With<true>(utf8, out, starts) : prepareUtf8With<false>(utf8, out, nullptr);
}

} // namespace sorelume
