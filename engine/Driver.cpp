// SPDX-License-Identifier: LGPL-2.1-or-later
// The translation driver: walks the input buffer with a window of three
// characters and handles ends, blanks and the backslash commands itself.
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Routes.h"

#include <cstdio>
#include <cstring>

namespace sorelume {

namespace {

constexpr std::uint16_t kIdeographicSpace = 0x8140; // "　"
constexpr std::uint16_t kPageMark = 0x876E;         // "㌻", the page-end code
constexpr std::uint16_t kLineEndCode = 0x989E;      // no character of code page 932
constexpr char kLineEnd[2] = {'\x98', '\x9E'};
constexpr char kSpaceCode[2] = {'\x81', '\x40'};
constexpr char kPageCode[2] = {'\x87', '\x6E'};
constexpr std::uint8_t kLineEndDot = 0x98;
constexpr std::uint8_t kPageEndDot = 0x8C;

bool isSpace(const char* s) { return (s[0] == ' ' && s[1] == 0) || isChar(s, kIdeographicSpace); }
bool isSingle(const char* s, char c) { return s[0] == c && s[1] == 0; }

// A two-byte character that is neither a blank nor a line or page end: the
// driver passes it straight on to the converters.
bool isOrdinaryTwoByte(const char* s)
{
    if (s[1] == 0)
        return false; // a single byte, an empty slot or a lone first byte
    const std::uint16_t code = charCode(s);
    return code != kIdeographicSpace && code != kPageMark && code != kLineEndCode;
}

// The line-end code and "㌻" in the text stand for a line and a page end.
void markLineOrPageEnd(Slot& slot)
{
    if (isChar(slot, kLineEndCode))
        slot.setByte('\r');
    else if (isChar(slot, kPageMark))
        slot.setByte('\f');
}

// Reads the character windows take from the input buffer.
class Reader {
public:
    explicit Reader(const InputBuffer& input) : bytes_(input.bytes.data()) {}

    // Fills a slot with the next character; an empty slot stays empty.
    void read(Slot& slot)
    {
        if (isEmpty(slot))
            return;
        char b = take();
        if (b == '\t')
            b = take();
        if (isLeadByte(static_cast<std::uint8_t>(b)))
            slot.setBytes(b, take());
        else
            slot.setByte(b);
    }

private:
    // The buffer always ends with zero bytes; reading stops on them.
    char take()
    {
        char b = bytes_[position_];
        if (b != 0)
            ++position_;
        return b;
    }

    const char* bytes_;
    std::size_t position_ = 0;
};

} // namespace

void Engine::setInput(const char* text, std::size_t length, std::size_t maxCharacters)
{
    // Room for every byte, CR LF and the four zero bytes of the driver; a
    // text never needs more, so the loop below writes without checks.
    input_.bytes.resize(length + 6);
    char* out = input_.bytes.data();
    std::size_t at = 0;
    std::size_t chars = 0;
    if (maxCharacters == 0) {
        // No character limit (whole documents): the text ends at its first
        // carriage return or zero byte, and is copied at once.
        std::size_t end = length;
        for (const char stop : {'\r', '\0'})
            if (const void* found = std::memchr(text, stop, end))
                end = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        // A byte that cannot start a pair ends a character (alone or as a
        // second byte), so the characters after it start right after it: of
        // the run of possible first bytes up to the end, an odd count leaves
        // the last one without its second byte.
        std::size_t run = 0;
        while (run < end && isLeadByte(static_cast<std::uint8_t>(text[end - 1 - run])))
            ++run;
        if (run % 2 == 1)
            --end;
        std::memcpy(out, text, end);
        at = end;
        length = 0;
    }
    for (std::size_t i = 0; i < length && (maxCharacters == 0 || chars < maxCharacters); ++chars) {
        const char b = text[i];
        if (b == '\r' || b == 0)
            break;
        if (isLeadByte(static_cast<std::uint8_t>(b))) {
            // A lead byte without its second byte is dropped: taken with the
            // closing carriage return it would swallow the line end.
            if (i + 1 >= length || text[i + 1] == 0)
                break;
            out[at++] = b;
            out[at++] = text[i + 1];
            i += 2;
        } else {
            out[at++] = b;
            i += 1;
        }
    }
    out[at++] = '\r';
    out[at++] = '\n';
    input_.length = at;
    for (std::size_t i = 0; i < 4; ++i)
        out[at + i] = 0;
}

void Engine::reportConversionError(const Slot& character, const char* text)
{
    Diagnostic d{};
    d.character[0] = character[0];
    d.character[1] = character[1];
    d.code = charCode(character);
    std::snprintf(d.text, sizeof d.text, "%s", text);
    d.caption = message::kConversionErrorCaption;
    diagnostics_.push_back(d);
}

void Engine::appendBlankCell() { cells_.append("*b", kFree, 0x00); }

void Engine::appendSeparatingBlank()
{
    appendBlankCell();
    state_.mode = Mode::Kana;
}

void Engine::appendKatakanaClose() { cells_.append("*k", kTiedPrevious, 0x30); }
void Engine::appendKatakanaOpen() { cells_.append("*k", kTiedNext, 0x30); }
void Engine::appendNumericIndicator() { cells_.append("*n", kTiedNext, 0x17); }

void Engine::consumeNext(Slot& next, const Slot& nextButOne)
{
    ++state_.lookahead;
    next = nextButOne;
}

void Engine::translate()
{
    // Not empty, so that the first reads fill them.
    Slot current('\1', 0);
    Slot next('\1', 0);
    Slot nextButOne('\1', 0);

    // A fresh stream; the mode, a held katakana passage and an open
    // bracket start afresh, the rest
    // of the state carries over.
    state_.katakanaHeld = false;
    state_.bracketOpen = false;
    state_.lookahead = 0;
    cells_.reset();
    // A character makes a few cells: room for the usual text at once.
    cells_.reserve(input_.length * 2 + 16);
    diagnostics_.clear();
    complete_ = true;
    state_.mode = Mode::None;
    state_.position = 1;
    if (input_.bytes.size() < input_.length + 4)
        input_.bytes.resize(input_.length + 4);
    for (std::size_t i = 0; i < 4; ++i)
        input_.bytes[input_.length + i] = 0;
    Reader reader(input_);

    // The window: the current, the next and the next-but-one character.
    reader.read(current);
    reader.read(next);
    reader.read(nextButOne);

    // Moves the window on by one character plus what was used up.
    auto advance = [&] {
        current = next;
        next = nextButOne;
    };
    auto readAfterAdvance = [&] {
        if (state_.lookahead == 1) {
            reader.read(next);
            reader.read(nextButOne);
        } else if (state_.lookahead == 2) {
            reader.read(current);
            reader.read(next);
            reader.read(nextButOne);
        } else {
            reader.read(nextButOne);
        }
    };
    // Slots emptied at the end of the text stay empty; a refill after a
    // command must be able to read again.
    auto refill = [&](Slot& slot) {
        slot.setByte(1);
        reader.read(slot);
    };

    for (;;) {
        bool finish = true;
        if (isOrdinaryTwoByte(current)) {
            // Most characters of a text: nothing for the driver to do but
            // to mark a line or page end that follows, and, unless a
            // half-width form follows or the code is an extended one, none
            // of the dispatch's work either.
            state_.lookahead = 0;
            markLineOrPageEnd(next);
            if (isLeadByte(byteAt(next, 0)) && byteAt(current, 0) < 0xEB) {
                if (route(current, next, nextButOne) && isEmpty(next))
                    next.setByte('\n');
            } else {
                classify(current, next, nextButOne);
            }
        } else if (state_.position == 1 && isSpace(current)) {
            // Blanks at the start of the text: two blank cells that may begin a line.
            if (isChar(current, kIdeographicSpace))
                state_.capitals = false; // a full-width space ends a run of capitals
            cells_.append(kSpaceCode, kLeadingBlank, 0);
            cells_.append(kSpaceCode, kLeadingBlank, 0);
            if (isSpace(next)) {
                state_.lookahead = 1;
                next = nextButOne;
            }
        } else {
            if (isChar(current, kIdeographicSpace))
                state_.capitals = false;
            // Once, and again when a blank before a control character was
            // dropped and the window moved on.
            for (bool blankDropped = true; blankDropped;) {
                blankDropped = false;
                // The end of the text.
                if (isEmpty(current))
                    return;
                state_.lookahead = 0;
                markLineOrPageEnd(current);
                markLineOrPageEnd(next);
                // A page end takes the line end after it.
                if (isSingle(current, '\f') && isSingle(next, '\r')) {
                    state_.lookahead = 1;
                    next = nextButOne;
                }
                if (isSingle(current, '\n')) {
                    // A line feed makes no cell.
                } else {
                    // Half-width spaces are blanks; two of them make one.
                    if (isSingle(current, ' ')) {
                        current.setBytes(kSpaceCode[0], kSpaceCode[1]);
                        if (isSingle(next, ' ')) {
                            state_.lookahead = 1;
                            next = nextButOne;
                        }
                    }
                    bool typedBlank = current[0] == '*' && next[0] == 'B';
                    if (isChar(current, kIdeographicSpace) || typedBlank) {
                        // A blank.
                        unsigned nextIndex = jisIndex(next);
                        if (!state_.katakanaHeld && state_.mode == Mode::Katakana && (nextIndex < 632 || nextIndex > 717)) {
                            appendKatakanaClose();
                            state_.mode = Mode::Kana;
                        }
                        if (state_.mode == Mode::Foreign || state_.mode == Mode::Numeric)
                            state_.mode = Mode::Kana;
                        if (!isEmpty(next) && byteAt(next, 0) < 0x20) {
                            // The blank before a control character is dropped.
                            advance();
                            readAfterAdvance();
                            blankDropped = true;
                            continue;
                        }
                        if (typedBlank) {
                            cells_.append("*B", kFree, 0);
                            state_.lookahead = 1;
                            next = nextButOne;
                        } else {
                            cells_.append(kSpaceCode, kFree, 0);
                        }
                    } else if (isSingle(current, '\\') && (isSingle(next, '\\') || static_cast<signed char>(next[0]) < 0x42 ||
                                                           isSingle(next, 'e'))) {
                        // Backslash commands. They continue with the
                        // new current character and skip the finishing step.
                        finish = false;
                        if (isSingle(next, '\\')) {
                            if (state_.mode == Mode::Katakana)
                                appendKatakanaClose();
                            state_.mode = Mode::Kana;
                            if (isSingle(nextButOne, '\r')) {
                                cells_.append("\\R", kForcedEnd, kLineEndDot);
                                refill(current);
                                refill(next);
                                refill(nextButOne);
                            } else if (isSingle(nextButOne, '\f')) {
                                cells_.append("\\P", kForcedEnd, kPageEndDot);
                                refill(current);
                                if (isSingle(current, '\r'))
                                    refill(current);
                                refill(next);
                                refill(nextButOne);
                            } else {
                                cells_.append("\\R", kForcedEnd, kLineEndDot);
                                current = nextButOne;
                                refill(next);
                                refill(nextButOne);
                            }
                        } else if (isSingle(next, 'e')) {
                            state_.capitals = false;
                            if (state_.passage) {
                                cells_.append("\\e", kFree, 0);
                                state_.passage = false;
                                if (isSingle(nextButOne, '\r')) {
                                    refill(current);
                                    refill(next);
                                    refill(nextButOne);
                                } else {
                                    current = nextButOne;
                                    refill(next);
                                    refill(nextButOne);
                                }
                            } else {
                                state_.passage = true;
                                cells_.append("\\e", kFree, 0);
                                current = nextButOne;
                                refill(next);
                                refill(nextButOne);
                            }
                        } else {
                            // Restart: the stream so far is replaced by one cell.
                            const char code[2] = {'\\', next[0]};
                            cells_.reset();
                            cells_.append(code, kRestart, 0);
                            current = nextButOne;
                            refill(next);
                            refill(nextButOne);
                        }
                    } else if (isSingle(current, '\f') || isSingle(current, '\r')) {
                        // Page and line ends.
                        if (!state_.katakanaHeld) {
                            if (state_.mode == Mode::Katakana)
                                appendKatakanaClose();
                            state_.mode = Mode::Kana;
                        }
                        if (isSingle(current, '\f'))
                            cells_.append(kPageCode, kFree, kPageEndDot);
                        else
                            cells_.append(kLineEnd, kFree, kLineEndDot);
                    } else {
                        dispatch(current, next, nextButOne);
                    }
                }
            }
        }
        if (!finish)
            continue;

        // Finishing a character: the window moves on.
        state_.lastCellBlank = cells_.empty() || cells_.lastDot() == 0;
        advance();
        if (isEmpty(current))
            return;
        if (isSingle(current, '\n') && isEmpty(next))
            return;
        ++state_.position;
        if (stopAfterCells_ > 0 && cells_.size() > stopAfterCells_) {
            complete_ = false;
            return;
        }
        readAfterAdvance();
    }
}

} // namespace sorelume
