// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille kana spelling -> 6-dot cells: kana with their prefix cells, the
// contracted and special sounds (the same pairs the Kantenji kana converter
// knows), numbers, Latin letters, punctuation and symbols.
#include "reading/KanaBraille.h"

#include "reading/Kana.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace sorelume::reading {

namespace {

// The dot byte of every Unicode Braille pattern, looked up rather than
// worked out bit by bit for each cell written.
struct PatternDots {
    std::uint8_t dots[256];
    constexpr PatternDots() : dots()
    {
        for (unsigned pattern = 0; pattern < 256; ++pattern)
            dots[pattern] = kanaDotsOfPattern(static_cast<std::uint8_t>(pattern));
    }
};
constexpr PatternDots kPatternDots;

// A cell given as its Unicode Braille character, so that the tables below
// read like Braille.
constexpr std::uint8_t cellOf(char32_t braille) { return kPatternDots.dots[static_cast<std::uint8_t>(braille - 0x2800)]; }

constexpr char32_t kKatakanaFirst = U'\u30A0';
constexpr char32_t kKatakanaLast = U'\u30FF';
constexpr char32_t kLongVowel = U'ー';

// Each katakana: the prefix cell (0 for none) and the cell of the kana.
struct KanaCell {
    std::uint8_t prefix;
    std::uint8_t dots;
    const char* prefixCode;
};

struct KanaTable {
    std::array<KanaCell, kKatakanaLast - kKatakanaFirst + 1> cells{};

    constexpr KanaCell at(char32_t kana) const { return cells[kana - kKatakanaFirst]; }

    constexpr void put(std::u32string_view kana, std::u32string_view braille)
    {
        for (std::size_t i = 0; i < kana.size(); ++i)
            cells[kana[i] - kKatakanaFirst] = {0, cellOf(braille[i]), nullptr};
    }
    // Kana written as a prefix cell and the cell of another kana.
    constexpr void derive(std::u32string_view kana, std::u32string_view base, std::uint8_t prefix,
                          const char* prefixCode)
    {
        for (std::size_t i = 0; i < kana.size(); ++i)
            cells[kana[i] - kKatakanaFirst] = {prefix, at(base[i]).dots, prefixCode};
    }
};

constexpr KanaTable makeKanaTable()
{
    KanaTable table;
    table.put(U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲンッー",
              U"⠁⠃⠉⠋⠊⠡⠣⠩⠫⠪⠱⠳⠹⠻⠺⠕⠗⠝⠟⠞⠅⠇⠍⠏⠎⠥⠧⠭⠯⠮⠵⠷⠽⠿⠾⠌⠬⠜⠑⠓⠙⠛⠚⠄⠆⠖⠔⠴⠂⠒");
    table.derive(U"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヸヹヺ",
                 U"カキクケコサシスセソタチツテトハヒフヘホウワヰヱヲ", cellOf(U'⠐'), "*d");
    table.derive(U"パピプペポ", U"ハヒフヘホ", cellOf(U'⠠'), "*p");
    // A small kana standing alone is written with the large kana: the
    // transcription manual writes the kana the print uses.
    table.derive(U"ァィゥェォャュョヮヵヶ", U"アイウエオヤユヨワカケ", 0, nullptr);
    return table;
}

constexpr KanaTable kKana = makeKanaTable();

// Two kana read as one sound: the kana, the small kana after it, the
// prefix cell and the kana whose cell follows the prefix.
struct SoundPair {
    char32_t kana;
    char32_t small;
    char32_t prefix;
    char32_t base;
};

constexpr SoundPair pair(std::u32string_view p) { return {p[0], p[1], p[2], p[3]}; }

// Contracted sounds (with ャ ュ ョ) and special sounds (with a small vowel).
constexpr SoundPair kSoundPairs[] = {
    pair(U"キャ⠈カ"), pair(U"キュ⠈ク"), pair(U"キョ⠈コ"), pair(U"シャ⠈サ"), pair(U"シュ⠈ス"), pair(U"ショ⠈ソ"),
    pair(U"チャ⠈タ"), pair(U"チュ⠈ツ"), pair(U"チョ⠈ト"), pair(U"ニャ⠈ナ"), pair(U"ニュ⠈ヌ"), pair(U"ニョ⠈ノ"),
    pair(U"ヒャ⠈ハ"), pair(U"ヒュ⠈フ"), pair(U"ヒョ⠈ホ"), pair(U"ミャ⠈マ"), pair(U"ミュ⠈ム"), pair(U"ミョ⠈モ"),
    pair(U"リャ⠈ラ"), pair(U"リュ⠈ル"), pair(U"リョ⠈ロ"),
    pair(U"ギャ⠘カ"), pair(U"ギュ⠘ク"), pair(U"ギョ⠘コ"), pair(U"ジャ⠘サ"), pair(U"ジュ⠘ス"), pair(U"ジョ⠘ソ"),
    pair(U"ヂャ⠘タ"), pair(U"ヂュ⠘ツ"), pair(U"ヂョ⠘ト"), pair(U"ビャ⠘ハ"), pair(U"ビュ⠘フ"), pair(U"ビョ⠘ホ"),
    pair(U"ピャ⠨ハ"), pair(U"ピュ⠨フ"), pair(U"ピョ⠨ホ"),
    pair(U"テュ⠨ツ"), pair(U"デュ⠸ツ"), pair(U"フャ⠨ヤ"), pair(U"フュ⠨ユ"), pair(U"フョ⠨ヨ"),
    pair(U"ヴャ⠸ヤ"), pair(U"ヴュ⠸ユ"), pair(U"ヴョ⠸ヨ"),
    pair(U"クァ⠢カ"), pair(U"スァ⠢サ"), pair(U"ツァ⠢タ"), pair(U"ファ⠢ハ"), pair(U"グァ⠲カ"), pair(U"ズァ⠲サ"),
    pair(U"ヅァ⠲タ"), pair(U"ヴァ⠲ハ"),
    pair(U"ウィ⠢イ"), pair(U"クィ⠢キ"), pair(U"スィ⠈シ"), pair(U"ツィ⠢チ"), pair(U"ティ⠈チ"), pair(U"ヌィ⠈ニ"),
    pair(U"フィ⠢ヒ"), pair(U"グィ⠲キ"), pair(U"ズィ⠘シ"), pair(U"ディ⠘チ"), pair(U"ヅィ⠲チ"), pair(U"ヴィ⠲ヒ"),
    pair(U"トゥ⠢ツ"), pair(U"ドゥ⠲ツ"),
    pair(U"イェ⠈エ"), pair(U"ウェ⠢エ"), pair(U"キェ⠈ケ"), pair(U"クェ⠢ケ"), pair(U"シェ⠈セ"), pair(U"スェ⠢セ"),
    pair(U"チェ⠈テ"), pair(U"ツェ⠢テ"), pair(U"ニェ⠈ネ"), pair(U"ヒェ⠈ヘ"), pair(U"フェ⠢ヘ"), pair(U"ミェ⠈メ"),
    pair(U"リェ⠈レ"), pair(U"ギェ⠘ケ"), pair(U"グェ⠲ケ"), pair(U"ジェ⠘セ"), pair(U"ズェ⠲セ"), pair(U"ヂェ⠘テ"),
    pair(U"ヅェ⠲テ"), pair(U"ビェ⠘ヘ"), pair(U"ピェ⠨ヘ"), pair(U"ヴェ⠲ヘ"),
    pair(U"ウォ⠢オ"), pair(U"クォ⠢コ"), pair(U"スォ⠢ソ"), pair(U"ツォ⠢ト"), pair(U"フォ⠢ホ"), pair(U"グォ⠲コ"),
    pair(U"ズォ⠲ソ"), pair(U"ヅォ⠲ト"), pair(U"ヴォ⠲ホ"),
};

constexpr std::u32string_view kSmallKana = U"ァィゥェォャュョ";

constexpr bool isSmallKana(char32_t c)
{
    // The small kana of kSmallKana: every second code point from ァ (U+30A1)
    // to ォ and from ャ (U+30E3) to ョ.
    return (c >= U'ァ' && c <= U'ォ' && (c - U'ァ') % 2 == 0) || (c >= U'ャ' && c <= U'ョ' && (c - U'ャ') % 2 == 0);
}
static_assert([] {
    for (char32_t c = 0x3000; c < 0x3100; ++c)
        if (isSmallKana(c) != (kSmallKana.find(c) != std::u32string_view::npos))
            return false;
    return true;
}());

// The sound pairs by kana and small kana, one more than the index into
// kSoundPairs (0: no pair), so that a pair is found without a search.
struct SoundPairIndex {
    std::uint8_t pair[kKatakanaLast - kKatakanaFirst + 1][kSmallKana.size()];
    constexpr SoundPairIndex() : pair()
    {
        for (std::size_t p = std::size(kSoundPairs); p-- > 0;)
            pair[kSoundPairs[p].kana - kKatakanaFirst][kSmallKana.find(kSoundPairs[p].small)] =
                static_cast<std::uint8_t>(p + 1);
    }
};
constexpr SoundPairIndex kSoundPairIndex;
static_assert(std::size(kSoundPairs) < 256);

const SoundPair* findSoundPair(char32_t kana, char32_t small)
{
    const std::size_t smallIndex = kSmallKana.find(small);
    if (kana < kKatakanaFirst || kana > kKatakanaLast || smallIndex == std::u32string_view::npos)
        return nullptr;
    const std::uint8_t p = kSoundPairIndex.pair[kana - kKatakanaFirst][smallIndex];
    return p == 0 ? nullptr : &kSoundPairs[p - 1];
}

constexpr std::u32string_view kDigitCells = U"⠚⠁⠃⠉⠙⠑⠋⠛⠓⠊";
constexpr std::u32string_view kLetterCells = U"⠁⠃⠉⠙⠑⠋⠛⠓⠊⠚⠅⠇⠍⠝⠕⠏⠟⠗⠎⠞⠥⠧⠺⠭⠽⠵";

// Greek (international) and Russian Braille letters; a capital adds dot 7.
constexpr std::u32string_view kGreekSmall = U"αβγδεζηθικλμνξοπρςστυφχψω";
constexpr std::u32string_view kGreekCells = U"⠁⠃⠛⠙⠑⠵⠱⠹⠊⠅⠇⠍⠝⠭⠕⠏⠗⠎⠎⠞⠥⠋⠯⠽⠺";
constexpr std::u32string_view kCyrillicSmall = U"абвгдежзийклмнопрстуфхцчшщъыьэюяё";
constexpr std::u32string_view kCyrillicCells = U"⠁⠃⠺⠛⠙⠑⠚⠵⠊⠯⠅⠇⠍⠝⠕⠏⠗⠎⠞⠥⠋⠓⠉⠟⠱⠭⠷⠮⠾⠪⠳⠫⠡";
constexpr std::uint8_t kDot7 = 0x08;

constexpr bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool isUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool isLower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool isLetter(char32_t c) { return isUpper(c) || isLower(c); }
constexpr bool isBraille(char32_t c) { return c >= U'\u2800' && c <= U'\u28FF'; }
constexpr bool isKatakana(char32_t c) { return c >= U'ァ' && c <= U'ヺ'; }
// The cells of the digits 1..0, which ア-row and ラ-row kana share.
struct DigitLikeCells {
    bool digitLike[256];
    constexpr DigitLikeCells() : digitLike()
    {
        for (char32_t digit : kDigitCells)
            digitLike[cellOf(digit)] = true;
    }
};
constexpr DigitLikeCells kDigitLikeCells;
constexpr bool looksLikeDigit(std::uint8_t dots) { return dots != 0 && kDigitLikeCells.digitLike[dots]; }

// Cell codes of the cells that stand for no character of their own.
constexpr char kBlankCode[2] = {'\x81', '\x40'};
constexpr char kNumericCode[2] = {'*', 'n'};
constexpr char kForeignCode[2] = {'*', 'g'};
constexpr char kCapitalCode[2] = {'*', 'l'};
constexpr char kConnectorCode[2] = {'*', 'c'};
constexpr char kSymbolCode[2] = {'*', 's'};
constexpr char kBrailleCode[2] = {'*', 'u'};

struct Code {
    char bytes[2];
};

Code codeOf(const char* mnemonic) { return {{mnemonic[0], mnemonic[1]}}; }
Code sjisCode(unsigned value) { return {{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}}; }

// The Shift-JIS code of a katakana, the mark of one that has none.
Code katakanaCode(char32_t kana)
{
    if (kana == kLongVowel)
        return sjisCode(0x815B);
    if (kana < U'ァ' || kana > U'ヶ')
        return codeOf(kSymbolCode);
    unsigned code = 0x8340 + (kana - U'ァ');
    if (code >= 0x837F)
        ++code;
    return sjisCode(code);
}

// Characters brought to the forms the rules below know: full-width ASCII
// to ASCII, hiragana and half-width katakana to katakana, a separate voiced
// or semi-voiced mark joined to its kana.
struct Unit {
    char32_t c;
    int source;
};

constexpr std::u32string_view kHalfWidthKana =
    U"ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ";
constexpr std::u32string_view kFullWidthKana =
    U"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

char32_t voiced(char32_t kana)
{
    if (kana == U'ウ')
        return U'ヴ';
    constexpr std::u32string_view plain = U"カキクケコサシスセソタチツテトハヒフヘホワヰヱヲ";
    constexpr std::u32string_view withMark = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボヷヸヹヺ";
    const auto at = plain.find(kana);
    return at == std::u32string_view::npos ? 0 : withMark[at];
}

char32_t semiVoiced(char32_t kana)
{
    constexpr std::u32string_view plain = U"ハヒフヘホ";
    constexpr std::u32string_view withMark = U"パピプペポ";
    const auto at = plain.find(kana);
    return at == std::u32string_view::npos ? 0 : withMark[at];
}

char32_t normalForm(char32_t c)
{
    // Katakana and ASCII, nearly all of a spelling, are in their forms.
    if ((c >= U'ァ' && c <= U'ヺ') || (c >= U' ' && c < 0x7F))
        return c;
    if (c >= U'\uFF01' && c <= U'\uFF5E')
        return static_cast<char32_t>(c - 0xFEE0);
    if ((c >= U'ぁ' && c <= U'ゖ') || c == U'ゝ' || c == U'ゞ')
        return static_cast<char32_t>(c + 0x60);
    if (c >= U'ｦ' && c <= U'ﾝ')
        return kFullWidthKana[kHalfWidthKana.find(c)];
    switch (c) {
    case U'\u3000': case U'\t': return U' ';
    case U'｡': return U'。';
    case U'｢': return U'「';
    case U'｣': return U'」';
    case U'､': return U'、';
    case U'･': return U'・';
    case U'‐': case U'−': case U'‑': return U'-';
    case U'〜': return U'~';
    case U'’': case U'‘': return U'\'';
    case U'“': case U'”': return U'"';
    default: return c;
    }
}

bool isVoicedMark(char32_t c) { return c == U'ﾞ' || c == U'゛' || c == U'\u3099'; }
bool isSemiVoicedMark(char32_t c) { return c == U'ﾟ' || c == U'゜' || c == U'\u309A'; }

void normalize(std::string_view spelling, std::vector<Unit>& units)
{
    units.clear();
    units.reserve(spelling.size());
    int index = -1;
    for (std::size_t i = 0, length = 0; i < spelling.size(); i += length) {
        ++index;
        const char32_t decoded = decodeUtf8(spelling, i, length);
        const char32_t c = normalForm(decoded == kInvalid ? U'\uFFFD' : decoded);
        if (!units.empty() && (isVoicedMark(c) || isSemiVoicedMark(c))) {
            const char32_t joined = isVoicedMark(c) ? voiced(units.back().c) : semiVoiced(units.back().c);
            if (joined != 0) {
                units.back().c = joined;
                continue;
            }
        }
        units.push_back({c, index});
    }
}

// A mark after which a word may start: what follows it is no closing
// bracket or punctuation.
bool startsText(char32_t c)
{
    constexpr std::u32string_view closing = U"。、.,!?」』)]}】〕〉》・…:;'\" ー";
    return closing.find(c) == std::u32string_view::npos;
}

class Writer {
public:
    Writer(const std::vector<Unit>& units, KanaBraille& out) : units_(units), out_(out) {}

    void run()
    {
        first_ = out_.cells.size();
        for (i_ = 0; i_ < units_.size(); ++i_)
            writeUnit();
        tieWords();
    }

private:
    enum class Context { None, Kana, Number, Latin, Other };
    enum class Quote { None, English, Computer };

    char32_t at(std::size_t i) const { return i < units_.size() ? units_[i].c : 0; }
    char32_t current() const { return at(i_); }
    char32_t next() const { return at(i_ + 1); }
    int source() const { return units_[i_].source; }

    void emit(std::uint8_t dots, Code code, int source)
    {
        out_.cells.push_back({dots, kFree, {code.bytes[0], code.bytes[1]}});
        out_.sources.push_back(source);
    }
    void emit(char32_t braille, const char* code) { emit(cellOf(braille), codeOf(code), source()); }
    void emitSymbol(std::u32string_view braille)
    {
        for (char32_t b : braille)
            emit(b == U' ' ? 0 : cellOf(b), codeOf(b == U' ' ? kBlankCode : kSymbolCode), source());
    }
    void emitBlanks(int n, int source)
    {
        for (int k = 0; k < n; ++k)
            emit(0, codeOf(kBlankCode), source);
    }
    bool lastIsBlank() const { return out_.cells.size() == first_ || out_.cells.back().dots == 0; }

    void writeUnit()
    {
        const char32_t c = current();
        if (isBraille(c))
            writeBraille();
        else if (c == U' ')
            writeSpace();
        else if (isKatakana(c) || c == kLongVowel || c == U'ヽ' || c == U'ヾ')
            writeKana();
        else if (isDigit(c))
            writeDigit();
        else if (isLetter(c))
            writeLetter();
        else if (!writeOtherLetter() && !writeSymbol())
            writeUnknown();
    }

    void writeSpace()
    {
        emit(0, codeOf(kBlankCode), source());
        context_ = Context::None;
    }

    // Braille characters are written as given. The foreign quotation marks
    // among them switch to English Braille (⠦ .. ⠴) or computer Braille
    // (⠠⠦ .. ⠠⠴); a numeric indicator makes the digits after it go on.
    void writeBraille()
    {
        const char32_t c = current();
        const auto pattern = static_cast<std::uint8_t>(c - 0x2800);
        emit(kPatternDots.dots[pattern], codeOf(pattern == 0 ? kBlankCode : kBrailleCode), source());
        const bool afterPrefix = i_ > 0 && at(i_ - 1) == U'⠠';
        if (c == U'⠦') {
            if (afterPrefix)
                quote_ = Quote::Computer;
            else if (quote_ == Quote::None)
                quote_ = Quote::English;
        } else if (c == U'⠴' && quote_ != Quote::None && afterPrefix == (quote_ == Quote::Computer)) {
            quote_ = Quote::None;
        }
        context_ = c == U'⠼' ? Context::Number : Context::None;
    }

    // The cells a kana (with the small kana after it) is written with.
    struct KanaCells {
        std::uint8_t first;
        std::uint8_t second; // 0: one cell
        Code firstCode;
        Code secondCode;
        int consumed;
    };

    KanaCells kanaCells(std::size_t i) const
    {
        char32_t kana = at(i);
        if (kana == U'ヽ' || kana == U'ヾ') {
            // An iteration mark repeats the kana before it (voiced for ヾ).
            const char32_t before = i > 0 && isKatakana(at(i - 1)) ? at(i - 1) : U'ー';
            kana = kana == U'ヾ' && voiced(before) != 0 ? voiced(before) : before;
        }
        if (isSmallKana(at(i + 1))) {
            if (const SoundPair* p = findSoundPair(kana, at(i + 1)))
                return {cellOf(p->prefix), kKana.at(p->base).dots, katakanaCode(kana), katakanaCode(at(i + 1)), 2};
        }
        const KanaCell cell = kKana.at(kana);
        if (cell.prefix != 0)
            return {cell.prefix, cell.dots, codeOf(cell.prefixCode), katakanaCode(kana), 1};
        return {cell.dots, 0, katakanaCode(kana), {}, 1};
    }

    void writeKana()
    {
        const KanaCells cells = kanaCells(i_);
        // After a number, a kana that reads like a digit takes the
        // connector; so does ワ before three of them (a digit-group mark
        // and digits). After Latin letters every kana takes it.
        bool connector = context_ == Context::Latin;
        if (context_ == Context::Number && cells.second == 0) {
            connector = looksLikeDigit(cells.first);
            if (cells.first == cellOf(U'⠄')) {
                int digitLike = 0;
                for (std::size_t k = i_ + 1; k <= i_ + 3 && isKatakana(at(k)); ++k)
                    if (kanaCells(k).second == 0 && looksLikeDigit(kanaCells(k).first))
                        ++digitLike;
                connector = digitLike == 3;
            }
        }
        if (connector && i_ > 0)
            emit(cellOf(U'⠤'), codeOf(kConnectorCode), units_[i_ - 1].source);
        emit(cells.first, cells.firstCode, source());
        // The second cell of a contracted or special sound stands for the
        // small kana.
        if (cells.second != 0)
            emit(cells.second, cells.secondCode, units_[i_ + static_cast<std::size_t>(cells.consumed - 1)].source);
        i_ += static_cast<std::size_t>(cells.consumed - 1);
        context_ = Context::Kana;
    }

    void writeDigit()
    {
        if (context_ != Context::Number)
            emit(U'⠼', kNumericCode);
        const unsigned digit = current() - U'0';
        emit(cellOf(kDigitCells[digit]), sjisCode(0x824F + digit), source());
        context_ = Context::Number;
    }

    // Whether the letters from i on, up to the next non-letter, are two or
    // more capitals.
    bool capitalWord(std::size_t i) const
    {
        std::size_t k = i;
        while (isUpper(at(k)))
            ++k;
        return k - i >= 2 && !isLower(at(k));
    }

    void writeLetter()
    {
        const char32_t c = current();
        const bool wordStart = i_ == 0 || !isLetter(at(i_ - 1));
        if (quote_ == Quote::None) {
            if (context_ != Context::Latin)
                emit(U'⠰', kForeignCode);
        } else if (context_ == Context::Number && c >= U'a' && c <= U'j') {
            // After digits, a letter a..j would read as a digit.
            emit(U'⠰', kForeignCode);
        }
        if (wordStart)
            capitalRun_ = quote_ != Quote::Computer && capitalWord(i_);
        if (isUpper(c)) {
            if (!capitalRun_)
                emit(U'⠠', kCapitalCode);
            else if (wordStart) {
                emit(U'⠠', kCapitalCode);
                emit(U'⠠', kCapitalCode);
            }
        }
        const unsigned index = isUpper(c) ? c - U'A' : c - U'a';
        emit(cellOf(kLetterCells[index]), sjisCode((isUpper(c) ? 0x8260 : 0x8281) + index), source());
        context_ = Context::Latin;
    }

    bool writeOtherLetter()
    {
        char32_t c = current();
        // Only Greek (U+0391..U+03C9) and Cyrillic (Ё U+0401 .. ё U+0451)
        // letters are looked for: every sign of the text passes here.
        if (c < U'Α' || (c > U'ω' && c < U'Ё') || c > U'ё')
            return false;
        std::uint8_t capital = 0;
        if ((c >= U'Α' && c <= U'Ω') || (c >= U'А' && c <= U'Я') || c == U'Ё') {
            c = c == U'Ё' ? U'ё' : static_cast<char32_t>(c + 0x20);
            capital = kDot7;
        }
        std::size_t index = kGreekSmall.find(c);
        char32_t cell = 0;
        if (index != std::u32string_view::npos)
            cell = kGreekCells[index];
        else if ((index = kCyrillicSmall.find(c)) != std::u32string_view::npos)
            cell = kCyrillicCells[index];
        if (cell == 0)
            return false;
        emit(static_cast<std::uint8_t>(cellOf(cell) | capital), codeOf(kSymbolCode), source());
        context_ = Context::Other;
        return true;
    }

    // Blanks after a mark that ends a sentence or a phrase: blanksBeforeText
    // when a word follows at once, blanksForSpace in place of the spaces
    // written after it. Spaces at the end of the text stay as written.
    void blanksAfter(int blanksBeforeText, int blanksForSpace)
    {
        std::size_t k = i_ + 1;
        while (at(k) == U' ')
            ++k;
        if (k >= units_.size())
            return;
        if (k > i_ + 1) {
            emitBlanks(blanksForSpace, units_[i_ + 1].source);
            i_ = k - 1;
        } else if (startsText(at(k))) {
            emitBlanks(blanksBeforeText, source());
        }
    }

    bool writeSymbol()
    {
        if (quote_ == Quote::English && writeQuotedSymbol(kEnglishSymbols))
            return true;
        if (quote_ == Quote::Computer && writeQuotedSymbol(kComputerSymbols))
            return true;
        const char32_t c = current();
        Context after = Context::Other;
        switch (c) {
        case U'、':
            emit(U'⠰', "*s");
            blanksAfter(1, 1);
            break;
        case U',':
            if (context_ == Context::Number) {
                emit(U'⠄', "*s"); // digit-group mark
                after = isDigit(next()) ? Context::Number : Context::Other;
            } else if (context_ == Context::Latin) {
                emit(U'⠂', "*s");
                after = Context::None;
            } else {
                emit(U'⠰', "*s");
                blanksAfter(1, 1);
            }
            break;
        case U'。':
            emit(U'⠲', "*s");
            blanksAfter(2, 2);
            break;
        case U'.':
            if (context_ == Context::Number && isDigit(next())) {
                emit(U'⠂', "*s"); // decimal point
                after = Context::Number;
            } else {
                emit(U'⠲', "*s");
                after = context_ == Context::Latin ? Context::Latin : Context::Other;
            }
            break;
        case U'!':
            emit(U'⠖', "*s");
            blanksAfter(1, 2);
            break;
        case U'?':
            emit(U'⠢', "*s");
            blanksAfter(1, 2);
            break;
        case U'・':
            emit(U'⠐', "*s");
            blanksAfter(1, 1);
            break;
        case U'\'':
            if (isDigit(next()) && context_ != Context::Number) {
                // An abbreviated year: the apostrophe after the numeric indicator.
                emit(U'⠼', kNumericCode);
                emit(U'⠄', "*s");
                after = Context::Number;
            } else {
                emit(U'⠄', "*s");
                after = context_;
            }
            break;
        case U'/':
            emit(U'⠌', "*s");
            after = context_ == Context::Latin ? Context::Latin : Context::Other;
            break;
        case U'←': case U'→': case U'↔':
            if (!lastIsBlank())
                emitBlanks(1, source());
            emitSymbol(c == U'←' ? U"⠪⠒⠒" : c == U'→' ? U"⠒⠒⠕" : U"⠪⠒⠕");
            if (next() != 0 && next() != U' ')
                emitBlanks(1, source());
            break;
        default: {
            const std::u32string_view cells = symbolCells(c);
            if (cells.empty())
                return false;
            emitSymbol(cells);
        }
        }
        context_ = after;
        return true;
    }

    static std::u32string_view symbolCells(char32_t c)
    {
        switch (c) {
        case U'(': case U')': return U"⠶";
        case U'[': case U'{': case U'〔': case U'〈': case U'【': case U'《': case U'〘': return U"⠐⠶";
        case U']': case U'}': case U'〕': case U'〉': case U'】': case U'》': case U'〙': return U"⠶⠂";
        case U'「': case U'」': return U"⠤";
        case U'『': return U"⠰⠤";
        case U'』': return U"⠤⠆";
        case U'"': return U"⠶";
        case U'-': return U"⠤";
        case U'~': return U"⠤⠤";
        case U':': return U"⠐⠂";
        case U';': return U"⠆";
        case U'…': return U"⠲⠲⠲";
        case U'‥': return U"⠲⠲";
        case U'%': return U"⠰⠏";
        case U'&': return U"⠰⠯";
        case U'#': return U"⠰⠩";
        case U'*': return U"⠰⠡";
        case U'@': return U"⠰⠪";
        case U'+': return U"⠢";
        case U'×': return U"⠡";
        case U'÷': return U"⠌";
        case U'=': return U"⠒⠒";
        case U'<': return U"⠔⠔";
        case U'>': return U"⠢⠢";
        case U'★': return U"⠰⠮⠆";
        case U'☆': return U"⠰⠮⠂";
        case U'●': return U"⠠⠵⠆";
        case U'○': return U"⠠⠵⠂";
        case U'◎': return U"⠠⠵⠲";
        case U'■': return U"⠠⠳⠆";
        case U'□': return U"⠠⠳⠂";
        case U'▲': return U"⠠⠱⠆";
        case U'△': return U"⠠⠱⠂";
        case U'▼': return U"⠰⠱⠆";
        case U'▽': return U"⠰⠱⠂";
        case U'◆': return U"⠨⠧⠆";
        case U'◇': return U"⠨⠧⠂";
        case U'〒': return U"⠰⠶⠬⠒⠐⠧⠴ ⠐⠥⠴⠐⠪⠒⠶⠆";
        // The spelling's mark for a character without a reading, already
        // reported where the reading failed.
        case U'〓': return U"⠿";
        default: return {};
        }
    }

    struct SymbolCells {
        char32_t symbol;
        std::u32string_view cells;
    };

    // English Braille inside a foreign-language quotation.
    static constexpr SymbolCells kEnglishSymbols[] = {
        {U',', U"⠂"}, {U'.', U"⠲"}, {U'!', U"⠖"}, {U'?', U"⠦"}, {U'\'', U"⠄"},
        {U':', U"⠒"}, {U';', U"⠆"}, {U'-', U"⠤"}, {U'/', U"⠌"},
    };

    // Computer Braille inside an information-processing passage.
    static constexpr SymbolCells kComputerSymbols[] = {
        {U',', U"⠂"},  {U'.', U"⠲"},  {U':', U"⠐⠂"}, {U';', U"⠆"},  {U'!', U"⠖"},
        {U'?', U"⠐⠦"}, {U'@', U"⠪"},  {U'#', U"⠩"},  {U'\\', U"⠫"}, {U'¥', U"⠫"},
        {U'$', U"⠹"},  {U'%', U"⠻"},  {U'&', U"⠯"},  {U'*', U"⠡"},  {U'|', U"⠳"},
        {U'+', U"⠬"},  {U'-', U"⠤"},  {U'/', U"⠌"},  {U'=', U"⠒⠒"}, {U'<', U"⠔⠔"},
        {U'>', U"⠢⠢"}, {U'^', U"⠘"},  {U'_', U"⠐⠤"}, {U'~', U"⠐⠉"}, {U'\'', U"⠄"},
    };

    bool writeQuotedSymbol(std::span<const SymbolCells> symbols)
    {
        const char32_t c = current();
        const auto found = std::find_if(symbols.begin(), symbols.end(),
                                        [c](const SymbolCells& s) { return s.symbol == c; });
        if (found == symbols.end())
            return false;
        emitSymbol(found->cells);
        // A number goes on over its decimal point and digit-group commas.
        if (context_ != Context::Number || (c != U'.' && c != U','))
            context_ = Context::Other;
        return true;
    }

    void writeUnknown()
    {
        out_.unwritten.push_back({source(), current()});
        emit(U'⠿', "*s");
        context_ = Context::Other;
    }

    // Ties the cells of each word together so that lines break between
    // words; blanks before the first word may begin a line.
    void tieWords()
    {
        std::vector<Cell>& cells = out_.cells;
        bool leading = true;
        for (std::size_t k = first_; k < cells.size(); ++k) {
            if (cells[k].dots == 0) {
                cells[k].kind = leading ? kLeadingBlank : kFree;
                continue;
            }
            leading = false;
            const bool tiedBefore = k > first_ && cells[k - 1].dots != 0;
            const bool tiedAfter = k + 1 < cells.size() && cells[k + 1].dots != 0;
            cells[k].kind = tiedAfter ? kTiedNext : tiedBefore ? kTiedPrevious : kFree;
        }
    }

    const std::vector<Unit>& units_;
    KanaBraille& out_;
    std::size_t first_ = 0;
    std::size_t i_ = 0;
    Context context_ = Context::None;
    Quote quote_ = Quote::None;
    bool capitalRun_ = false;
};

} // namespace

void KanaBrailleWriter::write(std::string_view spelling, KanaBraille& out) const
{
    std::vector<Unit> units;
    normalize(spelling, units);
    Writer(units, out).run();
}

} // namespace sorelume::reading
