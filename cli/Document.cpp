#include "cli/Document.h"

#include "cli/Output.h"
#include "engine/Engine.h"
#include "layout/Layout.h"
#include "text/Codec.h"

namespace sorelume {

namespace {

// The characters of a text that go into one conversion, as in the input box.
constexpr int kPieceChars = InputBuffer::kMaxChars;

constexpr std::uint16_t kIdeographicSpace = 0x8140; // "　"
constexpr std::uint16_t kComma = 0x8141;            // "、"
constexpr std::uint16_t kFullStop = 0x8142;         // "。"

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

void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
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

std::uint16_t codeAt(std::string_view sjis, const std::vector<int>& starts, int i)
{
    const auto b0 = static_cast<std::uint8_t>(sjis[static_cast<std::size_t>(starts[i])]);
    if (starts[i + 1] - starts[i] < 2)
        return b0;
    return static_cast<std::uint16_t>((b0 << 8) | static_cast<std::uint8_t>(sjis[static_cast<std::size_t>(starts[i] + 1)]));
}

bool isBlank(std::uint16_t code) { return code == ' ' || code == '\t' || code == kIdeographicSpace; }

// A character that is read together with the one before it: small kana
// (but the small tsu, which goes with the one after it),
// the prolonged sound and iteration marks, voiced marks (also half-width).
bool belongsToPrevious(std::uint16_t code)
{
    switch (code) {
    case 0x82A0: case 0x82A2: case 0x82A4: case 0x82A6: case 0x82A8: // ぁぃぅぇぉ
    case 0x82E1: case 0x82E3: case 0x82E5: case 0x82EC:               // ゃゅょゎ
    case 0x8340: case 0x8342: case 0x8344: case 0x8346: case 0x8348: // ァィゥェォ
    case 0x8383: case 0x8385: case 0x8387: case 0x838E:               // ャュョヮ
    case 0x8395: case 0x8396:                                         // ヵヶ
    case 0x815B: case 0x814A: case 0x814B:                            // ー゛゜
    case 0x8152: case 0x8153: case 0x8154: case 0x8155: case 0x8158: // ヽヾゝゞ々
        return true;
    default:
        return (code >= 0xA7 && code <= 0xB0 && code != 0xAF) || code == 0xDE || code == 0xDF; // ｧ..ｮ ｰ ﾞ ﾟ
    }
}

// A small tsu is read with the character after it.
bool belongsToNext(std::uint16_t code) { return code == 0x82C1 || code == 0x8362 || code == 0xAF; }

// The translation stopped at the cell limit before the end of its text: it
// passed the limit and its last cell is not the line end of the text.
bool stoppedEarly(const CellStream& cells)
{
    return cells.count > CellStream::kStopAfter && !cells.isLineEnd(cells.count - 1);
}

} // namespace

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

void DocumentText::prepare(std::string_view sjis, std::string& out, std::vector<int>& starts) const
{
    out.resize(2 * sjis.size());
    starts.resize(sjis.size() + 1);
    const std::size_t length = sjis.size();
    std::size_t to = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < length;) {
        starts[count++] = static_cast<int>(to);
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
    starts[count++] = static_cast<int>(to);
    starts.resize(count);
    out.resize(to);
}

bool DocumentText::prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>& starts) const
{
    out.resize(2 * utf8.size());
    starts.resize(utf8.size() + 1);
    std::size_t to = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const int length = decodeUtf8Character(utf8, i, codePoint);
        if (length == 0 || codePoint >= 0x10000)
            return false;
        i += static_cast<std::size_t>(length);
        const std::uint16_t code = codePoint == 0 ? 0 : sjisOf_[codePoint];
        if (code == 0 && codePoint != 0)
            return false;
        starts[count++] = static_cast<int>(to);
        if (code > 0xFF) {
            out[to++] = static_cast<char>(code >> 8);
            out[to++] = static_cast<char>(code & 0xFF);
        } else {
            appendSingle(static_cast<char>(code), out, to);
        }
    }
    starts[count++] = static_cast<int>(to);
    starts.resize(count);
    out.resize(to);
    return true;
}

int pieceEnd(std::string_view sjis, const std::vector<int>& starts, int start, int limit)
{
    const int count = static_cast<int>(starts.size()) - 1;
    if (limit < 1)
        limit = 1;
    if (count - start <= limit)
        return count;
    const int hardEnd = start + limit;
    const int near = limit / 4;
    for (int end = hardEnd; end > start && end >= hardEnd - near; --end) {
        const std::uint16_t last = codeAt(sjis, starts, end - 1);
        if (isBlank(last) || last == kComma || last == kFullStop)
            return end;
    }
    // No natural break: cut at the limit, keeping a character with the ones
    // it is read with where a few steps back allow it.
    for (int end = hardEnd; end > start + 1 && end >= hardEnd - 3; --end)
        if (!belongsToPrevious(codeAt(sjis, starts, end)) && !belongsToNext(codeAt(sjis, starts, end - 1)))
            return end;
    return hardEnd;
}

void HeldMessages::show(const char* text, const char* caption)
{
    if (holding_)
        held_.emplace_back(text, caption);
    else
        target_.show(text, caption);
}

void HeldMessages::release()
{
    holding_ = false;
    for (const auto& [text, caption] : held_)
        target_.show(text.c_str(), caption.c_str());
    held_.clear();
}

DocumentConverter::DocumentConverter(Engine& engine, Codec& codec, HeldMessages* messages)
    : engine_(engine), codec_(codec), messages_(messages), text_(codec)
{
}

void DocumentConverter::convertLine(std::string_view utf8, long lineNumber, std::string& out)
{
    if (!firstLine_)
        out += '\n';
    firstLine_ = false;

    if (!text_.prepareUtf8(utf8, prepared_, starts_)) {
        unconvertible_.clear();
        codec_.toSjis(utf8, sjis_, &unconvertible_);
        if (onUnconvertible)
            for (char32_t c : unconvertible_)
                onUnconvertible(lineNumber, c);
        text_.prepare(sjis_, prepared_, starts_);
    }
    const int count = static_cast<int>(starts_.size()) - 1;
    int start = 0;
    while (start < count) {
        int limit = kPieceChars;
        int end = pieceEnd(prepared_, starts_, start, limit);
        int textEnd = end;
        // Blanks where a line is split are the break between two pieces.
        if (end < count)
            while (textEnd > start + 1 && isBlank(codeAt(prepared_, starts_, textEnd - 1)))
                --textEnd;
        while (!convertPiece(start, textEnd, out)) {
            // Too many cells for one conversion: try a smaller piece.
            limit = (textEnd - start) / 2;
            end = pieceEnd(prepared_, starts_, start, limit);
            textEnd = end;
            while (textEnd > start + 1 && isBlank(codeAt(prepared_, starts_, textEnd - 1)))
                --textEnd;
        }
        start = end;
        if (start < count)
            while (start < count && isBlank(codeAt(prepared_, starts_, start)))
                ++start;
    }
}

bool DocumentConverter::convertPiece(int start, int end, std::string& out)
{
    const int from = starts_[start];
    const std::string_view piece(prepared_.data() + from, static_cast<std::size_t>(starts_[end] - from));
    const EngineState before = engine_.state;
    if (messages_)
        messages_->hold();
    engine_.setInput(piece.data(), static_cast<int>(piece.size()));
    engine_.translate();
    if (stoppedEarly(engine_.cells) && end - start > 1) {
        engine_.state = before;
        if (messages_)
            messages_->discard();
        return false;
    }
    if (messages_)
        messages_->release();

    CellStream translated;
    if (onPiece)
        translated = engine_.cells;
    engine_.lines.current = 0;
    breakIntoLines(engine_);
    // A text that ends with a page end has no line-end cell; a document keeps
    // its last line all the same.
    if (!engine_.cells.empty() && !engine_.cells.holdsLineEnd() && engine_.lines.current < LineStore::kMaxLines) {
        engine_.storeLine();
        engine_.lines.stored = ++engine_.lines.current;
    }
    for (int line = 0; line < engine_.lines.stored; ++line)
        appendUnicodeLine(engine_, line, out);
    if (onPiece)
        onPiece(PieceResult{piece, translated, engine_});
    return true;
}

} // namespace sorelume
