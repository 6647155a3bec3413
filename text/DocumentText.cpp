// SPDX-License-Identifier: LGPL-2.1-or-later
#include "text/DocumentText.h"

#include "engine/Sjis.h"
#include "text/Codec.h"

namespace sorelume {

namespace {

// Decodes one character of valid UTF-8 (no overlong forms, no surrogates);
// returns its length, or 0 when the bytes are not valid UTF-8.
int decodeUtf8Character(std::string_view utf8, std::size_t at, char32_t& codePoint)
{
    const std::size_t left = utf8.size() - at;
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(utf8[at + k]); };
    const auto continuation = [&](std::size_t k) { return k < left && (byte(k) & 0xC0) == 0x80; };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(1)) {
        codePoint = static_cast<char32_t>((b0 & 0x1F) << 6 | (byte(1) & 0x3F));
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(1) && continuation(2)) {
        codePoint = static_cast<char32_t>((b0 & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
        if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;
        return 3;
    }
    return 0; // four-byte characters are beyond code page 932 anyway
}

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

DocumentText::DocumentText(Codec& codec) : sjisOf_(0x10000, 0)
{
    std::string utf8;
    for (char c = 0x21; c < 0x7F; ++c) {
        utf8.clear();
        appendUtf8(fullWidthAscii(c), utf8);
        const std::string sjis = codec.toSjis(utf8);
        wide_[c - 0x21][0] = sjis.size() == 2 ? sjis[0] : kSubstituteSjis[0];
        wide_[c - 0x21][1] = sjis.size() == 2 ? sjis[1] : kSubstituteSjis[1];
    }
    // Every character of code page 932 back to Unicode, and a code point
    // kept only when the codec converts it forward to that same character.
    std::string sjis;
    std::string forward;
    std::vector<char32_t> unconvertible;
    auto tryCode = [&](std::uint16_t code) {
        sjis.clear();
        if (code > 0xFF)
            sjis += static_cast<char>(code >> 8);
        sjis += static_cast<char>(code & 0xFF);
        codec.toUtf8(sjis, utf8);
        char32_t codePoint = 0;
        if (!decodeUtf8Character(utf8, 0, codePoint) || codePoint >= 0x10000 || codePoint == 0xFFFD ||
            sjisOf_[codePoint] != 0)
            return;
        unconvertible.clear();
        codec.toSjis(utf8, forward, &unconvertible);
        if (unconvertible.empty() && forward == sjis)
            sjisOf_[codePoint] = code;
    };
    for (unsigned b = 0x01; b <= 0xDF; ++b)
        if (!isLeadByte(static_cast<std::uint8_t>(b)))
            tryCode(static_cast<std::uint16_t>(b));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<std::uint8_t>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                tryCode(static_cast<std::uint16_t>(lead << 8 | trail));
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

bool DocumentText::prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>* starts) const
{
    out.resize(2 * utf8.size());
    if (starts)
        starts->resize(utf8.size() + 1);
    std::size_t to = 0;
    std::size_t count = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t i = 0; i < size;) {
        char32_t codePoint = 0;
        const unsigned b0 = bytes[i];
        if (b0 < 0x80) {
            codePoint = b0;
            ++i;
        } else if ((b0 & 0xF0) == 0xE0 && i + 2 < size && (bytes[i + 1] & 0xC0) == 0x80 &&
                   (bytes[i + 2] & 0xC0) == 0x80) {
            // Three bytes, most of Japanese text: decoded here at once.
            codePoint = static_cast<char32_t>((b0 & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
            if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
                return false;
            i += 3;
        } else {
            const int length = decodeUtf8Character(utf8, i, codePoint);
            if (length == 0 || codePoint >= 0x10000)
                return false;
            i += static_cast<std::size_t>(length);
        }
        const std::uint16_t code = codePoint == 0 ? 0 : sjisOf_[codePoint];
        if (code == 0 && codePoint != 0)
            return false;
        if (starts)
            (*starts)[count++] = static_cast<int>(to);
        if (code > 0xFF) {
            out[to++] = static_cast<char>(code >> 8);
            out[to++] = static_cast<char>(code & 0xFF);
        } else {
            appendSingle(static_cast<char>(code), out, to);
        }
    }
    if (starts) {
        (*starts)[count++] = static_cast<int>(to);
        starts->resize(count);
    }
    out.resize(to);
    return true;
}

} // namespace sorelume
