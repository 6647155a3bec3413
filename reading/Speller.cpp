// SPDX-License-Identifier: LGPL-2.1-or-later
// The spelling rules. A text goes through four steps:
//   1. normalise: full-width ASCII to ASCII, half-width kana to full width,
//      ideographic space to space; bytes that are not UTF-8 become 〓;
//   2. analyse: user dictionary words first (longest match), MeCab for the
//      rest;
//   3. spell each word: its reading in Braille kana spelling (long vowels,
//      particles), numbers as digits, Latin as written;
//   4. join the words: a space before each independent word, none before
//      attached ones (分かち書き), compounds split where both parts are
//      units of their own.
#include "reading/Spelling.h"

#include "reading/Kana.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace sorelume::reading {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr char32_t kGeta = 0x3013;          // 〓
constexpr char32_t kLongVowel = 0x30FC;     // ー
constexpr char32_t kIterationMark = 0x3005; // 々
constexpr char32_t kNumberSign = 0x283C;    // ⠼, between two numbers written together
// Words the dictionary rates dearer than this are rare words or fragments
// of a longer word MeCab does not know (ヒラ ガナ); cheaper than
// kFrequentWordCost, a word is one of the commonest, a unit of its own
// that is never split (コントロール, not コン トロール).
constexpr int kRareWordCost = 7000;
constexpr int kFrequentWordCost = 2600;
// A loanword of two morae is a word of its own inside a compound only when
// it is common (ミニ, ケア, ギア, ノー); dearer ones are mostly pieces of
// longer words (イン in プラグイン, フォー in フォーマット).
constexpr int kCommonShortWordCost = 4600;
// A katakana name cheaper than this is mostly a common word as well
// (コール, メート): a word inside a compound too.
constexpr int kCommonNameCost = 3500;
// A loanword compound is divided into at most this many words, each of at
// most kLongestLoanword characters (the probes stay few).
constexpr int kMostLoanwords = 4;
constexpr std::size_t kLongestLoanword = 12;

enum class Kind : std::uint8_t {
    Word,     // an independent word: a space before it
    Attach,   // a particle, auxiliary or suffix: joined to the word before
    Prefix,   // joined to the word after
    Number,   // digits (and what reads with them)
    Latin,    // letters (with digits and signs between them)
    Open,     // opening bracket or quotation mark
    Close,    // closing bracket or quotation mark
    Punct,    // 、。！？・ and the like: joined before, nothing added after
    Symbol,   // other signs: joined on both sides
    Spaced,   // signs written with a space on both sides (@ &)
    Space,    // the text's own spaces, kept as they are
    Braille,  // Unicode Braille in the text, kept as it is
};

struct Token {
    std::size_t begin = 0, end = 0;           // in the normalised text
    std::size_t spellBegin = 0, spellEnd = 0; // in Work::spelled
    Kind kind = Kind::Word;
    int morae = 0;
    bool noun = false;          // may join a compound noun
    bool strong = false;        // a unit of its own inside a compound (3+ morae, or 2+ kanji)
    bool personSuffix = false;  // さん 様 君 氏 after a name: spaced
    bool proper = false;        // a proper noun (固有名詞)
    bool suffix = false;        // a noun suffix (都, 式): the compound goes on
    bool surname = false;
    bool givenName = false;     // 人名 名 of kanji: spaced from the family name before it (タナカ イチロー)
    bool endsAdverbialKu = false; // 形容詞 or たい in ～く: the next word is spaced
    bool verbStem = false;      // a verb in 連用形 (なさい joins it)
    bool phraseVerb = false;    // a verb the dictionary keeps whole with a particle inside (役に立つ)
    bool stemNoun = false;      // a verb's stem made a part of a compound noun (ゴミヒロイ)
    bool nativeCount = false;   // a number and its counter read the native way (ヒトリ, ミッカ)
    bool adverbialNoun = false; // a noun of time or amount that may stand as an adverb (今, 現在, 午後)
    bool mayEndInNai = false;   // an adjective of a noun and ない the dictionary keeps whole (仕方ない)
    bool mayHoldNo = false;     // a person's name of 3+ kanji: may be said with an unwritten の (平清盛)
    bool naiStem = false;       // a noun that ない follows as an adjective of its own (限り ない, 申し訳 ない)
    bool adjectiveStem = false; // an adjective's stem (うれし in うれしう)
    bool singleKanji = false;   // one kanji, for する joining it
    bool needsCharacterReadings = false; // unknown word: read character by character
    bool compound = false;      // a long noun that may hold two words (義務教育, アイスクリーム)
    bool fused = false;         // a word of kanji and kana that may hold two words (刻み煙草, 規則正しい)
    bool mixedScript = false;   // a noun of katakana and kanji (アメリカ合衆国, 抗ヒスタミン剤)
    bool place = false;         // a place name (地域: 岐阜, 新宿)
    bool pairedAdverb = false;  // an adverb in kana the dictionary keeps whole that may be two (もうすぐ)
    bool greeting = false;      // a greeting the dictionary keeps whole that may be a sentence (よろしくお願いします)
    bool divisionAfterPlace = false; // a noun led by 県, 市 … right after a place name (岐阜 県知事)
    bool divisionOfPlace = false; // 県, 市, 区 … as a suffix right after a place name (岐阜 県)
    bool wardBeforeDivision = false; // a place name ending in 東 西 南 北 before 区 (小倉北 区)
    bool nameBeforeSuffix = false; // a name of three kanji or more that may end in a long suffix (碓氷 峠)
    bool spacedBefore = false;  // a word of one kanji or an address's part spaced from the noun before (セカイ ハツ)
    std::size_t breakAt = kNone; // byte in Work::spelled where the dictionary marks two words (天照:大神)
    bool determiner = false;    // この その あの どの わが
    bool demonstrative = false; // a pronoun in kana of こ, そ, あ, ど (そこ, これ)
    bool katakanaStart = false; // spelled from katakana in the text
    bool loanword = false;      // a common noun written in katakana only (コーヒー)
    bool katakanaNoun = false;  // a noun in katakana the dictionary knows as a word, not a rare piece
    bool loanwordUnit = false;  // and a word of its own in a compound: three morae, or two and common (ミニ)
    int loanwordLength = 0;     // morae, as loanwordLength() counts them
    bool insideLoanword = false; // a piece of a katakana word MeCab cut (グッ|ドバイ): joined to the one before
    bool katakanaWord = false;  // written in katakana only
    bool sinoKanji = false;     // one kanji read the Chinese way in two morae (癌 ガン, 金 キン): a word before another
    bool nativeAfterSino = false; // one kanji read the native way right after a Chinese word (硫酸 塩 シオ)
    bool throughoutAfterNative = false; // 中 チュウ right after a native noun of one kanji or a place (体 中)
    bool counter = false;       // a counter (助数詞: 枚, 本)
    int cost = 0;               // the dictionary's cost of the word
    bool readInPieces = false;  // a compound's part the dictionary reads as two words or more
    bool personName = false;    // 人名: a suffix after it (作, 訳, 談) is spaced
    bool numeralWord = false;   // 何 or 数 read as a numeral: letters after it join (ナンcm)
    bool askingNumber = false;  // 何 read ナン: a noun it counts joins it (ナンモジ)
    bool letters = false;       // Latin with letters (particles after it are spaced)
    bool particle = false;      // 助詞 or 助動詞
    bool honorific = false;     // a verb stem after お/ご (お待ち): なさい after it is spaced
    bool classical = false;     // before して of the written language (今に, せず, 若く): joined
    bool teForm = false;        // て, で, じゃ, っこ: ない after it is spaced
    bool ordinal = false;       // a prefix that joins a number (第2, not 全 5カン)
    bool separable = false;     // a prefix spaced before a word of its own (旧 ザイバツ, 元 フクソーリ)
    bool separableBeforeName = false; // a prefix spaced before a name only (新 トーキョー)
    bool unit = false;          // a unit of measure in katakana (メートル): joins a number
    bool percent = false;       // digits with % (25%ビキ): the word after joins
    long long value = -1;       // the value of a plain number (no unit, no indicator)
    bool oneKanjiNumeral = false; // a number written with one kanji (一, 三)
    bool endsInSign = false;    // a number ending in a digit or sign (123ー): digits after it join
    bool foreignOpen = false;   // a foreign-language phrase starts here (⠦)
    bool foreignClose = false;  // and ends here (⠴)
    bool quoteAsIndicator = false; // a quotation mark written as the foreign indicator
    bool ownQuote = false;      // Latin spelled between its own ⠦ and ⠴ (U.S.A.)
};

// A word of a loanword compound as its neighbours see it.
struct LoanwordUnit {
    int morae = 0;
    int length = 0; // morae, as loanwordLength() counts them
    int cost = 0;   // the dictionary's
};

// Half-width katakana U+FF61..U+FF9F in full width.
constexpr char32_t kHalfWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// The voiced (dakuten) form of a kana, or 0.
char32_t voiced(char32_t c) {
    if (c == 0x30A6) return 0x30F4; // ウ -> ヴ
    if (c == 0x30EF) return 0x30F7; // ワ -> ヷ
    if (c == 0x30F2) return 0x30FA; // ヲ -> ヺ
    if ((c >= 0x30AB && c <= 0x30C2 && (c - 0x30AB) % 2 == 0) || (c >= 0x30C4 && c <= 0x30C8 && (c - 0x30C4) % 2 == 0))
        return c + 1;
    if (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) return c + 1;
    if ((c >= 0x304B && c <= 0x3062 && (c - 0x304B) % 2 == 0) || (c >= 0x3064 && c <= 0x3068 && (c - 0x3064) % 2 == 0))
        return c + 1;
    if (c >= 0x306F && c <= 0x307B && (c - 0x306F) % 3 == 0) return c + 1;
    return 0;
}
char32_t semivoiced(char32_t c) {
    if ((c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) || (c >= 0x306F && c <= 0x307B && (c - 0x306F) % 3 == 0))
        return c + 2;
    return 0;
}

// Roman numerals Ⅰ..ⅿ as letters.
std::string_view romanNumeral(char32_t c) {
    static constexpr std::string_view upper[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X",
                                                 "XI", "XII", "L", "C", "D", "M"};
    static constexpr std::string_view lower[] = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x",
                                                 "xi", "xii", "l", "c", "d", "m"};
    if (c >= 0x2160 && c <= 0x216F) return upper[c - 0x2160];
    if (c >= 0x2170 && c <= 0x217F) return lower[c - 0x2170];
    return {};
}

bool isOpening(char32_t c) {
    switch (c) {
    case '(': case '[': case '{': case 0x300C: case 0x300E: case 0x3014: case 0x3008: case 0x300A: case 0x3010:
    case 0x201C: case 0x2018: case 0x3016: case 0x3018: case 0x301D:
        return true;
    default:
        return false;
    }
}
bool isClosing(char32_t c) {
    switch (c) {
    case ')': case ']': case '}': case 0x300D: case 0x300F: case 0x3015: case 0x3009: case 0x300B: case 0x3011:
    case 0x201D: case 0x2019: case 0x3017: case 0x3019: case 0x301F:
        return true;
    default:
        return false;
    }
}
bool isPunctuation(char32_t c) {
    switch (c) {
    case 0x3001: case 0x3002: case 0x30FB: case '!': case '?': case ',': case '.': case ':': case ';':
    case 0x2026: case 0x2025: case 0xFF64: case 0xFF61:
        return true;
    default:
        return false;
    }
}

// Marks read by their names (ditto marks and the like).
std::string_view symbolName(char32_t c) {
    switch (c) {
    case 0x4EDD: return "ドージョー";      // 仝
    case 0x3003: return "オナジク";        // 〃
    case 0x303B: return "ニノジテン";      // 〻
    case 0x3031: case 0x3032: return "クノジテン";
    case 0x3033: case 0x3034: return "クノジテン ウエ";
    case 0x3035: return "クノジテン シタ";
    default: return {};
    }
}

// Kanji numerals.
int kanjiDigit(char32_t c) {
    switch (c) {
    case 0x3007: case 0x96F6: return 0; // 〇 零
    case 0x4E00: return 1; case 0x4E8C: return 2; case 0x4E09: return 3; case 0x56DB: return 4;
    case 0x4E94: return 5; case 0x516D: return 6; case 0x4E03: return 7; case 0x516B: return 8;
    case 0x4E5D: return 9;
    default: return -1;
    }
}
int kanjiPlace(char32_t c) { // 十 百 千
    return c == 0x5341 ? 10 : c == 0x767E ? 100 : c == 0x5343 ? 1000 : 0;
}
std::string_view bigUnitKana(char32_t c) { // 万 億 兆 read in kana
    return c == 0x4E07 ? "マン" : c == 0x5104 ? "オク" : c == 0x5146 ? "チョー" : std::string_view{};
}

// The readings of the days of a month that are not number + ニチ.
std::string_view dayReading(int day) {
    switch (day) {
    case 1: return "ツイタチ"; case 2: return "フツカ"; case 3: return "ミッカ"; case 4: return "ヨッカ";
    case 5: return "イツカ"; case 6: return "ムイカ"; case 7: return "ナノカ"; case 8: return "ヨーカ";
    case 9: return "ココノカ"; case 10: return "トオカ"; case 20: return "ハツカ";
    default: return {};
    }
}

// Native Japanese counting (ひとつ, ふたり): written in kana.
std::string_view nativeCount(int n, std::string_view counter) {
    if (counter == "人") return n == 1 ? "ヒトリ" : n == 2 ? "フタリ" : std::string_view{};
    if (counter == "つ") {
        static constexpr std::string_view counts[] = {"", "ヒトツ", "フタツ", "ミッツ", "ヨッツ", "イツツ",
                                                      "ムッツ", "ナナツ", "ヤッツ", "ココノツ"};
        return n >= 1 && n <= 9 ? counts[n] : std::string_view{};
    }
    return {};
}

} // namespace

struct Speller::Work {
    std::string norm;                       // the normalised text
    std::vector<std::size_t> normSource;    // per byte of norm: input byte offset (one more at the end)
    std::vector<Morpheme> morphemes;
    std::vector<Morpheme> characterMorphemes;
    std::vector<Token> tokens;
    std::string spelled;                    // spellings of the tokens
    std::vector<std::size_t> spelledSource; // per byte of spelled: offset in norm
    std::vector<char32_t> base, spoken;     // a word's reading and pronunciation while merging
    std::vector<SpellingDiagnostic>* diagnostics = nullptr;
    bool uOnbinFollows = false;             // た, たり or て follows the word being spelled
    std::string partReading, partPronunciation; // a compound's part read in pieces
    std::string probe;                      // a text asked about while splitting a word
    std::vector<std::size_t> spacedLinks;   // offsets in the segment of words spaced by divideWordByWord
    std::vector<std::size_t> repeatedAt;    // offsets of 々 read as the kanji before them
    std::vector<Morpheme> partEntries;      // the dictionary's entries for a compound's last part
    // Dividing a katakana compound: character starts, and the best division
    // of the text up to each of them.
    struct Division {
        int parts = 0;
        long cost = 0;
        std::size_t from = kNone; // the character where the last part starts
        LoanwordUnit last;        // the last part
    };
    std::vector<std::size_t> characterStarts;
    std::vector<Division> divisions;
    // The dictionary's words in the compound being divided, norm[wordsFrom,
    // wordsTo), found when a part is first asked about (wordsAsked): no
    // other part is worth analysing.
    bool wordsAsked = false;
    bool wordsFound = false;
    std::size_t wordsFrom = 0, wordsTo = 0;
    std::vector<DictionaryWord> dictionaryWords;
    std::vector<char> wordsLookedUp;
    // What spellPart said of each part of it (from a character, by length
    // in characters), for the divisions with and without two-mora words.
    struct PartProbe {
        bool asked = false;
        bool word = false;
        int morae = 0;
        int cost = 0;
    };
    std::vector<PartProbe> partProbes;
    // What spellPart said of the loanword parts of earlier compounds, by
    // their text: the same compounds come again and again in a document.
    // What it says depends on a part's text alone. At most kKnownPartsMost,
    // then forgotten.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, PartProbe, TextHash, std::equal_to<>> knownParts;
    static constexpr std::size_t kKnownPartsMost = 4096;
    // Readings of kanji compounds MeCab cuts into pieces (may be null), and
    // what re-reading a run of pieces needs: each piece's dictionary
    // entries, the entries chosen, and the pronunciations made for runs
    // read as one noun (a deque: the morphemes point into its strings).
    const CompoundReadings* compoundReadings = nullptr;
    std::vector<std::vector<Morpheme>> pieceEntries;
    std::vector<Morpheme> chosenPieces;
    std::deque<std::string> compoundPronunciations;
    std::string ownReading; // a kanji's own reading, as said (readCharacters)
    // Readings of people's full names (may be null), the run of kanji asked
    // about, and the pronunciations made for the names read from it.
    const CompoundReadings* nameReadings = nullptr;
    std::string nameRun;
    std::deque<std::string> namePronunciations;
    std::vector<std::size_t> runStarts; // the characters of a run being cut again
    static constexpr std::size_t kLongestRecutCompound = 8; // characters
    static constexpr std::size_t kMostRecutPieces = 4;

    void clear() {
        norm.clear();
        normSource.clear();
        tokens.clear();
        spelled.clear();
        spelledSource.clear();
    }

    void append(char32_t c, std::size_t source) {
        std::size_t before = spelled.size();
        appendUtf8(spelled, c);
        for (std::size_t k = before; k < spelled.size(); ++k) spelledSource.push_back(source);
    }
    void append(std::string_view s, std::size_t source) {
        for (std::size_t i = 0, n = 0; i < s.size(); i += n) append(decodeUtf8(s, i, n), source);
    }

    void normalise(std::string_view input);
    void analyse(Analyzer& analyzer, const UserDictionary* user);
    void analyseSegment(Analyzer& analyzer, std::size_t begin, std::size_t end);
    void keepRepeatedKanaWhole(Analyzer& analyzer, std::string_view text);
    void readKaAfterQuestionWord(Analyzer& analyzer, std::string_view text);
    void splitAdverbBeforeWord(Analyzer& analyzer, std::string_view text);
    void joinFillerToNoun(Analyzer& analyzer, std::string_view text);
    void readRepeatedKanjiWhole(Analyzer& analyzer, std::string_view text);
    void readZutsuAsParticle(Analyzer& analyzer, std::string_view text);
    void readHistoricalVerbEndings(Analyzer& analyzer, std::string_view text);
    void readFreeFormsAtWordStart(Analyzer& analyzer, std::string_view text);
    void divideWordByWord(Analyzer& analyzer, std::string_view text);
    void readRepeatedWordAlike(std::string_view text);
    void joinDrawnOutCry(std::string_view text);
    void readDrawnOutVowelsAsLong(Analyzer& analyzer, std::string_view text);
    void addMorphemes(Analyzer& analyzer, std::size_t segmentBegin, std::size_t segmentEnd);
    bool isActionDoneAtOnce(Analyzer& analyzer, const Morpheme& m, std::string_view word);
    bool headsWithLexicalisedNumeral(Analyzer& analyzer, std::string_view word, std::string_view spelling);
    bool isMadeFromIdiomWithNumeral(Analyzer& analyzer, std::string_view word, std::string_view spelling);
    void readCompoundsFromTable(Analyzer& analyzer, std::string_view text);
    void readKanaCompoundsFromTable(Analyzer& analyzer, std::string_view text);
    bool rereadKanaCompound(Analyzer& analyzer, std::string_view text, std::size_t first, std::size_t last,
                            std::string_view reading);
    void readFullNames(std::string_view text);
    bool readFullName(std::string_view text, std::size_t first, std::size_t last, std::string_view entry);
    bool isOneKanaCompound(std::string_view text, std::size_t first, std::size_t last, std::string_view reading) const;
    void joinKanaCompound(std::size_t first, std::size_t last, std::string_view reading);
    static Morpheme compoundNoun(std::size_t offset, std::size_t length, int cost, std::string_view reading,
                                 std::string_view pronunciation);
    bool rereadCompound(Analyzer& analyzer, std::string_view text, std::size_t first, std::size_t last,
                        std::string_view reading);
    bool piecesReadAs(std::size_t first, std::size_t last, std::string_view reading) const;
    bool alignRunToPieces(Analyzer& analyzer, std::string_view text, std::size_t first, std::size_t last,
                          std::string_view reading, bool unknownKanjiTakesAny);
    bool alignToPieces(std::string_view reading, std::size_t piece, std::size_t at);
    // Gives each piece from morphemes[first] on whose chosen entry
    // (chosenPieces) reads otherwise than MeCab read it that entry, in the
    // piece's place; mark(k, piece, entry) lets a rule mark the entry first.
    template <typename Mark> void takeChosenReadings(std::size_t first, Mark mark) {
        for (std::size_t k = 0; k < chosenPieces.size(); ++k) {
            Morpheme& own = morphemes[first + k];
            if (chosenPieces[k].reading == own.reading) continue;
            Morpheme read = chosenPieces[k];
            read.offset = own.offset;
            read.length = own.length;
            mark(k, own, read);
            own = read;
        }
    }
    bool cutRunAgain(Analyzer& analyzer, std::string_view run, std::string_view reading, std::size_t runBegin);
    void replaceRunWithChosen(std::size_t first, std::size_t last);
    bool recutCompound(Analyzer& analyzer, std::string_view run, std::string_view reading, std::size_t from,
                       std::size_t at, int piecesLeft);
    void addGap(std::size_t begin, std::size_t end);
    std::size_t addNumber(Analyzer& analyzer, std::size_t first, std::size_t segmentBegin);
    bool addNativeCount(Analyzer& analyzer, std::size_t begin, int digit, const Morpheme& next, std::size_t nextBegin);
    long long appendNumeral(std::size_t begin, std::size_t end, bool dateFollows);
    void addTwoKanjiWord(std::size_t begin, std::size_t end, std::string_view first, std::string_view second);
    void spellKana(Token& t, const Morpheme& m);
    std::size_t spellLastPart(const Token& whole, std::size_t at, const Morpheme& m, Token& part);
    void spellAscii(Token& t);
    void readCharacters(Analyzer& analyzer, Token& t);
    void readAsSuffix(Analyzer& analyzer, std::size_t index);
    void readThroughout(Analyzer& analyzer, std::size_t index);
    void readPrefixAsNext(Analyzer& analyzer, std::size_t index);
    void join(Spelling& out) const;
    char lastVowel(const Token& t) const;
    char32_t lastKana(const Token& t) const;
    void joinSmallKana(Token& t);
    void markPhrases();
    void writeLeadingNumeral(Token& t);
    bool splitNumeralPair(const Token& t);
    bool splitBeforeInnerOne(Analyzer& analyzer, const Token& t);
    bool readAsCount(Analyzer& analyzer, Token& t);
    std::size_t splitCompound(Analyzer& analyzer, std::size_t index);
    bool readPartAsWholeEnds(Analyzer& analyzer, std::string_view wholeSpelling, Token& part);
    int prefixMoraeBefore(std::size_t index) const;
    std::size_t spellLastPartAsWholeEnds(Analyzer& analyzer, const Token& whole, std::size_t at, Token& part);
    std::size_t divideLoanwords(Analyzer& analyzer, std::size_t index);
    void divideIntoWords(Analyzer& analyzer, bool shortWords);
    std::size_t splitFused(Analyzer& analyzer, std::size_t index);
    std::size_t splitAtParticle(Analyzer& analyzer, std::size_t index);
    bool spaceNai(Analyzer& analyzer, Token& t);
    bool spaceAfterUnwrittenNo(Analyzer& analyzer, Token& t);
    bool isVerbStemInNoun(const Token& t, const Morpheme& m, std::size_t k, std::size_t segmentBegin) const;
    std::size_t splitAtScript(std::size_t index);
    bool cutAtLastPart(const Token& whole, std::size_t at, const Morpheme& m, Token& left, Token& right);
    std::size_t splitDivision(Analyzer& analyzer, std::size_t index);
    void markAddressAndOneKanjiWords(Token& t, const Morpheme& m, std::size_t k, std::size_t segmentBegin,
                                     std::string_view surface);
    std::size_t splitWard(Analyzer& analyzer, std::size_t index);
    void spaceSexagenaryName(Token& t, std::string_view surface);
    std::size_t splitLongSuffix(Analyzer& analyzer, std::size_t index);
    std::size_t splitGreeting(Analyzer& analyzer, std::size_t index);
    void spaceAdverbs(Analyzer& analyzer, Token& t);
    void keepLoanwordFragmentsTogether(std::size_t first);
    bool spellPart(Analyzer& analyzer, std::size_t begin, std::size_t end, bool katakana, Token& part,
                   bool oneKanji = false, bool afterOneKanji = false);
    bool mayBeDictionaryWord(Analyzer& analyzer, std::size_t begin, std::size_t end);
    const PartProbe& probeLoanwordPart(Analyzer& analyzer, std::size_t from, std::size_t to);
};

// The text in the forms the rules read: full-width ASCII, half-width kana
// and separate voiced marks joined, iteration marks spelled out; bytes that
// are not UTF-8 become 〓 with a diagnostic.
void Speller::Work::normalise(std::string_view input) {
    norm.reserve(input.size());
    normSource.reserve(input.size() + 1);
    auto put = [&](char32_t c, std::size_t source) {
        std::size_t before = norm.size();
        appendUtf8(norm, c);
        for (std::size_t k = before; k < norm.size(); ++k) normSource.push_back(source);
    };
    std::size_t i = 0;
    while (i < input.size()) {
        std::size_t n;
        char32_t c = decodeUtf8(input, i, n);
        // Most of a text is kanji, kana and ASCII that stay as they are: a
        // run of them is copied in one piece, without the tests below.
        auto keptAsIs = [](char32_t k) {
            return (k < 0x80 && k != '\t') || isHiragana(k) || isKatakana(k) || isKanji(k);
        };
        if (keptAsIs(c)) {
            std::size_t end = i;
            do {
                for (std::size_t b = 0; b < n; ++b) normSource.push_back(end);
                end += n;
            } while (end < input.size() && keptAsIs(decodeUtf8(input, end, n)));
            norm.append(input.data() + i, end - i);
            i = end;
            continue;
        }
        if (c == kInvalid) {
            std::size_t start = i;
            while (i < input.size() && decodeUtf8(input, i, n) == kInvalid) i += n;
            char bytes[64];
            std::string message = "the bytes";
            for (std::size_t k = start; k < i && k < start + 8; ++k) {
                std::snprintf(bytes, sizeof bytes, " %02X", static_cast<unsigned char>(input[k]));
                message += bytes;
            }
            message += " are not valid UTF-8, written as 〓";
            diagnostics->push_back({start, i - start, std::move(message)});
            put(kGeta, start);
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5D) c -= 0xFEE0;         // full-width ASCII
        else if (c == 0x3000 || c == '\t') c = ' ';
        else if (c == 0xFFE5) c = '\\';                      // ￥
        else if (c >= 0xFF61 && c <= 0xFF9F) {               // half-width kana
            c = kHalfWidthKana[c - 0xFF61];
            std::size_t m;
            char32_t next = i + n < input.size() ? decodeUtf8(input, i + n, m) : 0;
            if ((next == 0xFF9E || next == 0x3099) && voiced(c)) { c = voiced(c); n += m; }
            else if ((next == 0xFF9F || next == 0x309A) && semivoiced(c)) { c = semivoiced(c); n += m; }
        } else if (c == 0x3099 || c == 0x309A || c == 0x309B || c == 0x309C) {
            // A (semi-)voiced mark, combining or typed after a kana, joins
            // the kana before it; when that kana has no such form, it is a
            // mark of pronunciation Braille cannot write, and is left out.
            std::size_t last = norm.size();
            std::size_t lastStart = last;
            while (lastStart > 0 && (static_cast<unsigned char>(norm[lastStart - 1]) & 0xC0) == 0x80) --lastStart;
            if (lastStart > 0) --lastStart;
            std::size_t m;
            char32_t before = last > 0 ? decodeUtf8(norm, lastStart, m) : 0;
            bool isVoicedMark = c == 0x3099 || c == 0x309B;
            if (!isHiragana(before) && !isKatakana(before)) {
                if (c == 0x309B || c == 0x309C) put(c, i); // a mark of its own
                i += n;
                continue;
            }
            char32_t joined = isVoicedMark ? voiced(before) : semivoiced(before);
            if (joined) {
                std::size_t source = normSource[lastStart];
                norm.resize(lastStart);
                normSource.resize(lastStart);
                put(joined, source);
            }
            i += n;
            continue;
        } else if (std::size_t lastLength; c == 0x303B && norm.size() >= 3 &&
                                           isKanji(decodeUtf8(norm, norm.size() - 3, lastLength))) {
            // 〻 after a kanji repeats it as 々 does (屡〻 is 屡々).
            c = kIterationMark;
        } else if (c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE) { // ゝ ゞ ヽ ヾ
            // Repeats the kana before it, voiced for ゞ and ヾ.
            std::size_t lastStart = norm.size();
            while (lastStart > 0 && (static_cast<unsigned char>(norm[lastStart - 1]) & 0xC0) == 0x80) --lastStart;
            if (lastStart > 0) --lastStart;
            std::size_t m;
            char32_t before = lastStart < norm.size() ? decodeUtf8(norm, lastStart, m) : 0;
            if (isHiragana(before) || isKatakana(before)) {
                char32_t plain = before;
                if (voiced(before - 1) == before) plain = before - 1;
                else if (semivoiced(before - 2) == before) plain = before - 2;
                bool wantVoiced = c == 0x309E || c == 0x30FE;
                char32_t repeated = wantVoiced && voiced(plain) ? voiced(plain) : plain;
                if (c == 0x309D || c == 0x309E) repeated = isKatakana(repeated) ? repeated - 0x60 : repeated;
                else repeated = isHiragana(repeated) ? repeated + 0x60 : repeated;
                put(repeated, i);
                i += n;
                continue;
            }
        } else if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
            // Latin letters with accents are written without them (café).
            static constexpr char plain[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
            c = static_cast<unsigned char>(plain[c - 0xC0]);
        } else if (std::string_view roman = romanNumeral(c); !roman.empty()) {
            for (char r : roman) put(static_cast<char32_t>(r), i);
            i += n;
            continue;
        }
        put(c, i);
        i += n;
    }
    normSource.push_back(input.size());
}

// Words and readings: the user dictionary first, MeCab for the rest, in
// segments split at line feeds and Braille characters.
void Speller::Work::analyse(Analyzer& analyzer, const UserDictionary* user) {
    std::size_t segment = 0;
    std::size_t i = 0;
    while (i < norm.size()) {
        std::size_t n;
        char32_t c = decodeUtf8(norm, i, n);
        if (const UserDictionary::Entry* entry = user ? user->longestMatch(std::string_view(norm).substr(i)) : nullptr) {
            analyseSegment(analyzer, segment, i);
            Token t;
            t.begin = i;
            t.end = i + entry->word.size();
            t.spellBegin = spelled.size();
            // The spelling's characters map onto the word's in proportion.
            std::size_t count = characterCount(entry->spelling), k = 0;
            std::size_t wordChars = characterCount(entry->word);
            for (std::size_t j = 0, m = 0; j < entry->spelling.size(); j += m, ++k) {
                char32_t s = decodeUtf8(entry->spelling, j, m);
                std::size_t target = count ? k * wordChars / count : 0, at = i;
                for (std::size_t w = 0, wm = 0; w < target; ++w, at += wm) decodeUtf8(norm, at, wm);
                append(s, at);
            }
            t.spellEnd = spelled.size();
            t.kind = entry->joining == UserDictionary::Joining::AttachBefore ? Kind::Attach
                     : entry->joining == UserDictionary::Joining::AttachAfter ? Kind::Prefix
                                                                               : Kind::Word;
            t.morae = moraeOf(entry->spelling);
            tokens.push_back(t);
            i = t.end;
            segment = i;
            continue;
        }
        if (isBraillePattern(c) || c == '\n' || c == '\r') {
            // Braille is kept as it is; a line feed ends a sentence for MeCab.
            analyseSegment(analyzer, segment, i);
            Token t;
            t.begin = i;
            t.end = i + n;
            t.spellBegin = spelled.size();
            append(c, i);
            t.spellEnd = spelled.size();
            t.kind = c == '\n' || c == '\r' ? Kind::Space : Kind::Braille;
            tokens.push_back(t);
            segment = i + n;
        }
        i += n;
    }
    analyseSegment(analyzer, segment, norm.size());
}

void Speller::Work::analyseSegment(Analyzer& analyzer, std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    std::size_t tokensBefore = tokens.size();
    std::string_view segment = std::string_view(norm).substr(begin, end - begin);
    analyzer.analyze(segment, morphemes);
    // The passes for rare kana and marks run only where the segment has
    // them, found in one pass (a search for each would stop at nearly every
    // kana, all of which start with the same byte).
    bool oldKana = false, repeatMark = false, kanaFu = false, kanaDu = false;
    for (std::size_t i = 0, n = 0; i < segment.size(); i += n) {
        switch (decodeUtf8(segment, i, n)) {
        case U'ゐ': case U'ゑ': oldKana = true; break;
        case U'々': repeatMark = true; break;
        case U'ふ': kanaFu = true; break;
        case U'づ': kanaDu = true; break;
        default: break;
        }
    }
    // ゐ and ゑ are the historical spelling of い and え: MeCab may know a
    // word only in the modern one (ゐなか as いなか; letters of the same
    // length). The analysis in fewer words is kept.
    if (oldKana) {
        probe.assign(segment);
        for (std::size_t at = 0; (at = probe.find("ゐ", at)) != std::string::npos;) probe.replace(at, 3, "い");
        for (std::size_t at = 0; (at = probe.find("ゑ", at)) != std::string::npos;) probe.replace(at, 3, "え");
        analyzer.analyze(probe, characterMorphemes);
        if (characterMorphemes.size() < morphemes.size()) morphemes.swap(characterMorphemes);
    }
    if (repeatMark) readRepeatedKanjiWhole(analyzer, segment);
    keepRepeatedKanaWhole(analyzer, std::string_view(norm).substr(begin, end - begin));
    readKaAfterQuestionWord(analyzer, std::string_view(norm).substr(begin, end - begin));
    splitAdverbBeforeWord(analyzer, segment);
    joinFillerToNoun(analyzer, std::string_view(norm).substr(begin, end - begin));
    if (kanaDu) readZutsuAsParticle(analyzer, segment);
    if (kanaFu) readHistoricalVerbEndings(analyzer, segment);
    readFreeFormsAtWordStart(analyzer, segment);
    divideWordByWord(analyzer, segment);
    readRepeatedWordAlike(segment);
    joinDrawnOutCry(std::string_view(norm).substr(begin, end - begin));
    readDrawnOutVowelsAsLong(analyzer, std::string_view(norm).substr(begin, end - begin));
    readFullNames(std::string_view(norm).substr(begin, end - begin));
    readCompoundsFromTable(analyzer, std::string_view(norm).substr(begin, end - begin));
    addMorphemes(analyzer, begin, end);
    // Words the dictionary does not know are read character by character;
    // that analysis replaces the morphemes, which are all spelled by now.
    for (std::size_t k = tokensBefore; k < tokens.size(); ++k) {
        if (tokens[k].needsCharacterReadings) readCharacters(analyzer, tokens[k]);
        else if (tokens[k].nativeAfterSino) readAsSuffix(analyzer, k);
        else if (tokens[k].throughoutAfterNative) readThroughout(analyzer, k);
        else if (tokens[k].kind == Kind::Prefix && tokens[k].singleKanji) readPrefixAsNext(analyzer, k);
    }
    keepLoanwordFragmentsTogether(tokensBefore);
    for (std::size_t k = tokensBefore; k < tokens.size(); ++k)
        if (tokens[k].mayHoldNo && spaceAfterUnwrittenNo(analyzer, tokens[k])) continue;
        else if (tokens[k].nameBeforeSuffix && splitLongSuffix(analyzer, k)) ++k;
        else if (tokens[k].compound) k += splitCompound(analyzer, k);
        else if (tokens[k].phraseVerb) k += splitAtParticle(analyzer, k);
        else if (tokens[k].mayEndInNai && spaceNai(analyzer, tokens[k])) tokens[k].fused = false;
        else if (tokens[k].fused) k += splitFused(analyzer, k);
        else if (tokens[k].mixedScript) k += splitAtScript(k);
        else if (tokens[k].divisionAfterPlace) k += splitDivision(analyzer, k);
        else if (tokens[k].wardBeforeDivision) k += splitWard(analyzer, k);
        else if (tokens[k].greeting) k += splitGreeting(analyzer, k);
        else if (tokens[k].pairedAdverb) spaceAdverbs(analyzer, tokens[k]);
}

// 々 that MeCab leaves standing alone after a kanji (呉 + 々) repeats that
// kanji, and the dictionary may know the word with the kanji written twice
// (呉呉 クレグレ, not ゴゴ). The text is analysed again so; the new analysis
// is kept only where each repeated kanji falls inside one known word with
// the kanji it repeats, or is that kanji's word again.
void Speller::Work::readRepeatedKanjiWhole(Analyzer& analyzer, std::string_view text) {
    static constexpr std::string_view kMark = "々";
    probe.assign(text);
    repeatedAt.clear();
    for (const Morpheme& m : morphemes) {
        for (std::size_t i = m.offset; i + kMark.size() <= m.offset + m.length && i >= kMark.size(); i += kMark.size()) {
            if (text.substr(i, kMark.size()) != kMark) break;
            std::size_t n;
            // Only a kanji of the same length can stand in its place: the
            // offsets of the analysis stay those of the text.
            if (!isKanji(decodeUtf8(probe, i - kMark.size(), n)) || n != kMark.size()) return;
            probe.replace(i, kMark.size(), probe, i - kMark.size(), kMark.size());
            repeatedAt.push_back(i);
        }
    }
    if (repeatedAt.empty()) return;
    analyzer.analyze(probe, characterMorphemes);
    for (std::size_t at : repeatedAt) {
        auto covering = std::find_if(characterMorphemes.begin(), characterMorphemes.end(), [&](const Morpheme& m) {
            return m.offset <= at && at < m.offset + m.length;
        });
        if (covering == characterMorphemes.end() || !covering->known || covering->reading.empty()) return;
        if (covering->offset + kMark.size() <= at) continue; // one word with the kanji before
        // Or the same word again (小 小: a prefix said twice).
        const Morpheme* before = covering == characterMorphemes.begin() ? nullptr : &*(covering - 1);
        if (!before || covering->offset != at || before->offset + before->length != at ||
            before->length != kMark.size() || before->reading != covering->reading ||
            before->partOfSpeech != covering->partOfSpeech)
            return;
    }
    morphemes.swap(characterMorphemes);
}

// A word of two kana said twice (いよいよ, そろそろ) is one word when the
// dictionary has it whole as an adverb or noun, however MeCab cut it (い + よい + よ): the cut is
// an analysis of the context, not of the word.
void Speller::Work::keepRepeatedKanaWhole(Analyzer& analyzer, std::string_view text) {
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        std::size_t at = morphemes[i].offset, n1, n2, n3, n4;
        if (at >= text.size()) continue;
        char32_t a = decodeUtf8(text, at, n1);
        if (!isHiragana(a) || at + n1 >= text.size()) continue;
        char32_t b = decodeUtf8(text, at + n1, n2);
        std::size_t half = n1 + n2;
        if (!isHiragana(b) || at + 2 * half > text.size()) continue;
        if (decodeUtf8(text, at + half, n3) != a || decodeUtf8(text, at + half + n3, n4) != b) continue;
        std::size_t runEnd = at + 2 * half, last = i;
        while (last < morphemes.size() && morphemes[last].offset + morphemes[last].length < runEnd) ++last;
        if (last == i || last == morphemes.size() || morphemes[last].offset + morphemes[last].length != runEnd) continue;
        analyzer.lookUp(text.substr(at, 2 * half), characterMorphemes);
        const Morpheme* whole = nullptr;
        for (const Morpheme& entry : characterMorphemes)
            if ((entry.partOfSpeech == "副詞" || entry.partOfSpeech == "名詞") && (!whole || entry.cost < whole->cost))
                whole = &entry;
        if (!whole) continue;
        Morpheme kept = *whole;
        kept.known = true;
        kept.offset = at;
        kept.length = 2 * half;
        morphemes[i] = kept;
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
}

// か right after a question word makes it indefinite (誰か, 何か): MeCab
// may read it into a verb in kana instead (誰 + かい(ます)), which no
// question word stands before without a particle. The rest is read again
// after the particle; kept only when it starts with a verb.
// An adverb the dictionary keeps whole of an adverb in kana and a word of
// kanji (もう少し, たった今) is the two words it is made of: モー スコシ,
// タッタ イマ.
void Speller::Work::splitAdverbBeforeWord(Analyzer& analyzer, std::string_view text) {
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        if (morphemes[i].partOfSpeech != "副詞" || !morphemes[i].known) continue;
        std::size_t offset = morphemes[i].offset, length = morphemes[i].length;
        std::string_view surface = text.substr(offset, length);
        std::size_t kanaEnd = 0, n = 0;
        while (kanaEnd < surface.size() && isHiragana(decodeUtf8(surface, kanaEnd, n))) kanaEnd += n;
        if (kanaEnd < 6 || kanaEnd >= surface.size() || !isKanji(decodeUtf8(surface, kanaEnd, n))) continue;
        analyzer.lookUp(surface.substr(0, kanaEnd), characterMorphemes);
        auto adverb = std::find_if(characterMorphemes.begin(), characterMorphemes.end(),
                                   [](const Morpheme& m) { return m.partOfSpeech == "副詞"; });
        if (adverb == characterMorphemes.end()) continue;
        Morpheme front = *adverb;
        front.known = true;
        front.offset = offset;
        front.length = kanaEnd;
        analyzer.analyze(surface.substr(kanaEnd), characterMorphemes);
        if (characterMorphemes.empty() ||
            std::any_of(characterMorphemes.begin(), characterMorphemes.end(), [](const Morpheme& m) { return !m.known; }))
            continue;
        for (Morpheme& m : characterMorphemes) m.offset += offset + kanaEnd;
        morphemes[i] = front;
        morphemes.insert(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1, characterMorphemes.begin(),
                         characterMorphemes.end());
        i += characterMorphemes.size();
    }
}

void Speller::Work::readKaAfterQuestionWord(Analyzer& analyzer, std::string_view text) {
    static constexpr std::string_view kQuestionWords[] = {"誰", "だれ", "何", "なに", "どこ", "いつ", "どれ", "どちら", "どっち"};
    static constexpr std::string_view kKa = "か";
    for (std::size_t i = 0; i + 1 < morphemes.size(); ++i) {
        const Morpheme& word = morphemes[i];
        const Morpheme& verb = morphemes[i + 1];
        std::string_view surface = text.substr(word.offset, word.length);
        if (word.subclass1 != "代名詞" || verb.partOfSpeech != "動詞" || verb.offset != word.offset + word.length) continue;
        if (std::find(std::begin(kQuestionWords), std::end(kQuestionWords), surface) == std::end(kQuestionWords)) continue;
        std::string_view verbText = text.substr(verb.offset, verb.length);
        if (verbText.size() <= kKa.size() || !verbText.starts_with(kKa)) continue;
        analyzer.lookUp(kKa, characterMorphemes);
        auto particle = std::find_if(characterMorphemes.begin(), characterMorphemes.end(),
                                     [](const Morpheme& m) { return m.partOfSpeech == "助詞"; });
        if (particle == characterMorphemes.end()) continue;
        Morpheme ka = *particle;
        ka.known = true;
        ka.offset = verb.offset;
        ka.length = kKa.size();
        std::size_t restAt = verb.offset + kKa.size();
        analyzer.analyze(text.substr(restAt), characterMorphemes);
        if (characterMorphemes.empty() || characterMorphemes[0].partOfSpeech != "動詞" || !characterMorphemes[0].known) continue;
        morphemes.resize(i + 1);
        morphemes.push_back(ka);
        for (Morpheme m : characterMorphemes) {
            m.offset += restAt;
            morphemes.push_back(m);
        }
    }
}

static bool isKanaOnly(std::string_view s);
static bool hasHiragana(std::string_view s);

// A filler in kana glued to a noun in kana (え + き) is a noun the
// dictionary has whole (えき) rather than a hesitation, which stands apart.
void Speller::Work::joinFillerToNoun(Analyzer& analyzer, std::string_view text) {
    for (std::size_t i = 0; i + 1 < morphemes.size(); ++i) {
        const Morpheme& filler = morphemes[i];
        const Morpheme& noun = morphemes[i + 1];
        if (filler.partOfSpeech != "フィラー" || noun.partOfSpeech != "名詞" || noun.offset != filler.offset + filler.length)
            continue;
        std::string_view whole = text.substr(filler.offset, filler.length + noun.length);
        if (!isKanaOnly(whole)) continue;
        analyzer.lookUp(whole, characterMorphemes);
        const Morpheme* entry = nullptr;
        for (const Morpheme& m : characterMorphemes)
            if (m.partOfSpeech == "名詞" && (!entry || m.cost < entry->cost)) entry = &m;
        if (!entry) continue;
        Morpheme kept = *entry;
        kept.known = true;
        kept.offset = filler.offset;
        kept.length = whole.size();
        morphemes[i] = kept;
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// づつ, the historical spelling of the particle ずつ, is a noun to MeCab
// (一つ + づつ): after a word it is the particle, attached to it.
void Speller::Work::readZutsuAsParticle(Analyzer& analyzer, std::string_view text) {
    static constexpr std::string_view kHistorical = "づつ", kModern = "ずつ";
    for (std::size_t i = 1; i < morphemes.size(); ++i) {
        Morpheme& m = morphemes[i];
        if (text.substr(m.offset, m.length) != kHistorical || m.partOfSpeech == "助詞") continue;
        const Morpheme& before = morphemes[i - 1];
        if (before.offset + before.length != m.offset) continue;
        analyzer.lookUp(kModern, characterMorphemes);
        auto particle = std::find_if(characterMorphemes.begin(), characterMorphemes.end(),
                                     [](const Morpheme& entry) { return entry.partOfSpeech == "助詞"; });
        if (particle == characterMorphemes.end()) return;
        std::size_t offset = m.offset, length = m.length;
        m = *particle;
        m.known = true;
        m.offset = offset;
        m.length = length;
    }
}

// A verb printed with the historical ending ふ (問ふ, 使ふ) that MeCab
// does not know comes apart into a kanji and a noun ふ: it is the verb of
// the modern ending う when the dictionary has that (問う トウ).
void Speller::Work::readHistoricalVerbEndings(Analyzer& analyzer, std::string_view text) {
    static constexpr std::string_view kHistorical = "ふ", kModern = "う";
    for (std::size_t i = 0; i + 1 < morphemes.size(); ++i) {
        const Morpheme& stem = morphemes[i];
        const Morpheme& ending = morphemes[i + 1];
        std::string_view stemText = text.substr(stem.offset, stem.length);
        if (ending.offset != stem.offset + stem.length || text.substr(ending.offset, ending.length) != kHistorical ||
            !isAllKanji(stemText) || ending.partOfSpeech == "動詞")
            continue;
        probe.assign(stemText);
        probe += kModern;
        analyzer.lookUp(probe, characterMorphemes);
        auto verb = std::find_if(characterMorphemes.begin(), characterMorphemes.end(), [](const Morpheme& m) {
            return m.partOfSpeech == "動詞" && m.conjugationForm == "基本形";
        });
        if (verb == characterMorphemes.end()) continue;
        Morpheme whole = *verb;
        whole.known = true;
        whole.offset = stem.offset;
        whole.length = stem.length + ending.length;
        morphemes[i] = whole;
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

static bool startsVoiced(std::string_view reading);

// Whether reading is other with its first kana voiced (ガエリ, カエリ).
static bool isVoicedFormOf(std::string_view reading, std::string_view other) {
    std::size_t n, o;
    if (reading.empty() || other.empty()) return false;
    char32_t first = decodeUtf8(reading, 0, n), otherFirst = decodeUtf8(other, 0, o);
    return voiced(otherFirst) == first && reading.substr(n) == other.substr(o);
}

// Whether an entry of the dictionary is a word standing free: a common
// noun, not a suffix, a dependent noun or a numeral, and not the voiced
// form a compound gives its second part, which another entry of the
// same letters has unvoiced as a word (時 ドキ beside トキ, 返り ガエリ
// beside カエリ; 側 ガワ beside the suffix カワ stays). A Chinese reading
// ending in ン is a word of its own however it sounds (段 ダン, タン).
static bool isFreeNoun(const Morpheme& e, const std::vector<Morpheme>& entries) {
    if (e.partOfSpeech != "名詞" || e.subclass1 == "接尾" || e.subclass1 == "非自立" || e.subclass1 == "数" ||
        e.subclass1 == "固有名詞" || e.reading.empty())
        return false;
    if (!startsVoiced(e.reading) || e.reading.ends_with("ン")) return true;
    return std::none_of(entries.begin(), entries.end(),
                        [&](const Morpheme& other) { return other.subclass1 != "接尾" && isVoicedFormOf(e.reading, other.reading); });
}

// MeCab fits the forms a word takes inside a compound where nothing binds
// them. A suffix, or the voiced form of a compound's second part (返り
// ガエリ), cannot start a word: at the start of a text or after a particle
// or a sign the free word of the same letters is read (時 トキ, 返り
// カエリ). A verb's stem right after の with no ending after it is the
// noun it makes (月の入り イリ, not the verb's ハイリ), and so is one that
// starts a text with a noun after it, the first part of a compound. 数
// before a word that is no noun counts nothing: the noun カズ, not スー.
void Speller::Work::readFreeFormsAtWordStart(Analyzer& analyzer, std::string_view text) {
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        Morpheme& m = morphemes[i];
        // The cheap tests first, this runs for every word: the lead byte of
        // a kanji (U+4E00 to U+9FFF), then the morpheme's own class.
        const auto lead = static_cast<unsigned char>(text[m.offset]);
        if (lead < 0xE4 || lead > 0xE9) continue;
        // Not 的 and counters: they end the word before even across the end of a line.
        bool bound = m.partOfSpeech == "名詞" &&
                     ((m.subclass1 == "接尾" && m.subclass2 != "形容動詞語幹" && m.subclass2 != "助数詞") ||
                      (m.subclass1 == "一般" && startsVoiced(m.reading)));
        bool stem = m.partOfSpeech == "動詞" && m.subclass1 == "自立" && m.conjugationForm == "連用形";
        bool count = m.subclass1 == "数" && m.partOfSpeech == "名詞" && text.substr(m.offset, m.length) == "数";
        if (!bound && !stem && !count) continue;
        // The word before, across a space too: a counter after "1 " still counts.
        const Morpheme* before = i > 0 ? &morphemes[i - 1] : nullptr;
        const Morpheme* after =
            i + 1 < morphemes.size() && morphemes[i + 1].offset == m.offset + m.length ? &morphemes[i + 1] : nullptr;
        std::string_view surface = text.substr(m.offset, m.length);
        // One kanji, with kana after it or none: a word of two kanji the
        // dictionary has as a suffix (月次) is no compound's voiced part.
        std::size_t n;
        if (!isKanji(decodeUtf8(surface, 0, n)) || (n < surface.size() && isKanji(decodeUtf8(surface, n, n)))) continue;
        bool wordStart = !before || before->partOfSpeech == "助詞" ||
                         (before->partOfSpeech == "記号" && (before->subclass1 == "句点" || before->subclass1 == "読点" ||
                                                             before->subclass1 == "括弧開" || before->subclass1 == "空白"));
        if (bound && wordStart) {
            analyzer.lookUp(surface, characterMorphemes);
            const Morpheme* free = nullptr;
            for (const Morpheme& e : characterMorphemes)
                if (isFreeNoun(e, characterMorphemes) && (!free || e.cost < free->cost)) free = &e;
            if (free) {
                std::size_t offset = m.offset, length = m.length;
                m = *free;
                m.known = true;
                m.offset = offset;
                m.length = length;
                continue;
            }
            // The voiced form only: the free word's reading, whatever the entry.
            for (const Morpheme& e : characterMorphemes) {
                if (!isVoicedFormOf(m.reading, e.reading)) continue;
                m.subclass1 = "一般";
                m.subclass2 = {};
                m.reading = e.reading;
                m.pronunciation = e.pronunciation;
                break;
            }
        } else if (stem) {
            bool afterNo = before && before->subclass1 == "連体化" && before->offset + before->length == m.offset;
            bool headsNoun = !before && i == 0 && after && after->partOfSpeech == "名詞" &&
                             (after->subclass1 == "一般" || after->subclass1 == "サ変接続");
            bool ending = after && (after->partOfSpeech == "助動詞" || after->partOfSpeech == "動詞" ||
                                    after->subclass1 == "接続助詞" || after->partOfSpeech == "形容詞");
            if ((!afterNo && !headsNoun) || ending) continue;
            analyzer.lookUp(surface, characterMorphemes);
            const Morpheme* noun = nullptr;
            for (const Morpheme& e : characterMorphemes)
                if (isFreeNoun(e, characterMorphemes) && e.subclass1 == "一般" && (!noun || e.cost < noun->cost)) noun = &e;
            if (!noun || noun->reading == m.reading) continue;
            std::size_t offset = m.offset, length = m.length;
            m = *noun;
            m.known = true;
            m.offset = offset;
            m.length = length;
        } else if (count && wordStart && after &&
                   (after->partOfSpeech == "助詞" || after->partOfSpeech == "助動詞" || after->partOfSpeech == "形容詞" ||
                    after->subclass1 == "ナイ形容詞語幹" || after->subclass1 == "形容動詞語幹")) {
            analyzer.lookUp(surface, characterMorphemes);
            for (const Morpheme& e : characterMorphemes) {
                if (!isFreeNoun(e, characterMorphemes) || e.subclass1 != "一般" || e.reading == m.reading) continue;
                std::size_t offset = m.offset, length = m.length;
                m = e;
                m.known = true;
                m.offset = offset;
                m.length = length;
                break;
            }
        }
    }
}

// A word of kanji said twice over is read alike both times: MeCab may
// read the second by what follows it (捲れ捲れ マクレ メクレ).
void Speller::Work::readRepeatedWordAlike(std::string_view text) {
    for (std::size_t i = 1; i < morphemes.size(); ++i) {
        Morpheme& again = morphemes[i];
        const Morpheme& first = morphemes[i - 1];
        // The cheap tests first: this runs for every word.
        if (again.length != first.length || again.offset != first.offset + first.length ||
            text[again.offset] != text[first.offset])
            continue;
        std::string_view surface = text.substr(again.offset, again.length);
        std::size_t n;
        if (surface != text.substr(first.offset, first.length) || again.reading == first.reading ||
            again.partOfSpeech != first.partOfSpeech || first.reading.empty() || !isKanji(decodeUtf8(surface, 0, n)))
            continue;
        again.reading = first.reading;
        again.pronunciation = first.pronunciation;
    }
}

static bool isKatakanaWord(std::string_view s);

// A loanword said again after バイ (ステップバイステップ, サイドバイサイド)
// makes three words, whether the dictionary keeps the run whole or cuts
// it elsewhere: the word, バイ and the word again.
void Speller::Work::divideWordByWord(Analyzer& analyzer, std::string_view text) {
    static constexpr std::string_view kBy = "バイ";
    spacedLinks.clear();
    // バ starts with the byte (E3) nearly every character of Japanese text
    // starts with: the search skips by the pattern's last byte instead.
    static const std::boyer_moore_horspool_searcher findBy(kBy.begin(), kBy.end());
    if (std::search(text.begin(), text.end(), findBy) == text.end()) return;
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        std::size_t j = i;
        while (j < morphemes.size() && (j == i || morphemes[j].offset == morphemes[j - 1].offset + morphemes[j - 1].length) &&
               isKatakanaWord(text.substr(morphemes[j].offset, morphemes[j].length)))
            ++j;
        if (j == i) continue;
        std::size_t from = morphemes[i].offset;
        std::string_view run = text.substr(from, morphemes[j - 1].offset + morphemes[j - 1].length - from);
        std::size_t half = run.size() > kBy.size() ? (run.size() - kBy.size()) / 2 : 0;
        if (half < kBy.size() /* two kana */ || half * 2 + kBy.size() != run.size() || run.substr(half, kBy.size()) != kBy ||
            run.substr(0, half) != run.substr(half + kBy.size())) {
            i = j - 1;
            continue;
        }
        auto cheapestNoun = [&](std::string_view word, Morpheme& out) {
            analyzer.lookUp(word, characterMorphemes);
            const Morpheme* best = nullptr;
            for (const Morpheme& e : characterMorphemes)
                if (e.partOfSpeech == "名詞" && (!best || e.cost < best->cost)) best = &e;
            if (best) out = *best;
            return best != nullptr;
        };
        Morpheme word, by;
        if (!cheapestNoun(run.substr(0, half), word) || !cheapestNoun(kBy, by)) {
            i = j - 1;
            continue;
        }
        word.known = by.known = true;
        word.offset = from;
        word.length = half;
        by.offset = from + half;
        by.length = kBy.size();
        Morpheme again = word;
        again.offset = from + half + kBy.size();
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i), morphemes.begin() + static_cast<std::ptrdiff_t>(j));
        morphemes.insert(morphemes.begin() + static_cast<std::ptrdiff_t>(i), {word, by, again});
        spacedLinks.push_back(by.offset);
        spacedLinks.push_back(again.offset);
        i += 2;
    }
}

// Whether c is one of the five vowel kana (ア イ ウ エ オ).
static bool isVowelKana(char32_t c) { return c == U'ア' || c == U'イ' || c == U'ウ' || c == U'エ' || c == U'オ'; }

// A cry whose first syllable is drawn out with its own vowel (があーん,
// ぎゃあー) is one word; MeCab cuts the first kana off as a word of its own (が +
// あーん). Joined where that kana starts the sentence.
void Speller::Work::joinDrawnOutCry(std::string_view text) {
    for (std::size_t i = 0; i + 1 < morphemes.size(); ++i) {
        const Morpheme& first = morphemes[i];
        const Morpheme& cry = morphemes[i + 1];
        std::size_t n = 0, m = 0;
        if (cry.offset != first.offset + first.length || (cry.partOfSpeech != "感動詞" && cry.partOfSpeech != "フィラー"))
            continue;
        if (i > 0 && morphemes[i - 1].partOfSpeech != "記号" &&
            morphemes[i - 1].offset + morphemes[i - 1].length == first.offset)
            continue;
        // The first word is one syllable in hiragana (が, ぎゃ), its vowel
        // that of its last kana.
        std::string_view syllable = text.substr(first.offset, first.length);
        char32_t kana = decodeUtf8(syllable, 0, n), last = kana;
        if (n < syllable.size()) last = decodeUtf8(syllable, n, m);
        if (n + (last == kana ? 0 : m) != syllable.size() || (last != kana && !isSmallJoining(toKatakana(last))))
            continue;
        char32_t vowel = decodeUtf8(text, cry.offset, m);
        if (!isHiragana(kana) || !isHiragana(vowel) || !isVowelKana(toKatakana(vowel)) ||
            vowelOf(toKatakana(last)) != vowelOf(toKatakana(vowel)) || isVowelKana(toKatakana(kana)))
            continue;
        Morpheme whole = cry;
        whole.offset = first.offset;
        whole.length = first.length + cry.length;
        whole.reading = {};
        whole.pronunciation = {};
        morphemes[i] = whole;
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// A loanword written with a vowel kana for its long vowel (ヘリコプタア, as
// books for children print it) is the word with ー when the dictionary has
// that word whole and not the word as printed: it is read and written so.
void Speller::Work::readDrawnOutVowelsAsLong(Analyzer& analyzer, std::string_view text) {
    std::size_t first = 0;
    while (first < morphemes.size()) {
        // A run of katakana morphemes side by side.
        std::size_t runBegin = morphemes[first].offset, last = first, n = 0;
        bool katakana = true;
        for (std::size_t i = runBegin; i < runBegin + morphemes[first].length && katakana; i += n)
            katakana = isKatakana(decodeUtf8(text, i, n));
        if (!katakana) {
            ++first;
            continue;
        }
        while (last + 1 < morphemes.size() && morphemes[last + 1].offset == morphemes[last].offset + morphemes[last].length) {
            const Morpheme& next = morphemes[last + 1];
            bool nextKatakana = true;
            for (std::size_t i = next.offset; i < next.offset + next.length && nextKatakana; i += n)
                nextKatakana = isKatakana(decodeUtf8(text, i, n));
            if (!nextKatakana) break;
            ++last;
        }
        std::size_t runEnd = morphemes[last].offset + morphemes[last].length;
        std::size_t next = last + 1;
        if (last == first && morphemes[first].known) {
            first = next;
            continue;
        }
        probe.assign(text.substr(runBegin, runEnd - runBegin));
        bool drawnOut = false;
        char32_t before = 0;
        for (std::size_t i = 0; i < probe.size(); i += n) {
            char32_t c = decodeUtf8(probe, i, n);
            if (before && isVowelKana(c) && !isVowelKana(before) && vowelOf(before) == vowelOf(c)) {
                probe.replace(i, n, "ー");
                drawnOut = true;
            }
            before = c;
        }
        if (drawnOut) analyzer.lookUp(probe, characterMorphemes);
        const Morpheme* entry = nullptr;
        if (drawnOut)
            for (const Morpheme& m : characterMorphemes)
                if (m.partOfSpeech == "名詞" && (!entry || m.cost < entry->cost)) entry = &m;
        if (entry) {
            Morpheme word = *entry;
            word.known = true;
            word.offset = runBegin;
            word.length = runEnd - runBegin;
            morphemes[first] = word;
            morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                            morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            next = first + 1;
        }
        first = next;
    }
}

// Whether a morpheme may be a piece of a kanji compound the table of
// compound readings is asked about: kanji only, no numeral (the rules of
// numbers read those) and no person's name.
static bool isCompoundPiece(const Morpheme& m, std::string_view surface) {
    if (surface.empty()) return false;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n) {
        char32_t c = decodeUtf8(surface, i, n);
        if (!isKanji(c) || kanjiDigit(c) >= 0 || kanjiPlace(c) > 0 || !bigUnitKana(c).empty()) return false;
    }
    return m.subclass2 != "人名" && m.reading.find(':') == std::string_view::npos;
}

// A reading said as readings taken from Chinese are: ウ after a kana of the
// u- or o-row is a long vowel (ヒョウ, クウ); オオ of native words stays.
static void sayAsSino(std::string_view reading, std::string& pronunciation) {
    pronunciation.clear();
    char before = 0;
    for (std::size_t i = 0, n = 0; i < reading.size(); i += n) {
        char32_t c = decodeUtf8(reading, i, n);
        if (c == 0x30A6 && (before == 'u' || before == 'o')) c = kLongVowel;
        before = c == kLongVowel || c == 0x30C3 /* ッ */ ? before : vowelOf(c);
        appendUtf8(pronunciation, c);
    }
}

// The dictionary entries a piece of a compound may be read as, for
// re-reading it: those with a reading, the cheapest first. Cutting a
// compound again takes common nouns and prefixes only: a rare one (識 シキ)
// would cut it anywhere its reading happens to fit.
static void keepReadableEntries(std::vector<Morpheme>& entries, bool nounsOnly) {
    std::erase_if(entries, [nounsOnly](const Morpheme& e) {
        if (e.reading.empty() || e.reading.find(':') != std::string_view::npos) return true;
        if (!nounsOnly) return false;
        if (e.cost > kRareWordCost) return true;
        return !(e.partOfSpeech == "接頭詞" || (e.partOfSpeech == "名詞" && e.subclass1 != "数" && e.subclass1 != "非自立" &&
                                                   e.subclass1 != "代名詞"));
    });
    std::stable_sort(entries.begin(), entries.end(), [](const Morpheme& a, const Morpheme& b) { return a.cost < b.cost; });
}

// MeCab cuts a kanji compound its dictionary does not hold whole into
// pieces and reads each on its own (表計算 as オモテ + ケイサン). Where the
// table of compound readings has the run of pieces, or the longest runs in
// it, with another reading, the run is read as the table says.
void Speller::Work::readCompoundsFromTable(Analyzer& analyzer, std::string_view text) {
    if (!compoundReadings) return;
    compoundPronunciations.clear();
    readKanaCompoundsFromTable(analyzer, text);
    auto surfaceOf = [&](std::size_t k) { return text.substr(morphemes[k].offset, morphemes[k].length); };
    for (std::size_t i = 0; i < morphemes.size();) {
        // A counter right after a number is read by the rules of numbers.
        bool afterNumber = i > 0 && morphemes[i - 1].subclass1 == "数" &&
                           morphemes[i - 1].offset + morphemes[i - 1].length == morphemes[i].offset;
        if (afterNumber || !isCompoundPiece(morphemes[i], surfaceOf(i))) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < morphemes.size() &&
               morphemes[last + 1].offset == morphemes[last].offset + morphemes[last].length &&
               isCompoundPiece(morphemes[last + 1], surfaceOf(last + 1)))
            ++last;
        // The longest run from here the table has: two pieces or more, or
        // one MeCab does not know. A run no compound of the table starts
        // with ends the search.
        std::size_t found = kNone;
        std::string_view foundReading;
        const std::size_t begin = morphemes[i].offset;
        for (std::size_t to = morphemes[i].known ? i + 1 : i; to <= last; ++to) {
            const std::string_view run = text.substr(begin, morphemes[to].offset + morphemes[to].length - begin);
            // A kanji alone is read character by character (readCharacters),
            // which says that its reading is the character's own.
            if (run.size() <= 4 && characterCount(run) == 1) continue;
            CompoundReadings::Probe asked = compoundReadings->probe(run);
            if (!asked.reading.empty()) found = to, foundReading = asked.reading;
            if (!asked.startsLonger) break;
        }
        std::size_t next = i + 1;
        if (found != kNone) {
            std::size_t before = morphemes.size();
            rereadCompound(analyzer, text, i, found, foundReading);
            next = found + 1 + morphemes.size() - before;
        }
        i = next;
    }
}

// Whether a morpheme may be a piece of a compound written with kana inside:
// kanji and kana only, no numeral (the rules of numbers read those).
static bool isKanaCompoundPiece(const Morpheme& m, std::string_view surface) {
    if (m.subclass1 == "数" || surface.empty()) return false;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n) {
        const char32_t c = decodeUtf8(surface, i, n);
        if (!isKanji(c) && !isHiragana(c) && !isKatakana(c)) return false;
    }
    return true;
}

// Idioms and compounds written with kana inside (猫の額, 肝試し)
// that MeCab cuts into pieces and reads a piece of otherwise than the
// table: the longest run of whole pieces from a piece that starts with a
// kanji that the table has, with a kana in it, is read as the table says.
// A run that ends in a particle or an auxiliary is a phrase the table
// converts (彼の, 時に), not a word: left to MeCab, which reads it in its
// sentence.
void Speller::Work::readKanaCompoundsFromTable(Analyzer& analyzer, std::string_view text) {
    auto surfaceOf = [&](std::size_t k) { return text.substr(morphemes[k].offset, morphemes[k].length); };
    for (std::size_t i = 0; i + 1 < morphemes.size(); ++i) {
        const Morpheme& start = morphemes[i];
        if (morphemes[i + 1].offset != start.offset + start.length || start.length == 0) continue;
        std::size_t n = 0;
        if (!isKanji(decodeUtf8(text, start.offset, n))) continue;
        // The run grows while its hash says it may start a compound of the
        // table; the block is asked only where it may be one.
        std::uint64_t hash = CompoundReadings::growTextHash(CompoundReadings::kTextHashStart, surfaceOf(i));
        std::size_t found = kNone;
        std::string_view foundReading;
        for (std::size_t to = i + 1; to < morphemes.size(); ++to) {
            if (morphemes[to].offset != morphemes[to - 1].offset + morphemes[to - 1].length) break;
            hash = CompoundReadings::growTextHash(hash, surfaceOf(to));
            const CompoundReadings::KanaCompoundHint hint = compoundReadings->hintKanaCompound(hash);
            if (hint.compound && isKanaCompoundPiece(morphemes[to], surfaceOf(to))) {
                const std::string_view run =
                    text.substr(start.offset, morphemes[to].offset + morphemes[to].length - start.offset);
                if (const std::string_view reading = compoundReadings->reading(run);
                    !reading.empty() && !isAllKanji(run))
                    found = to, foundReading = reading;
            }
            if (!hint.longer) break;
        }
        if (found == kNone) continue;
        bool pieces = true;
        for (std::size_t k = i; k <= found && pieces; ++k) pieces = isKanaCompoundPiece(morphemes[k], surfaceOf(k));
        if (!pieces) continue;
        const std::string_view lastClass = morphemes[found].partOfSpeech;
        if (lastClass == "助詞" || lastClass == "助動詞") continue;
        const std::size_t before = morphemes.size();
        const bool reread = rereadKanaCompound(analyzer, text, i, found, foundReading);
        const std::size_t last = found + morphemes.size() - before;
        if (isOneKanaCompound(text, i, last, foundReading)) {
            joinKanaCompound(i, last, foundReading);
            continue;
        }
        if (reread) i = last;
    }
}

// Whether morphemes[first..last], a run the table has whole, is one word:
// read as the table reads it, ending in hiragana that are a bound ending
// (隈|なく, 底|なし, 親切|ご|かし: no particle or auxiliary, which the
// caller has ruled out), and led by no proper noun (a name and the word
// after it are two words).
bool Speller::Work::isOneKanaCompound(std::string_view text, std::size_t first, std::size_t last,
                                      std::string_view reading) const {
    if (last == first || morphemes[first].subclass1 == "固有名詞") return false;
    const std::string_view ending = text.substr(morphemes[last].offset, morphemes[last].length);
    for (std::size_t i = 0, n = 0; i < ending.size(); i += n)
        if (!isHiragana(decodeUtf8(ending, i, n))) return false;
    std::size_t at = 0;
    for (std::size_t k = first; k <= last; ++k) {
        if (morphemes[k].reading.empty() || !reading.substr(at).starts_with(morphemes[k].reading)) return false;
        at += morphemes[k].reading.size();
    }
    return at == reading.size();
}

// Makes morphemes[first..last] one common noun read as reading, said as
// its pieces are said (their long vowels kept).
void Speller::Work::joinKanaCompound(std::size_t first, std::size_t last, std::string_view reading) {
    std::string& said = compoundPronunciations.emplace_back();
    for (std::size_t k = first; k <= last; ++k)
        said += morphemes[k].pronunciation.empty() ? morphemes[k].reading : morphemes[k].pronunciation;
    const std::size_t offset = morphemes[first].offset;
    const Morpheme word = compoundNoun(offset, morphemes[last].offset + morphemes[last].length - offset,
                                       morphemes[first].cost, reading, said);
    morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                    morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    morphemes[first] = word;
}

// Reads morphemes[first..last], a run with kana in it, as reading when
// MeCab read it otherwise: each piece keeps its place when the reading
// divides into readings the dictionary has for the pieces (猫|の|額:
// ネコ|ノ|ヒタイ), a kanji piece MeCab does not know taking what its
// neighbours leave; else the run is cut again into words the dictionary
// has that read so. Otherwise MeCab's pieces stay.
bool Speller::Work::rereadKanaCompound(Analyzer& analyzer, std::string_view text, std::size_t first,
                                       std::size_t last, std::string_view reading) {
    if (piecesReadAs(first, last, reading)) return false;
    const std::size_t runBegin = morphemes[first].offset;
    const std::string_view run = text.substr(runBegin, morphemes[last].offset + morphemes[last].length - runBegin);
    const std::size_t count = last - first + 1;
    if (alignRunToPieces(analyzer, text, first, last, reading, true)) {
        takeChosenReadings(first, [&](std::size_t k, const Morpheme& own, Morpheme& read) {
            if (own.reading.empty()) {
                // A kanji piece the dictionary does not know, said as
                // readings taken from Chinese are.
                sayAsSino(read.reading, compoundPronunciations.emplace_back());
                read.pronunciation = compoundPronunciations.back();
                read.known = true;
            }
            // One kanji read anew, two morae or fewer, that ends the run
            // right after a word (not a particle) is its last element
            // (送り|手 オクリテ), not a noun of its own (猫の額 stays two).
            if (k + 1 == count && k > 0 && morphemes[first + k - 1].partOfSpeech != "助詞" &&
                characterCount(text.substr(own.offset, own.length)) == 1 && moraeOf(read.reading) <= 2) {
                read.partOfSpeech = "名詞";
                read.subclass1 = "接尾";
                read.subclass2 = "一般";
            }
        });
        return true;
    }

    if (!cutRunAgain(analyzer, run, reading, runBegin)) return false;
    replaceRunWithChosen(first, last);
    return true;
}

// Whether the UTF-8 character at s[i] may be a kanji, by its first two
// bytes: kana (E3 81..83) and everything below are let go at once. The
// search for names asks it of every piece; the table of names, which
// holds kanji only, decides the rest.
static bool mayBeKanjiAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead >= 0xE4 && lead <= 0xE9) return true; // U+4000..U+9FFF
    if (lead == 0xE3 && i + 2 < s.size()) {
        const auto second = static_cast<unsigned char>(s[i + 1]), third = static_cast<unsigned char>(s[i + 2]);
        return second >= 0x90 || (second == 0x80 && (third == 0x85 || third == 0x86)); // U+3400.., 々 〆
    }
    return lead == 0xEF || lead == 0xF0; // U+F900.., U+20000..
}

// Whether every character of s may be a kanji (mayBeKanjiAt).
static bool mayBeKanjiOnly(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); i += static_cast<unsigned char>(s[i]) >= 0xF0 ? 4 : 3)
        if (!mayBeKanjiAt(s, i)) return false;
    return !s.empty();
}

// A person's full name MeCab reads otherwise (a family name it takes for a
// common word, a name read by another person's reading): where pieces of
// kanji, with at most one space between them, make a full name the table
// of names holds, they become the family name and the given name the table
// reads it as, which the spacing writes apart. A run inside a longer run
// of kanji is no name.
void Speller::Work::readFullNames(std::string_view text) {
    if (!nameReadings) return;
    constexpr std::size_t kShortestName = 9; // bytes: three kanji
    auto surfaceOf = [&](std::size_t k) { return text.substr(morphemes[k].offset, morphemes[k].length); };
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        const std::size_t begin = morphemes[i].offset;
        // Most pieces of ordinary text are let go on their first bytes, and
        // a piece right after a kanji is inside a run, no name's start.
        if (!mayBeKanjiAt(text, begin) || (begin > 0 && mayBeKanjiAt(text, characterStartBefore(text, begin))) ||
            !mayBeKanjiOnly(surfaceOf(i)))
            continue;
        // The run is asked as it stands in the text; only a space between
        // two names makes a copy without it.
        std::size_t spaceAt = kNone, afterSpace = kNone, found = kNone;
        std::string_view entry;
        for (std::size_t to = i; to < morphemes.size(); ++to) {
            const std::size_t pieceBegin = morphemes[to].offset;
            if (to > i) {
                const std::size_t gapBegin = morphemes[to - 1].offset + morphemes[to - 1].length;
                if (gapBegin != pieceBegin) {
                    const std::string_view gap = text.substr(gapBegin, pieceBegin - gapBegin);
                    if (spaceAt != kNone || (gap != " " && gap != "\u3000")) break;
                    spaceAt = gapBegin, afterSpace = pieceBegin;
                }
            }
            if (to > i && !mayBeKanjiOnly(surfaceOf(to))) break;
            const std::size_t end = pieceBegin + morphemes[to].length;
            std::string_view run = text.substr(begin, end - begin);
            if (spaceAt != kNone) {
                nameRun.assign(text.substr(begin, spaceAt - begin));
                nameRun += text.substr(afterSpace, end - afterSpace);
                run = nameRun;
            }
            if (run.size() < kShortestName) continue;
            const CompoundReadings::Probe asked = nameReadings->probe(run);
            if (!asked.reading.empty()) found = to, entry = asked.reading;
            if (!asked.startsLonger) break;
        }
        if (found != kNone && readFullName(text, i, found, entry)) ++i;
    }
}

// Reads morphemes[first..last] as the full name entry gives it ("2<TAB>
// ヤマダ ハナコ": the family name's characters, the readings): two names,
// when the space of the text, if any, lies between them and MeCab read the
// pieces otherwise. Returns whether it did.
bool Speller::Work::readFullName(std::string_view text, std::size_t first, std::size_t last, std::string_view entry) {
    const std::size_t tab = entry.find('\t');
    const std::size_t space = entry.find(' ', tab);
    if (tab == std::string_view::npos || space == std::string_view::npos || tab == 0 || tab > 2) return false;
    std::size_t familyCharacters = 0;
    for (char digit : entry.substr(0, tab)) familyCharacters = familyCharacters * 10 + static_cast<std::size_t>(digit - '0');
    const std::string_view family = entry.substr(tab + 1, space - tab - 1), given = entry.substr(space + 1);
    // MeCab's own reading, where it is the same, stays.
    std::size_t at = 0;
    const std::string_view whole = entry.substr(tab + 1);
    bool same = true;
    for (std::size_t k = first; k <= last && same; ++k) {
        std::string_view read = morphemes[k].reading;
        if (at == family.size() && !read.empty()) ++at; // the space between the names
        same = whole.substr(at, read.size()) == read;
        at += read.size();
    }
    if (same && at == whole.size()) return false;
    // Where the family name ends in the text; a space there, if any.
    const std::size_t begin = morphemes[first].offset, end = morphemes[last].offset + morphemes[last].length;
    std::size_t familyEnd = begin, n = 0;
    for (std::size_t c = 0; c < familyCharacters && familyEnd < end; ++c) {
        decodeUtf8(text, familyEnd, n);
        familyEnd += n;
    }
    std::size_t givenBegin = familyEnd;
    const std::size_t pieceEnd = [&] {
        for (std::size_t k = first; k <= last; ++k)
            if (morphemes[k].offset + morphemes[k].length == familyEnd) return k;
        return kNone;
    }();
    if (pieceEnd != kNone && pieceEnd < last && morphemes[pieceEnd + 1].offset != familyEnd)
        givenBegin = morphemes[pieceEnd + 1].offset; // the space between the names
    for (std::size_t k = first; k < last; ++k) {
        const std::size_t pieceStop = morphemes[k].offset + morphemes[k].length;
        if (pieceStop != morphemes[k + 1].offset && pieceStop != familyEnd) return false; // a space inside a name
    }
    if (givenBegin >= end) return false;
    Morpheme names[2];
    const std::string_view readings[2] = {family, given};
    const std::size_t offsets[2] = {begin, givenBegin}, lengths[2] = {familyEnd - begin, end - givenBegin};
    // A part MeCab knows whole as a name keeps MeCab's reading: the table
    // is one person's, MeCab's the name's usual one (中島: ナカジマ).
    int known = 0;
    for (int k = 0; k < 2; ++k) {
        for (std::size_t piece = first; piece <= last; ++piece) {
            const Morpheme& m = morphemes[piece];
            if (m.offset == offsets[k] && m.length == lengths[k] && m.subclass2 == "人名" && !m.reading.empty()) {
                names[k] = m;
                names[k].subclass1 = "固有名詞";
                names[k].subclass3 = k == 0 ? "姓" : "名";
                ++known;
            }
        }
    }
    if (known == 2) return false;
    for (int k = 0; k < 2; ++k) {
        if (names[k].length != 0) continue;
        Morpheme& name = names[k];
        name.offset = offsets[k];
        name.length = lengths[k];
        name.cost = morphemes[first].cost;
        name.partOfSpeech = "名詞";
        name.subclass1 = "固有名詞";
        name.subclass2 = "人名";
        name.subclass3 = k == 0 ? "姓" : "名";
        name.baseForm = text.substr(offsets[k], lengths[k]);
        name.reading = readings[k];
        std::string& said = namePronunciations.emplace_back();
        sayAsSino(readings[k], said);
        name.pronunciation = said;
    }
    morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(first),
                    morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    morphemes.insert(morphemes.begin() + static_cast<std::ptrdiff_t>(first), std::begin(names), std::end(names));
    return true;
}

// Reads morphemes[first..last] as reading, when MeCab read them otherwise:
// each piece keeps its place when the reading divides into readings the
// dictionary has for the pieces (梅雨|前線: バイウ|ゼンセン), so that the
// spacing rules see the words they know; pieces of one kanji each are
// one noun then; else the run is cut again into
// words the dictionary has that read so (家|屋敷: イエ|ヤシキ); else it is
// one noun. Returns whether anything changed.
bool Speller::Work::rereadCompound(Analyzer& analyzer, std::string_view text, std::size_t first, std::size_t last,
                                   std::string_view reading) {
    if (piecesReadAs(first, last, reading)) return false;
    const std::size_t runBegin = morphemes[first].offset;
    const std::string_view run = text.substr(runBegin, morphemes[last].offset + morphemes[last].length - runBegin);
    const std::size_t count = last - first + 1;
    bool singleKanjiPieces = count >= 2;
    for (std::size_t k = first; k <= last && singleKanjiPieces; ++k)
        singleKanjiPieces = characterCount(text.substr(morphemes[k].offset, morphemes[k].length)) == 1;
    const bool aligned = alignRunToPieces(analyzer, text, first, last, reading, false);
    if (aligned && singleKanjiPieces) {
        // Kanji of one character each that the table reads as a compound
        // are one word (音域, not 音 before an element): the spacing rules
        // see a noun of two kanji or more.
        std::string& said = compoundPronunciations.emplace_back();
        for (const Morpheme& piece : chosenPieces)
            said += piece.pronunciation.empty() ? piece.reading : piece.pronunciation;
        Morpheme word = compoundNoun(runBegin, run.size(), morphemes[first].cost, reading, said);
        morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                        morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        morphemes[first] = word;
        return true;
    }
    if (aligned) {
        takeChosenReadings(first, [&](std::size_t k, const Morpheme& own, Morpheme& read) {
            read.known = true;
            // One kanji read anew, two morae or fewer, at an end of the
            // compound is one of its elements, not a word of its own
            // (表計算 ヒョーケイサン, not the noun 表 before 計算).
            if (count >= 2 && characterCount(text.substr(own.offset, own.length)) == 1 && moraeOf(read.reading) <= 2 &&
                (k == 0 || k + 1 == count)) {
                read.partOfSpeech = k == 0 ? "接頭詞" : "名詞";
                read.subclass1 = k == 0 ? "名詞接続" : "接尾";
                read.subclass2 = k == 0 ? std::string_view{} : "一般";
            }
        });
        return true;
    }

    // Cut again into the dictionary's nouns; else one noun, said as
    // readings taken from Chinese are.
    if (!cutRunAgain(analyzer, run, reading, runBegin)) {
        sayAsSino(reading, compoundPronunciations.emplace_back());
        chosenPieces.assign(1, compoundNoun(runBegin, run.size(), morphemes[first].cost, reading,
                                            compoundPronunciations.back()));
    }
    replaceRunWithChosen(first, last);
    return true;
}

// A common noun of the text from offset, read as the compound readings
// say; its kana live as long as the caller keeps them.
Morpheme Speller::Work::compoundNoun(std::size_t offset, std::size_t length, int cost, std::string_view reading,
                                     std::string_view pronunciation) {
    Morpheme noun;
    noun.offset = offset;
    noun.length = length;
    noun.known = true;
    noun.cost = cost;
    noun.partOfSpeech = "名詞";
    noun.subclass1 = "一般";
    noun.reading = reading;
    noun.pronunciation = pronunciation;
    return noun;
}

// Whether MeCab's readings of morphemes[first..last] already make reading.
bool Speller::Work::piecesReadAs(std::size_t first, std::size_t last, std::string_view reading) const {
    std::size_t at = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const std::string_view own = morphemes[k].reading;
        if (own.empty() || !reading.substr(at).starts_with(own)) return false;
        at += own.size();
    }
    return at == reading.size();
}

// Offers each piece of morphemes[first..last] as the dictionary may read
// it, MeCab's own reading first, and chooses an entry for each so that
// their readings make reading (chosenPieces). A piece of kana reads as
// MeCab read it. Where unknownKanjiTakesAny, a kanji piece the dictionary
// does not know (no entries, no reading) takes whatever its neighbours
// leave: a run with kana in it has few other ways to be read.
bool Speller::Work::alignRunToPieces(Analyzer& analyzer, std::string_view text, std::size_t first, std::size_t last,
                                     std::string_view reading, bool unknownKanjiTakesAny) {
    const std::size_t count = last - first + 1;
    pieceEntries.resize(count);
    chosenPieces.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Morpheme& own = morphemes[first + k];
        const std::string_view surface = text.substr(own.offset, own.length);
        pieceEntries[k].clear();
        if (isKanaOnly(surface)) {
            if (!own.reading.empty()) pieceEntries[k].push_back(own);
            continue;
        }
        analyzer.lookUp(surface, pieceEntries[k]);
        keepReadableEntries(pieceEntries[k], false);
        // A prefix read otherwise is still a prefix where the dictionary
        // has it so (悪ガキ: 悪 ワル joins as a prefix, not an adjective's stem).
        if (own.partOfSpeech == "接頭詞")
            std::stable_partition(pieceEntries[k].begin(), pieceEntries[k].end(),
                                  [](const Morpheme& entry) { return entry.partOfSpeech == "接頭詞"; });
        if (own.known && !own.reading.empty()) pieceEntries[k].insert(pieceEntries[k].begin(), own);
        if (unknownKanjiTakesAny && pieceEntries[k].empty() && own.reading.empty() && isAllKanji(surface))
            pieceEntries[k].push_back(own);
    }
    return alignToPieces(reading, 0, 0);
}

// Chooses, from piece on, an entry for each piece whose readings make
// reading from byte at on (chosenPieces); an entry without a reading takes
// one kana or more, as many as leave the rest readable.
bool Speller::Work::alignToPieces(std::string_view reading, std::size_t piece, std::size_t at) {
    if (piece == chosenPieces.size()) return at == reading.size();
    for (const Morpheme& entry : pieceEntries[piece]) {
        if (entry.reading.empty()) {
            for (std::size_t taken = at, n = 0; taken < reading.size();) {
                decodeUtf8(reading, taken, n);
                taken += n;
                chosenPieces[piece] = entry;
                chosenPieces[piece].reading = reading.substr(at, taken - at);
                if (alignToPieces(reading, piece + 1, taken)) return true;
            }
            continue;
        }
        if (!reading.substr(at).starts_with(entry.reading)) continue;
        chosenPieces[piece] = entry;
        if (alignToPieces(reading, piece + 1, at + entry.reading.size())) return true;
    }
    return false;
}

// Cuts run, which starts at byte runBegin of the text, again into as few
// words of the dictionary as make reading (chosenPieces, offsets in the
// text): its nouns and prefixes in every part that has a kanji, any word
// in a part of kana only. A run too long to try every cut stays as it is.
bool Speller::Work::cutRunAgain(Analyzer& analyzer, std::string_view run, std::string_view reading,
                                std::size_t runBegin) {
    runStarts.clear();
    for (std::size_t i = 0, n = 0; i < run.size(); i += n) {
        decodeUtf8(run, i, n);
        runStarts.push_back(i);
    }
    runStarts.push_back(run.size());
    const std::size_t characters = runStarts.size() - 1;
    if (characters > kLongestRecutCompound) return false;
    pieceEntries.resize((characters + 1) * (characters + 1));
    for (std::size_t from = 0; from < characters; ++from) {
        for (std::size_t to = from + 1; to <= characters; ++to) {
            std::vector<Morpheme>& entries = pieceEntries[from * (characters + 1) + to];
            const std::string_view part = run.substr(runStarts[from], runStarts[to] - runStarts[from]);
            analyzer.lookUp(part, entries);
            keepReadableEntries(entries, !isKanaOnly(part));
        }
    }
    bool recut = false;
    for (int most = 1; most <= static_cast<int>(std::min<std::size_t>(characters, kMostRecutPieces)) && !recut; ++most) {
        chosenPieces.clear();
        recut = recutCompound(analyzer, run, reading, 0, 0, most);
    }
    if (!recut) return false;
    for (Morpheme& piece : chosenPieces) {
        piece.offset += runBegin;
        piece.known = true;
    }
    return true;
}

// Puts chosenPieces in the place of morphemes[first..last].
void Speller::Work::replaceRunWithChosen(std::size_t first, std::size_t last) {
    morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(first),
                    morphemes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    morphemes.insert(morphemes.begin() + static_cast<std::ptrdiff_t>(first), chosenPieces.begin(), chosenPieces.end());
}

// Cuts run from character `from` on into at most piecesLeft nouns of the
// dictionary whose readings make reading from byte at on, the longest
// first (chosenPieces, offsets in run).
bool Speller::Work::recutCompound(Analyzer& analyzer, std::string_view run, std::string_view reading, std::size_t from,
                                  std::size_t at, int piecesLeft) {
    const std::size_t characters = runStarts.size() - 1;
    if (from == characters) return at == reading.size();
    if (piecesLeft == 0) return false;
    for (std::size_t to = characters; to > from; --to) {
        for (const Morpheme& entry : pieceEntries[from * (characters + 1) + to]) {
            if (!reading.substr(at).starts_with(entry.reading)) continue;
            Morpheme& piece = chosenPieces.emplace_back(entry);
            piece.offset = runStarts[from];
            piece.length = runStarts[to] - runStarts[from];
            if (recutCompound(analyzer, run, reading, to, at + entry.reading.size(), piecesLeft - 1)) return true;
            chosenPieces.pop_back();
        }
    }
    return false;
}

void Speller::Work::addGap(std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    Token t;
    t.begin = begin;
    t.end = end;
    t.kind = Kind::Space;
    t.spellBegin = spelled.size();
    for (std::size_t i = begin, n = 0; i < end; i += n) {
        char32_t c = decodeUtf8(norm, i, n);
        append(c, i);
    }
    t.spellEnd = spelled.size();
    tokens.push_back(t);
}

// Whether every character of s is ASCII (and not a space).
static bool isAsciiWord(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80 || c == ' ') return false;
    return true;
}

// Whether every character of s is a numeral: ASCII digits (with , and .
// inside), kanji digits, 十 百 千 and 万 億 兆.
static bool isNumeral(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
        char32_t c = decodeUtf8(s, i, n);
        if (!(isAsciiDigit(c) || c == ',' || c == '.' || kanjiDigit(c) >= 0 || kanjiPlace(c) || !bigUnitKana(c).empty()))
            return false;
    }
    return true;
}

static bool isSingleKanjiDigit(std::string_view s) {
    std::size_t n;
    return !s.empty() && kanjiDigit(decodeUtf8(s, 0, n)) >= 0 && n == s.size();
}

// Writes numerals in digits: kanji numerals by their value (二千三百 ->
// 2300, 七千億 -> 7000オク), ASCII digits as they stand. Bare kanji digits
// without a place (一二, 三四五) are numbers counted one by one, each with
// its own numeric indicator (1⠼2), unless a date follows (一二日 -> 12) or
// a zero shows a place (二〇〇 -> 200). 、 and ・ between numerals become
// the indicator too (二、三 -> 2⠼3). Returns the value of a plain number
// (no unit, no indicator), or -1.
// Two kanji digits side by side name two numbers in rising order (二三
// two or three, 三四五); falling, they are a number written digit by
// digit (八一 81, 九五 95), as a year is (二〇二一).
static bool isWrittenDigitByDigit(const int* digits, std::size_t count) {
    return count == 2 && digits[1] < digits[0];
}

long long Speller::Work::appendNumeral(std::size_t begin, std::size_t end, bool dateFollows) {
    std::string_view run = std::string_view(norm).substr(begin, end - begin);
    long long section = 0;
    std::size_t digitCount = 0;
    int digits[24];
    std::size_t digitSources[24];
    bool placed = false, zero = false, plain = true;
    std::size_t sectionSource = begin;
    long long value = -1;
    auto flush = [&]() {
        if (digitCount == 0 && section == 0 && !placed) return;
        if (placed) {
            long long v = section + (digitCount ? digits[0] : 0);
            append(std::to_string(v), sectionSource);
            value = v;
            for (std::size_t k = 1; k < digitCount; ++k) {
                append(kNumberSign, digitSources[k]);
                append(static_cast<char32_t>('0' + digits[k]), digitSources[k]);
                plain = false;
            }
        } else if (zero || dateFollows || digitCount == 1 || isWrittenDigitByDigit(digits, digitCount)) {
            long long v = 0;
            for (std::size_t k = 0; k < digitCount; ++k) {
                append(static_cast<char32_t>('0' + digits[k]), digitSources[k]);
                v = std::min<long long>(v * 10 + digits[k], 1000000000);
            }
            value = v;
        } else {
            for (std::size_t k = 0; k < digitCount; ++k) {
                if (k) append(kNumberSign, digitSources[k]);
                append(static_cast<char32_t>('0' + digits[k]), digitSources[k]);
            }
            plain = false;
        }
        section = 0;
        digitCount = 0;
        placed = zero = false;
    };
    for (std::size_t i = 0, n = 0; i < run.size(); i += n) {
        char32_t c = decodeUtf8(run, i, n);
        std::size_t at = begin + i;
        if (digitCount == 0 && section == 0 && !placed) sectionSource = at;
        if (isAsciiDigit(c) || ((c == ',' || c == '.') && i > 0)) {
            // Digits before 十, 百 or 千 count them as kanji digits do (1万2千 12000).
            std::size_t digitsEnd = i;
            while (digitsEnd < run.size() && isAsciiDigit(static_cast<unsigned char>(run[digitsEnd]))) ++digitsEnd;
            std::size_t placeLength = 0;
            if (digitsEnd > i && digitsEnd < run.size() && kanjiPlace(decodeUtf8(run, digitsEnd, placeLength)) &&
                digitCount + (digitsEnd - i) <= std::size(digits)) {
                for (std::size_t j = i; j < digitsEnd; ++j) {
                    digits[digitCount] = run[j] - '0';
                    digitSources[digitCount++] = begin + j;
                }
                n = digitsEnd - i;
                continue;
            }
            flush();
            std::size_t j = i;
            long long v = 0;
            while (j < run.size() && (isAsciiDigit(static_cast<unsigned char>(run[j])) || run[j] == ',' || run[j] == '.')) {
                append(static_cast<char32_t>(run[j]), begin + j);
                if (isAsciiDigit(static_cast<unsigned char>(run[j]))) v = std::min<long long>(v * 10 + (run[j] - '0'), 1000000000);
                else plain = false;
                ++j;
            }
            value = v;
            n = j - i;
            continue;
        }
        if (int d = kanjiDigit(c); d >= 0) {
            // A run longer than the buffer goes on in a second number:
            // no digit is dropped.
            if (digitCount == std::size(digits) && !placed) {
                bool keepZero = zero, series = !zero && !dateFollows;
                flush();
                zero = keepZero;
                if (series) append(kNumberSign, at);
            }
            if (digitCount < std::size(digits)) {
                digits[digitCount] = d;
                digitSources[digitCount++] = at;
            }
            zero = zero || d == 0;
        } else if (int place = kanjiPlace(c)) {
            long long multiplier = 1;
            if (digitCount) {
                multiplier = 0;
                for (std::size_t k = 0; k < digitCount; ++k) multiplier = multiplier * 10 + digits[k];
            }
            section += multiplier * place;
            digitCount = 0;
            placed = true;
        } else if (std::string_view unit = bigUnitKana(c); !unit.empty()) {
            flush();
            append(unit, at);
            plain = false;
        } else if (c == 0x3001 || c == 0x30FB || c == ',') { // 二、三  七・五・三
            flush();
            append(kNumberSign, at);
            plain = false;
        }
    }
    flush();
    return plain ? value : -1;
}

// A run of numerals (名詞,数) from morphemes[first]: its digits as one
// Number token, and with a counter read the native way (ツイタチ, フタリ)
// that counter too. Numerals of words (数, 何, 幾) are read as words.
// Returns the morpheme after what it took.
// A word of two kanji written in kana, each kanji's reading mapped to
// it (万一 マンイチ, 一杯 イッパイ): a numeral that counts nothing.
void Speller::Work::addTwoKanjiWord(std::size_t begin, std::size_t end, std::string_view first,
                                    std::string_view second) {
    Token t;
    t.begin = begin;
    t.end = end;
    t.spellBegin = spelled.size();
    append(first, begin);
    append(second, begin + 3); // a kanji is three bytes of UTF-8
    t.spellEnd = spelled.size();
    t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin));
    t.kind = Kind::Word;
    tokens.push_back(t);
}

// A kanji digit and a native word with kana after it, which MeCab took
// apart, read the native way (ひと, ふた): a little or a whole of
// something, no number, in kana. 一 and a word the dictionary has as one
// word read ヒト… (一通り ヒトトオリ, 一まとめ) are that word; 一 and a
// noun in hiragana are ヒト and the noun (一かけら); a digit and つ… are
// the native count (二つめ フタツメ). A counter of kanji alone (一度)
// counts (1ド, not ヒトタビ). False when none of these.
bool Speller::Work::addNativeCount(Analyzer& analyzer, std::size_t begin, int digit, const Morpheme& next,
                                   std::size_t nextBegin) {
    std::string_view nextSurface = std::string_view(norm).substr(nextBegin, next.length);
    if (next.partOfSpeech != "名詞" || next.subclass1 == "数" || !hasHiragana(nextSurface)) return false;
    Token t;
    t.begin = begin;
    t.end = nextBegin + next.length;
    t.kind = Kind::Word;
    t.noun = true;
    t.strong = true;
    t.spacedBefore = true; // it starts a word, as a number does
    const Morpheme* word = nullptr;
    if (digit == 1) {
        probe.assign(norm, begin, t.end - begin);
        analyzer.lookUp(probe, characterMorphemes);
        for (const Morpheme& entry : characterMorphemes)
            if (entry.partOfSpeech == "名詞" && entry.subclass1 != "固有名詞" && entry.subclass1 != "数" &&
                entry.reading.starts_with("ヒト") && (!word || entry.cost < word->cost))
                word = &entry;
    }
    if (word) {
        spellKana(t, *word);
        tokens.push_back(t);
        return true;
    }
    constexpr std::string_view kTsu = "つ";
    bool hiraganaOnly = true;
    for (std::size_t i = 0, n = 0; i < nextSurface.size(); i += n)
        hiraganaOnly = hiraganaOnly && isHiragana(decodeUtf8(nextSurface, i, n));
    bool count = hiraganaOnly && nextSurface.size() > kTsu.size() && nextSurface.starts_with(kTsu) &&
                 !nativeCount(digit, kTsu).empty();
    bool little = !count && digit == 1 && hiraganaOnly && (next.subclass1 == "一般" || next.subclass1 == "サ変接続");
    if (!count && !little) return false;
    t.spellBegin = spelled.size();
    append(count ? nativeCount(digit, kTsu) : "ヒト", begin);
    Token rest;
    rest.begin = nextBegin;
    rest.end = t.end;
    spellKana(rest, next);
    if (count) { // ツ is in the count already
        spelled.erase(rest.spellBegin, kTsu.size());
        spelledSource.erase(spelledSource.begin() + static_cast<std::ptrdiff_t>(rest.spellBegin),
                            spelledSource.begin() + static_cast<std::ptrdiff_t>(rest.spellBegin + kTsu.size()));
    }
    t.spellEnd = spelled.size();
    t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin));
    tokens.push_back(t);
    return true;
}

std::size_t Speller::Work::addNumber(Analyzer& analyzer, std::size_t first, std::size_t segmentBegin) {
    auto surfaceOf = [&](std::size_t k) {
        return std::string_view(norm).substr(segmentBegin + morphemes[k].offset, morphemes[k].length);
    };
    auto adjacent = [&](std::size_t k) {
        return morphemes[k].offset == morphemes[k - 1].offset + morphemes[k - 1].length;
    };
    std::size_t last = first;
    while (last < morphemes.size() && (last == first || adjacent(last))) {
        std::string_view here = surfaceOf(last);
        if (morphemes[last].subclass1 == "数" && isNumeral(here)) {
            ++last;
            continue;
        }
        // 二、三 and 七・五・三: numbers counted one by one.
        if ((here == "、" || here == "・") && last > first && isSingleKanjiDigit(surfaceOf(last - 1)) &&
            last + 1 < morphemes.size() && adjacent(last + 1) && isSingleKanjiDigit(surfaceOf(last + 1))) {
            last += 2;
            continue;
        }
        break;
    }
    std::size_t firstLength = 0;
    // 何時 before も or でも asks no hour: いつ (イツモ, イツデモ).
    if (last == first && surfaceOf(first) == "何" && first + 2 < morphemes.size() && adjacent(first + 1) &&
        adjacent(first + 2) && surfaceOf(first + 1) == "時") {
        std::string_view after = surfaceOf(first + 2);
        if (after == "も" || after == "でも" || after == "までも") {
            addTwoKanjiWord(segmentBegin + morphemes[first].offset,
                            segmentBegin + morphemes[first + 1].offset + morphemes[first + 1].length, "イ", "ツ");
            return first + 2;
        }
    }
    if (last == first) {
        // Numerals of words: 数 (スー), 何 (ナン before a numeral or counter).
        std::size_t end = first;
        // 数千, 何百: a place after the word numeral reads with it.
        while (end < morphemes.size() && morphemes[end].subclass1 == "数" &&
               (end == first || adjacent(end)) &&
               (!isNumeral(surfaceOf(end)) || (end > first && kanjiPlace(decodeUtf8(surfaceOf(end), 0, firstLength)) &&
                                                  surfaceOf(end).size() == firstLength)))
            ++end;
        Token t;
        t.begin = segmentBegin + morphemes[first].offset;
        t.end = segmentBegin + morphemes[end - 1].offset + morphemes[end - 1].length;
        t.spellBegin = spelled.size();
        bool followedByCount = end < morphemes.size() && adjacent(end) &&
                               (morphemes[end].subclass1 == "数" || morphemes[end].subclass2 == "助数詞");
        for (std::size_t k = first; k < end; ++k) {
            std::string_view here = surfaceOf(k);
            std::size_t at = segmentBegin + morphemes[k].offset;
            bool afterNan = k > first && surfaceOf(k - 1) == "何";
            if (here == "何" && (k + 1 < end || followedByCount)) append("ナン", at);
            else if (afterNan && here == "百") append("ビャク", at);
            else if (afterNan && here == "千") append("ゼン", at);
            else if (here == "数") append("スー", at);
            else if (!morphemes[k].pronunciation.empty()) append(morphemes[k].pronunciation, at); // 数十 スージュー
            else if (!morphemes[k].reading.empty()) append(morphemes[k].reading, at);
            else append(here, at);
        }
        t.spellEnd = spelled.size();
        t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin));
        t.numeralWord = true;
        t.askingNumber = std::string_view(spelled).substr(t.spellBegin).starts_with("ナン");
        // After digits (十数人) it reads with them.
        t.kind = !tokens.empty() && tokens.back().kind == Kind::Number && tokens.back().end == t.begin ? Kind::Attach
                                                                                                        : Kind::Word;
        tokens.push_back(t);
        return end;
    }
    std::size_t begin = segmentBegin + morphemes[first].offset;
    std::size_t end = segmentBegin + morphemes[last - 1].offset + morphemes[last - 1].length;
    // 万一 (should it happen) counts nothing: a word in kana.
    if (last == first + 2 && surfaceOf(first) == "万" && surfaceOf(first + 1) == "一" &&
        !(last < morphemes.size() && adjacent(last) && morphemes[last].subclass2 == "助数詞")) {
        addTwoKanjiWord(begin, end, "マン", "イチ");
        return last;
    }
    if (!bigUnitKana(decodeUtf8(norm, begin, firstLength)).empty()) return first;
    // 第一 standing alone before a pause or だ means "above all", no place
    // in an order: a word in kana (ダイイチ、; but ダイ1カイ).
    if (last == first + 1 && surfaceOf(first) == "一" && !tokens.empty() && tokens.back().kind == Kind::Prefix &&
        tokens.back().end == begin && std::string_view(norm).substr(tokens.back().begin, 3) == "第") {
        bool pauseFollows = last == morphemes.size() || !adjacent(last) || morphemes[last].subclass1 == "読点" ||
                            morphemes[last].subclass1 == "句点" || morphemes[last].partOfSpeech == "助動詞";
        if (pauseFollows) return first;
    }
    // A digit read the native way with the word after it (一通り, 二つめ).
    if (last == first + 1 && isSingleKanjiDigit(surfaceOf(first)) && last < morphemes.size() && adjacent(last) &&
        nativeCount(kanjiDigit(decodeUtf8(surfaceOf(first), 0, firstLength)), surfaceOf(last)).empty() &&
        addNativeCount(analyzer, begin, kanjiDigit(decodeUtf8(surfaceOf(first), 0, firstLength)), morphemes[last],
                       segmentBegin + morphemes[last].offset))
        return last + 1;
    // 一杯 before に, だ or な means full, no cup counted: イッパイ (but 1パイノ ミズ).
    if (last == first + 1 && surfaceOf(first) == "一" && last + 1 < morphemes.size() && adjacent(last) &&
        adjacent(last + 1) && surfaceOf(last) == "杯") {
        std::string_view after = surfaceOf(last + 1);
        if (after == "に" || after == "だ" || after == "な" || after == "です") {
            // A word of its own, also after a noun (ガメン イッパイニ).
            addTwoKanjiWord(begin, segmentBegin + morphemes[last].offset + morphemes[last].length, "イッ", "パイ");
            return last + 1;
        }
    }
    // A place named by its numeral (千の位, 百の位) is a word, as is 一一
    // (one by one, イチイチ): no number is counted.
    if (last == first + 1 && kanjiPlace(decodeUtf8(surfaceOf(first), 0, firstLength)) &&
        firstLength == surfaceOf(first).size() && last + 1 < morphemes.size() && adjacent(last) &&
        adjacent(last + 1) && surfaceOf(last) == "の" && surfaceOf(last + 1) == "位")
        return first;
    if (last == first + 2 && surfaceOf(first) == "一" && surfaceOf(first + 1) == "一" &&
        !(last < morphemes.size() && adjacent(last) && morphemes[last].subclass2 == "助数詞")) {
        addTwoKanjiWord(begin, end, "イチ", "イチ");
        return last;
    }
    // 一 before a noun of time used as an adverb (一生涯, 一刹那) means
    // "a whole", no count: one word in kana, イチ said short before k, s,
    // t and h (イッショーガイ). A unit of time still counts (1ジカン).
    if (last == first + 1 && surfaceOf(first) == "一" && last < morphemes.size() && adjacent(last) &&
        morphemes[last].partOfSpeech == "名詞" && morphemes[last].subclass1 == "副詞可能" && morphemes[last].known &&
        !morphemes[last].reading.empty() && isAllKanji(surfaceOf(last)) && characterCount(surfaceOf(last)) >= 2 &&
        surfaceOf(last) != "時間") {
        Token t;
        t.begin = begin;
        t.end = segmentBegin + morphemes[last].offset + morphemes[last].length;
        t.spellBegin = spelled.size();
        std::size_t n;
        char32_t head = decodeUtf8(morphemes[last].reading, 0, n);
        bool hRow = semivoiced(head) != 0;
        bool shortened = hRow || (head >= 0x30AB && head <= 0x30C8 && voiced(head) == head + 1);
        append(shortened ? "イッ" : "イチ", begin);
        Token rest;
        rest.begin = segmentBegin + morphemes[last].offset;
        rest.end = t.end;
        spellKana(rest, morphemes[last]);
        if (hRow) {
            std::string said;
            appendUtf8(said, semivoiced(head));
            spelled.replace(rest.spellBegin, said.size(), said); // ヘン -> ペン after イッ
        }
        t.spellEnd = spelled.size();
        t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin));
        t.kind = Kind::Word;
        t.noun = true;
        t.strong = true;
        tokens.push_back(t);
        return last + 1;
    }

    bool counterFollows = last < morphemes.size() && adjacent(last);
    std::string_view counter = counterFollows ? surfaceOf(last) : std::string_view{};
    Token t;
    t.begin = begin;
    t.end = end;
    t.kind = Kind::Number;
    t.endsInSign = true;
    t.spellBegin = spelled.size();
    long long value = appendNumeral(begin, end, counter == "日" || counter == "月");
    t.spellEnd = spelled.size();
    t.value = value;
    t.oneKanjiNumeral = isSingleKanjiDigit(std::string_view(norm).substr(begin, end - begin));
    t.morae = 2;

    // A counter read natively with the number replaces its digits.
    std::string_view native;
    // 一日 with no month before it is a span of one day when a rate, a
    // suffix or a particle of amount follows (1ニチニ 2カイ, 1ニチアタリ,
    // 1ニチモ), not the first of a month (ツイタチマデニ).
    bool dayAsSpan = false;
    if (value == 1 && !std::string_view(norm).substr(0, begin).ends_with("月") && last + 1 < morphemes.size() &&
        adjacent(last + 1)) {
        const Morpheme& after = morphemes[last + 1];
        std::string_view word = surfaceOf(last + 1);
        bool countAfter = last + 2 < morphemes.size() && adjacent(last + 2) &&
                          (morphemes[last + 2].subclass1 == "数" || isAsciiDigit(static_cast<unsigned char>(surfaceOf(last + 2)[0])));
        dayAsSpan = after.subclass1 == "接尾" || word == "当たり" || word == "あたり" || word == "も" || word == "だけ" ||
                    word == "中" || (word == "に" && countAfter);
    }
    // After の it is the first only of a month named before (来月の一日);
    // of anything else it is one day of it (ナツノ 1ニチ).
    if (value == 1 && counter == "日" && std::string_view(norm).substr(0, begin).ends_with("の") &&
        !std::string_view(norm).substr(0, begin - std::string_view("の").size()).ends_with("月"))
        dayAsSpan = true;
    if (counter == "日" && value >= 1 && value <= 31 && !dayAsSpan) {
        native = dayReading(static_cast<int>(value));
        if (native.empty() && (value == 14 || value == 24)) {
            t.end = segmentBegin + morphemes[last].offset + morphemes[last].length;
            append("カ", segmentBegin + morphemes[last].offset);
            t.spellEnd = spelled.size();
            tokens.push_back(t);
            return last + 1;
        }
    } else if (value >= 1 && value <= 9 && !counter.empty()) {
        native = nativeCount(static_cast<int>(value), counter);
    }
    if (!native.empty()) {
        spelled.resize(t.spellBegin);
        spelledSource.resize(t.spellBegin);
        t.end = segmentBegin + morphemes[last].offset + morphemes[last].length;
        t.kind = Kind::Word;
        append(native, t.begin);
        t.spellEnd = spelled.size();
        t.morae = moraeOf(native);
        t.classical = counter == "人"; // フタリシテ: by two
        t.nativeCount = true;
        tokens.push_back(t);
        return last + 1;
    }
    tokens.push_back(t);
    return last;
}

// Braille writes a small vowel only in the special sounds it has cells
// for (イェ, ウィ, クァ, シェ, スィ, ティ, トゥ, ファ, ヴォ ...); after
// any other kana the vowel is written full size (スェーター -> スエーター).
static bool isWritableSmallVowel(char32_t before, char32_t vowel) {
    struct Allowed {
        char32_t kana;
        std::u32string_view vowels;
    };
    static constexpr Allowed allowed[] = {
        {U'イ', U"ェ"},   {U'ウ', U"ィェォ"}, {U'ヴ', U"ァィェォ"}, {U'キ', U"ェ"},   {U'ギ', U"ェ"},
        {U'ク', U"ァィェォ"}, {U'グ', U"ァィェォ"}, {U'シ', U"ェ"},   {U'ジ', U"ェ"},   {U'ス', U"ィ"},
        {U'ズ', U"ィ"},   {U'チ', U"ェ"},   {U'ツ', U"ァィェォ"}, {U'テ', U"ィ"},   {U'デ', U"ィ"},
        {U'ト', U"ゥ"},   {U'ド', U"ゥ"},   {U'ニ', U"ェ"},   {U'ヒ', U"ェ"},   {U'ビ', U"ェ"},
        {U'ピ', U"ェ"},   {U'フ', U"ァィェォ"},
    };
    if (vowel != U'ァ' && vowel != U'ィ' && vowel != U'ゥ' && vowel != U'ェ' && vowel != U'ォ') return true;
    if (before == kLongVowel || vowelOf(before) == 0) return true;
    for (const Allowed& a : allowed)
        if (a.kana == before) return a.vowels.find(vowel) != std::u32string_view::npos;
    return false;
}

// A kana of the イ row, ヤ ユ or ヨ and the small vowel of that glide
// (みやぁ, dialect for おまえ) are said as a contracted sound and a long
// vowel: ミャア.
static void writeUnwritableSmallVowels(std::vector<char32_t>& base) {
    for (std::size_t i = 1; i < base.size(); ++i) {
        if (isWritableSmallVowel(base[i - 1], base[i])) continue;
        base[i] += 1; // ェ -> エ
        char32_t glide = base[i - 1];
        bool glideVowel = (glide == U'ヤ' && base[i] == U'ア') || (glide == U'ユ' && base[i] == U'ウ') ||
                          (glide == U'ヨ' && base[i] == U'オ');
        if (glideVowel && i >= 2 && vowelOf(base[i - 2]) == 'i' && base[i - 2] != U'イ' && !isSmallJoining(base[i - 2]))
            base[i - 1] = glide - 1; // ヤ -> ャ
    }
}

// The ウ音便 as it is said: a syllable and ウ become a long syllable
// (オウ, ウウ -> オー, ウー; アウ -> オー: カウ -> コー; イウ -> ユー,
// シウ -> シュー).
static void sayUOnbin(std::vector<char32_t>& base) {
    std::size_t n = base.size();
    if (n < 2 || base[n - 1] != 0x30A6) return;
    char32_t& before = base[n - 2];
    switch (vowelOf(before)) {
    case 'o': case 'u':
        base[n - 1] = 0x30FC;
        break;
    case 'a': {
        static constexpr char32_t rows[][2] = {{0x30A2, 0x30AA}, {0x30AB, 0x30B3}, {0x30AC, 0x30B4}, {0x30B5, 0x30BD},
                                               {0x30B6, 0x30BE}, {0x30BF, 0x30C8}, {0x30C0, 0x30C9}, {0x30CA, 0x30CE},
                                               {0x30CF, 0x30DB}, {0x30D0, 0x30DC}, {0x30D1, 0x30DD}, {0x30DE, 0x30E2},
                                               {0x30E4, 0x30E8}, {0x30E9, 0x30ED}, {0x30EF, 0x30AA}};
        for (const auto& row : rows)
            if (row[0] == before) {
                before = row[1];
                base[n - 1] = 0x30FC;
            }
        break;
    }
    case 'i':
        if (before == 0x30A4) { // イウ -> ユー
            before = 0x30E6;
            base[n - 1] = 0x30FC;
        } else if (before != 0x30C3) {
            base[n - 1] = 0x30E5; // small ュ
            base.push_back(0x30FC);
        }
        break;
    default:
        break;
    }
}

// Whether ウ after a kana of the ウ row is the long vowel of a Chinese
// reading (クウ 空, ツウ 通, ユウ 友: クー, ツー, ユー). No Chinese reading
// has ウウ, ヌウ, ムウ or ルウ: there the ウ is a syllable of a native word
// and written as such (ううん ウウン, うるう ウルウ).
static bool lengthensU(char32_t kana) {
    return vowelOf(kana) == 'u' && kana != U'ウ' && kana != U'ヌ' && kana != U'ム' && kana != U'ル';
}

// Whether each kanji of a word reads one mora (善知鳥 ウ・ト・ウ): then a ウ
// is a kanji's reading of its own, not the second half of a long vowel,
// and is written as such (ウトウ), however the word is said.
static bool readsOneMoraPerKanji(std::string_view surface, const std::vector<char32_t>& reading) {
    std::size_t kanji = 0;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n, ++kanji)
        if (!isKanji(decodeUtf8(surface, i, n))) return false;
    std::size_t morae = 0;
    for (char32_t c : reading)
        if (!isSmallJoining(c)) ++morae;
    return kanji >= 3 && morae == kanji; // two may be read as one word (今日 キョー)
}

// Whether a word in kana is printed in the historical spelling the
// dictionary reads in the modern one: a reading that differs from the
// letters, and letters only that spelling has (ゐ, ゑ, ぢ, づ; は, ひ, ふ,
// へ, ほ after the first; う after a kana of the ア or エ row: さう, けふ).
static bool isHistoricalSpelling(std::string_view surface, std::string_view reading) {
    bool historical = false, differs = false;
    char32_t before = 0;
    std::size_t r = 0, rn = 0;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n) {
        char32_t c = toKatakana(decodeUtf8(surface, i, n));
        char32_t read = r < reading.size() ? decodeUtf8(reading, r, rn) : 0;
        r += rn;
        if (read != c) differs = true;
        switch (c) {
        case U'ヰ': case U'ヱ': case U'ヂ': case U'ヅ':
            historical = true;
            break;
        case U'ハ': case U'ヒ': case U'フ': case U'ヘ': case U'ホ':
            historical = historical || before != 0;
            break;
        case U'ウ':
            historical = historical || vowelOf(before) == 'a' || vowelOf(before) == 'e';
            break;
        default:
            break;
        }
        before = c;
    }
    return historical && (differs || r < reading.size());
}

// Kana of the historical spelling (歴史的仮名遣い) among modern text are
// written in the modern spelling: a kana of the ハ row said as one of the
// ワ row or as a vowel (思ふ オモウ, あはれ アワレ), ヰ ヱ and a ヲ inside a
// word as said; ヂ ヅ written in kana in the text as ジ ズ where the
// dictionary's reading has them so (みづ ミズ) and at the start of a noun
// right after another word (一つづつ ヒトツズツ); ヂ ヅ of a repeated sound
// or of a compound's voicing stay (ツヅク, ミカヅキ, ハタラキヅメ).
// Particles keep は, へ and を to their own rules; the caller keeps names
// as they are.
static void writeModernKana(std::vector<char32_t>& base, const std::vector<char32_t>& spoken, std::string_view reading,
                            bool kanaInText, bool particle, bool nounAfterWord) {
    if (spoken.size() != base.size()) return;
    static constexpr std::u32string_view historicalKana = U"ハヒフヘホヰヱヲウヂヅ";
    if (std::none_of(base.begin(), base.end(),
                     [](char32_t c) { return historicalKana.find(c) != std::u32string_view::npos; }))
        return;
    std::size_t at = 0, n = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        char32_t read = 0;
        while (at < reading.size() && (read = decodeUtf8(reading, at, n)) == ':') at += n;
        if (at < reading.size()) at += n;
        else read = 0;
        char32_t c = base[i], said = spoken[i];
        switch (c) {
        case U'ハ': case U'ヒ': case U'フ': case U'ヘ': case U'ホ':
            if (!particle && (said == U'ワ' || said == U'イ' || said == U'ウ' || said == U'エ' || said == U'オ'))
                base[i] = said;
            break;
        case U'ヰ': case U'ヱ': case U'ヲ':
            if (!particle && (said == U'イ' || said == U'エ' || said == U'オ')) base[i] = said;
            break;
        case U'ウ':
            // アウ, カウ … said オー, コー … (やう ヨー, さう ソー).
            if (i > 0 && said == kLongVowel && vowelOf(base[i - 1]) == 'a' && vowelOf(spoken[i - 1]) == 'o')
                base[i - 1] = spoken[i - 1];
            break;
        case U'ヂ': case U'ヅ': {
            char32_t plain = c == U'ヂ' ? U'ジ' : U'ズ';
            if (kanaInText && (read == plain || (i == 0 && nounAfterWord && said == plain))) base[i] = plain;
            break;
        }
        default:
            break;
        }
    }
}

// A word's spelling from its reading: the reading as written, with ー
// where the pronunciation lengthens an u- or o-row vowel with ウ
// (トウキョウ, トーキョー -> トーキョー), and the particles は and へ as
// pronounced.
void Speller::Work::spellKana(Token& t, const Morpheme& m) {
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    bool kanaOnly = true, katakanaOnly = true;
    std::size_t surfaceChars = 0;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n, ++surfaceChars) {
        char32_t c = decodeUtf8(surface, i, n);
        if (!isKatakana(c)) katakanaOnly = false;
        if (!isKatakana(c) && !isHiragana(c)) kanaOnly = false;
    }
    base.clear();
    spoken.clear();
    if (katakanaOnly) {
        // Katakana words (loanwords, names) are spelled as written, but for
        // a vowel kana the dictionary reads as the long vowel (ヘリコプタア).
        bool drawnOut = m.reading.find("ー") != std::string_view::npos && characterCount(m.reading) == surfaceChars;
        for (std::size_t i = 0, n = 0, r = 0, rn = 0; i < surface.size(); i += n, r += rn) {
            char32_t c = decodeUtf8(surface, i, n);
            if (drawnOut && decodeUtf8(m.reading, r, rn) == kLongVowel && isVowelKana(c)) c = kLongVowel;
            if (c == 0x30F0) c = 0x30A4;      // ヰ -> イ
            else if (c == 0x30F1) c = 0x30A8; // ヱ -> エ
            else if (c == 0x30C2) c = 0x30B8; // ヂ -> ジ
            else if (c == 0x30C5) c = 0x30BA; // ヅ -> ズ
            else if (c == 0x30EE) c = 0x30A1; // ヮ -> ァ
            if (c >= 0x30F7 && c <= 0x30FA) { // ヷ ヸ ヹ ヺ -> ヴァ ヴィ ヴェ ヴォ
                static constexpr char32_t smallVowels[] = {0x30A1, 0x30A3, 0x30A7, 0x30A9};
                base.push_back(0x30F4);
                c = smallVowels[c - 0x30F7];
            }
            base.push_back(c);
        }
    } else {
        // A word in kana is spelled as printed, unless printed in the
        // historical spelling: then as the dictionary reads it (さう ソー,
        // けふ キョー).
        bool historical = kanaOnly && !m.reading.empty() && isHistoricalSpelling(surface, m.reading);
        std::string_view source = (kanaOnly && !historical) || m.reading.empty() ? surface : m.reading;
        if (!kanaOnly && m.reading.empty()) {
            t.needsCharacterReadings = true;
            return;
        }
        std::size_t breakIndex = kNone;
        for (std::size_t i = 0, n = 0; i < source.size(); i += n) {
            char32_t c = decodeUtf8(source, i, n);
            if (c == ':') {
                if (breakIndex == kNone) breakIndex = base.size();
                continue;
            }
            base.push_back(toKatakana(c));
        }
        // A kana word keeps its own letters, and the two words the
        // dictionary marks in it (ありがとう:ございます).
        if (kanaOnly && breakIndex == kNone && m.reading.find(':') != std::string_view::npos) {
            std::size_t letters = 0, mark = kNone;
            for (std::size_t i = 0, n = 0; i < m.reading.size(); i += n) {
                if (decodeUtf8(m.reading, i, n) == ':') mark = mark == kNone ? letters : mark;
                else ++letters;
            }
            if (letters == base.size()) breakIndex = mark;
        }
        for (std::size_t i = 0, n = 0; i < m.pronunciation.size(); i += n) {
            char32_t c = decodeUtf8(m.pronunciation, i, n);
            if (c != ':' && c != 0x2019 && c != '\'') spoken.push_back(c); // accent and devoicing marks
        }
        t.breakAt = breakIndex; // an index into base for now
        if (m.subclass1 != "固有名詞")
            writeModernKana(base, spoken, m.reading, kanaOnly, m.partOfSpeech == "助詞",
                            m.partOfSpeech == "名詞" && !tokens.empty() && tokens.back().end == t.begin);
        if (spoken.size() == base.size()) {
            int oneMoraEach = -1; // asked only where a ウ is said long
            for (std::size_t i = 1; i < base.size(); ++i) {
                char before = vowelOf(base[i - 1]);
                if (spoken[i] != kLongVowel || base[i] != 0x30A6 || (before != 'o' && !lengthensU(base[i - 1])))
                    continue;
                if (oneMoraEach < 0) oneMoraEach = readsOneMoraPerKanji(surface, base);
                if (!oneMoraEach) base[i] = kLongVowel;
            }
        }
        if (m.partOfSpeech == "助詞" && base.size() == 1) {
            if (base[0] == 0x30CF && (m.subclass1 == "係助詞" || m.subclass1 == "副助詞")) base[0] = 0x30EF; // ハ -> ワ
            else if (base[0] == 0x30D8 && m.subclass1 == "格助詞") base[0] = 0x30A8;                      // ヘ -> エ
        }
        // A word ending in the particle は or へ fused into it (または,
        // こんにちは) spells it as pronounced.
        if (!base.empty() && spoken.size() == base.size()) {
            if (base.back() == 0x30CF && spoken.back() == 0x30EF) base.back() = 0x30EF;
            else if (base.back() == 0x30D8 && spoken.back() == 0x30A8) base.back() = 0x30A8;
        }
        // A verb's final う is written ウ (縫う, 思う); only its ウ音便
        // before て and た is said as a long vowel and so written
        // (思うて -> オモーテ, 買うた -> コータ), as is the ウ音便 of an
        // adjective (面白う -> オモシロー, ありがたう -> アリガトー).
        bool endsInU = base.size() >= 2 && (base.back() == 0x30A6 || base.back() == kLongVowel) &&
                       m.reading.size() >= 3 && m.reading.substr(m.reading.size() - 3) == "ウ";
        if (m.partOfSpeech == "動詞" && endsInU) {
            base.back() = 0x30A6;
            if (m.conjugationForm == "連用タ接続" || (m.conjugationForm == "基本形" && uOnbinFollows)) sayUOnbin(base);
        } else if (m.partOfSpeech == "形容詞" && endsInU && m.conjugationForm == "連用ゴザイ接続" &&
                   (surfaceChars >= 3 || !kanaOnly)) {
            base.back() = 0x30A6;
            sayUOnbin(base);
        }
    }
    writeUnwritableSmallVowels(base);
    t.spellBegin = spelled.size();
    std::size_t breakIndex = t.breakAt;
    t.breakAt = kNone;
    // The k-th spelled character maps onto the surface in proportion.
    std::size_t at = t.begin, reached = 0;
    for (std::size_t k = 0; k < base.size(); ++k) {
        if (k == breakIndex && k > 0) t.breakAt = spelled.size();
        std::size_t target = k * surfaceChars / base.size();
        for (std::size_t wm = 0; reached < target; ++reached, at += wm) decodeUtf8(norm, at, wm);
        append(base[k], at);
    }
    t.spellEnd = spelled.size();
    t.morae = 0;
    for (char32_t c : base)
        if (!isSmallJoining(c)) ++t.morae;
}

// Letters, digits and signs written as they stand.
// Spells m as the last part of whole, from `at` to its end, after the
// spelling so far (the caller takes it back). Gives how much of the
// whole's spelling is left to the part before it, or kNone where the part
// does not read as the whole ends (a voiced start, 連濁, keeps a compound
// whole) or has kanji it cannot read.
std::size_t Speller::Work::spellLastPart(const Token& whole, std::size_t at, const Morpheme& m, Token& part) {
    part.begin = at;
    part.end = whole.end;
    spellKana(part, m);
    // Views taken after spelling: the part's kana may have moved the buffer.
    std::string_view all(spelled);
    std::string_view wholeSpelling = all.substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::string_view partSpelling = all.substr(part.spellBegin, part.spellEnd - part.spellBegin);
    if (part.needsCharacterReadings || wholeSpelling.size() <= partSpelling.size() ||
        !wholeSpelling.ends_with(partSpelling))
        return kNone;
    return wholeSpelling.size() - partSpelling.size();
}

void Speller::Work::spellAscii(Token& t) {
    std::string_view s = std::string_view(norm).substr(t.begin, t.end - t.begin);
    bool letters = false, digits = false, infoSigns = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (isAsciiLetter(static_cast<unsigned char>(c))) letters = true;
        else if (isAsciiDigit(static_cast<unsigned char>(c))) digits = true;
        else if (std::string_view("@\\_#$&*|~^").find(c) != std::string_view::npos) infoSigns = true;
    }
    t.spellBegin = spelled.size();
    // Addresses, paths and runs of computer signs go into an
    // information-processing passage, where every sign keeps its own form.
    bool passage = (letters && s.find_first_of("@\\_") != std::string_view::npos) ||
                   s.find("://") != std::string_view::npos || (!letters && !digits && infoSigns && s.size() >= 2) ||
                   (!letters && s.find('\\') != std::string_view::npos && (s.size() >= 2 || !digits));
    // Letters with a full stop or an apostrophe inside (U.S.A., h26a.pdf,
    // It's, 80's) are quoted as foreign text, where these signs keep their
    // English form. Apostrophes that quote something ('auto', %c'C') are
    // no such sign.
    bool quoted = false;
    if (!passage && letters) {
        std::size_t apostrophe = s.find('\'');
        bool oneApostrophe = apostrophe != std::string_view::npos && s.find('\'', apostrophe + 1) == std::string_view::npos;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            bool inside = s[i] == '.' || (s[i] == '\'' && oneApostrophe && i > 0 &&
                                          (isAsciiLetter(static_cast<unsigned char>(s[i - 1])) ||
                                           isAsciiDigit(static_cast<unsigned char>(s[i - 1]))));
            if (inside && isAsciiLetter(static_cast<unsigned char>(s[i + 1]))) quoted = true;
        }
    }
    if (passage) append("⠠⠦", t.begin);
    if (quoted) append(0x2826, t.begin); // ⠦
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = static_cast<unsigned char>(s[i]);
        if (!passage && !letters) {
            bool beforeDigit = i + 1 < s.size() && isAsciiDigit(static_cast<unsigned char>(s[i + 1]));
            if (c == '"') c = 0x201D;
            else if (c == '\'' && !beforeDigit) c = 0x2019;
            else if (c == '`') c = 0x2018;
        }
        // & between letters is spaced (Q & A).
        bool spacedSign = !passage && c == '&' && i > 0 && i + 1 < s.size();
        if (spacedSign) append(' ', t.begin + i);
        append(c, t.begin + i);
        if (spacedSign) append(' ', t.begin + i);
    }
    if (quoted) append(0x2834, t.end); // ⠴
    if (passage) append("⠠⠴", t.end);
    t.spellEnd = spelled.size();
    t.ownQuote = quoted;
    t.kind = letters ? Kind::Latin : digits ? Kind::Number : Kind::Latin;
    // A particle after letters or after a sign is spaced (NHK マデ, 4# デ).
    t.letters = letters || !isAsciiDigit(static_cast<unsigned char>(s.back()));
    t.percent = s.back() == '%';
    t.endsInSign = true;
    char32_t only = static_cast<unsigned char>(s[0]);
    if (s == "@" || s == "&") t.kind = Kind::Spaced;
    else if (s == "%" || s == "-" || s == "/" || s == "+" || s == "=" || s == "~" || s == ":" || s == "'" || s == "\"" ||
             s == "`")
        t.kind = Kind::Symbol;
    else if (s.size() == 1 && isOpening(only)) t.kind = Kind::Open;
    else if (s.size() == 1 && isClosing(only)) t.kind = Kind::Close;
    else if (s.size() == 1 && isPunctuation(only)) t.kind = Kind::Punct;
    else if (!letters && !digits && !passage) t.kind = s.size() == 1 ? Kind::Latin : Kind::Symbol;
    t.morae = static_cast<int>(s.size());
}

void Speller::Work::readCharacters(Analyzer& analyzer, Token& t) {
    std::size_t spellBegin = spelled.size();
    for (std::size_t i = t.begin, n = 0; i < t.end; i += n) {
        char32_t c = decodeUtf8(norm, i, n);
        if (isHiragana(c) || isKatakana(c)) {
            append(toKatakana(c), i);
            continue;
        }
        if (!isKanji(c)) {
            append(c, i);
            continue;
        }
        std::size_t read = i, readLength = n;
        if (c == kIterationMark) {
            // 々 repeats the kanji before it.
            std::size_t k = i;
            char32_t before = c;
            while (k > 0 && before == kIterationMark) {
                k = characterStartBefore(norm, k);
                before = decodeUtf8(norm, k, readLength);
            }
            if (before == kIterationMark || !isKanji(before)) {
                append(kGeta, i);
                diagnostics->push_back({normSource[i], normSource[i + n] - normSource[i],
                                        "々 follows no kanji to repeat, written as 〓"});
                continue;
            }
            read = k;
        }
        const std::string_view kanji = std::string_view(norm).substr(read, readLength);
        analyzer.analyze(kanji, characterMorphemes);
        if (characterMorphemes.size() == 1 && characterMorphemes[0].known && !characterMorphemes[0].reading.empty()) {
            append(characterMorphemes[0].reading, i);
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        // A kanji the dictionary has no word for (a word cut at a line's
        // end, a rare name's kanji) is read by the kanji's own reading,
        // as said (スイ, ホー), and a note says the reading is guessed.
        const std::string_view own = compoundReadings ? compoundReadings->reading(kanji) : std::string_view{};
        if (!own.empty()) {
            sayAsSino(own, ownReading);
            append(ownReading, i);
            diagnostics->push_back({normSource[i], normSource[i + n] - normSource[i],
                                    std::string("no word for ") + name + ", read as the kanji " + ownReading,
                                    false});
        } else {
            append(kGeta, i);
            diagnostics->push_back({normSource[i], normSource[i + n] - normSource[i],
                                    std::string("no reading for ") + name + ", written as 〓"});
        }
    }
    t.spellBegin = spellBegin;
    t.spellEnd = spelled.size();
    t.needsCharacterReadings = false;
    t.morae = moraeOf(std::string_view(spelled).substr(spellBegin));
}

// Units of measure written in katakana: they join a number before them.
static bool isUnitOfMeasure(std::string_view s) {
    static constexpr std::string_view units[] = {
        "メートル", "センチ", "ミリ", "キロ", "グラム", "リットル", "トン", "パーセント", "ドル", "セント", "ユーロ",
        "ポンド", "ページ", "インチ", "フィート", "ヤード", "マイル", "カロリー", "ワット", "ボルト", "アンペア", "ヘルツ",
        "バイト", "ビット", "デシベル", "ヘクタール", "ケース", "ダース"};
    for (std::string_view u : units)
        if (s.substr(0, u.size()) == u) return true;
    return false;
}

// Words that begin with a kanji numeral but mean no quantity or order
// (一般, 十分): read as words. Other such words write their numeral as a
// digit (一流 -> 1リュー, 四季 -> 4キ, 二月 -> 2ガツ).
static bool isIdiomWithNumeral(std::string_view word) {
    static constexpr std::string_view idioms[] = {
        "一般", "一番", "一杯", "一緒", "一層", "一体", "一応", "一生", "一向", "一切", "一旦", "一気", "一瞬",
        "一斉", "一方", "一同", "一員", "一環", "一見", "一貫", "一挙", "一致", "一定", "一途", "一帯", "一面",
        "一律", "一連", "一目", "一服", "一息", "一心", "一時", "一言", "一品", "一味", "一任", "一括", "一掃",
        "一例", "一様", "一角", "一寸", "一所", "一躍", "一蹴", "一存", "一念", "一家", "一行", "一手", "一端",
        "一助", "一休", "一新", "一変", "一転", "一向", "一際", "一入", "一層", "一考", "一顧", "一笑", "一喝",
        "一礼", "一報", "一筋", "一通り", "一先ず", "一頻り", "十分", "十字", "十全", "四角", "四方", "八方",
        "七夕", "八百", "万一", "千万", "百姓", "百貨", "三味", "三昧", "二枚目", "二の", "五月雨", "一昨",
        "九分", "十八番", "二束三文", "三日月", "四十雀", "一期"};
    for (std::string_view idiom : idioms)
        if (word.substr(0, idiom.size()) == idiom) return true;
    return false;
}

// Whether a word is such a word, or is made from one: read as it starts
// (一般的 イッパンテキ). A word that only begins with its letters and is
// read otherwise (イチテン…, not イッテン… as 一転) is the numeral and a
// word after it, and counts.
bool Speller::Work::isMadeFromIdiomWithNumeral(Analyzer& analyzer, std::string_view word, std::string_view spelling) {
    if (!isIdiomWithNumeral(word)) return false;
    // The longest word of the dictionary the word begins with, short of the whole.
    for (std::size_t length = word.size(); length > 0;) {
        std::size_t n = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < length; i += n) {
            decodeUtf8(word, i, n);
            at = i;
        }
        length = at; // one character shorter
        if (length == 0 || !isIdiomWithNumeral(word.substr(0, length))) break;
        analyzer.lookUp(word.substr(0, length), characterMorphemes);
        if (characterMorphemes.empty()) continue;
        return std::any_of(characterMorphemes.begin(), characterMorphemes.end(), [&](const Morpheme& entry) {
            return !entry.pronunciation.empty() && spelling.starts_with(entry.pronunciation);
        });
    }
    return true;
}

// A word led by a numeral that the dictionary uses as an adverb or an
// adjectival noun (一部, 一瞬, 十分, 一律) has lost its sense of quantity
// and keeps its kana; the months and spans of time that are adverbs too
// (二月, 一週, 一年中, 一夜) still count.
static bool isLexicalisedNumeralWord(const Morpheme& m, std::string_view word) {
    if (m.subclass1 == "形容動詞語幹") return true;
    if (m.subclass1 != "副詞可能") return false;
    for (std::size_t i = 0, n = 0; i < word.size(); i += n) {
        char32_t c = decodeUtf8(word, i, n);
        if (kanjiDigit(c) >= 0 || kanjiPlace(c)) continue;
        std::string_view rest = word.substr(i, 3);
        return !(rest == "月" || rest == "日" || rest == "週" || rest == "年" || rest == "昼" || rest == "夜");
    }
    return false;
}

// 一 and one kanji that the dictionary has as a verbal noun (一覧, 一掃,
// 一読) name an action done at once or as a whole, nothing counted: the
// word keeps its kana. When that kanji is a counter or a suffix too
// (一周, 一巡), what it names is counted.
bool Speller::Work::isActionDoneAtOnce(Analyzer& analyzer, const Morpheme& m, std::string_view word) {
    constexpr std::string_view kOne = "一";
    if (m.subclass1 != "サ変接続" || !word.starts_with(kOne) || characterCount(word) != 2) return false;
    analyzer.lookUp(word.substr(kOne.size()), characterMorphemes);
    return std::none_of(characterMorphemes.begin(), characterMorphemes.end(),
                        [](const Morpheme& entry) { return entry.subclass1 == "接尾"; });
}

// A longer word led by such a word of two kanji, read as it starts
// (一部分 イチブブン: 一部), keeps its kana too.
bool Speller::Work::headsWithLexicalisedNumeral(Analyzer& analyzer, std::string_view word, std::string_view spelling) {
    if (characterCount(word) < 3) return false;
    std::size_t headLength = 0;
    for (int i = 0, n = 0; i < 2; ++i, headLength += static_cast<std::size_t>(n)) {
        std::size_t length;
        decodeUtf8(word, headLength, length);
        n = static_cast<int>(length);
    }
    std::string_view head = word.substr(0, headLength);
    analyzer.lookUp(head, characterMorphemes);
    return std::any_of(characterMorphemes.begin(), characterMorphemes.end(), [&](const Morpheme& entry) {
        return entry.partOfSpeech == "名詞" && isLexicalisedNumeralWord(entry, head) && !entry.pronunciation.empty() &&
               spelling.starts_with(entry.pronunciation);
    });
}

// How the numeral that starts a word may be read (promoted to a digit).
static std::size_t numeralReadingLength(int digit, std::string_view reading) {
    static constexpr std::string_view readings[10][4] = {
        {"レイ", "ゼロ"}, {"イチ", "イッ"}, {"ニ"}, {"サン"}, {"ヨン", "ヨ", "シ"}, {"ゴ"}, {"ロク", "ロッ"},
        {"シチ"}, {"ハチ", "ハッ"}, {"キュー", "キュウ", "ク"}};
    for (std::string_view r : readings[digit])
        if (!r.empty() && reading.substr(0, r.size()) == r && reading.size() > r.size()) return r.size();
    return 0;
}

// A counter whose first sound changes after a number: after a number
// ending in a small っ (1, 6, 8, 10, 100: イッポン), after one ending in ン
// (3, 1000, 10000: サンボン) and after 4 (ヨンプン). Empty: no change.
struct CounterSounds {
    std::string_view counter, afterSmallTsu, afterN, afterFour;
};
constexpr CounterSounds kCounterSounds[] = {
    {"本", "ポン", "ボン", ""},   {"杯", "パイ", "バイ", ""},   {"匹", "ピキ", "ビキ", ""},
    {"分", "プン", "プン", "プン"}, {"泊", "パク", "パク", ""},   {"発", "パツ", "パツ", "パツ"},
    {"敗", "パイ", "パイ", ""},   {"票", "ピョー", "ビョー", ""}, {"歩", "ポ", "ポ", ""},
    {"品", "ピン", "ピン", ""},   {"編", "ペン", "ペン", ""},   {"遍", "ペン", "ベン", ""},
    {"階", "", "ガイ", ""},       {"軒", "", "ゲン", ""},       {"足", "", "ゾク", ""},
};

// How a counter after the number value is read, or empty when as usual.
static std::string_view counterAfter(long long value, std::string_view counter) {
    if (value <= 0) return {};
    for (const CounterSounds& c : kCounterSounds) {
        if (c.counter != counter) continue;
        long long last = value % 10;
        bool smallTsu = last == 1 || last == 6 || last == 8 || (last == 0 && value % 100 != 0) ||
                        (value % 100 == 0 && value % 1000 != 0);
        bool n = last == 3 || (value % 1000 == 0);
        if (smallTsu) return c.afterSmallTsu;
        if (n) return c.afterN;
        if (last == 4) return c.afterFour;
        return {};
    }
    return {};
}

// A place name that counts streets or blocks (四条, 五番町, 三丁目): its
// numeral is a number, written in digits.
static bool isNumberedPlace(std::string_view surface) {
    std::size_t n;
    decodeUtf8(surface, 0, n);
    std::string_view after = surface.substr(n, 3);
    return after == "条" || after == "丁" || after == "番";
}

// Nouns that make one word with この, その, あの, どの, わが.
static bool isFusedWithDeterminer(std::string_view s) {
    static constexpr std::string_view nouns[] = {"まま", "儘", "くせ", "癖", "程", "ほど", "頃", "ころ", "ごろ",
                                                 "際", "位", "くらい", "ぐらい", "度", "たび", "上", "先"};
    for (std::string_view n : nouns)
        if (s == n) return true;
    return false;
}

// Whether s is written in katakana only (ー included).
static bool isKatakanaWord(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if (!isKatakana(decodeUtf8(s, i, n))) return false;
    return true;
}

// Whether a reading ends as readings of kanji taken from Chinese do
// (ガン, キン, テツ, コク, ケイ, コー), unlike native ones (ハナ, ウデ).
static bool endsLikeSinoReading(std::string_view reading) {
    if (reading.size() < 3) return false;
    std::string_view last = reading.substr(reading.size() - 3);
    return last == "ン" || last == "ツ" || last == "ク" || last == "キ" || last == "チ" || last == "イ" || last == "ウ" ||
           last == "ー";
}

// Whether a reading starts with a voiced kana (ガ, ザ, ダ, バ rows).
static bool startsVoiced(std::string_view reading) {
    std::size_t n;
    char32_t c = reading.empty() ? 0 : decodeUtf8(reading, 0, n);
    return c && voiced(c - 1) == c;
}

// Whether a reading is one of two morae as readings of kanji taken from
// Chinese are (エン, セン, サク, トウ).
static bool isSinoKanjiReading(std::string_view reading) {
    return moraeOf(reading) == 2 && endsLikeSinoReading(reading);
}

static bool hasHiragana(std::string_view s) {
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if (isHiragana(decodeUtf8(s, i, n))) return true;
    return false;
}

// Whether a kana starts with a voiceless k, s or t sound (カ, シ, ト),
// before which a Chinese ツ is said short (物 + 泉 -> ブッセン).
static bool startsVoicelessKst(std::string_view reading) {
    std::size_t n;
    char32_t c = reading.empty() ? 0 : decodeUtf8(reading, 0, n);
    return c >= 0x30AB && c <= 0x30C8 && voiced(c) == c + 1 && c != 0x30C3;
}

// One kanji after a Chinese word, in the same noun, that the dictionary
// read the native way (硫酸塩 リューサンシオ, 療養泉 リョーヨーイズミ):
// a Chinese compound reads its last kanji the Chinese way too, when the
// dictionary has that reading for it as a noun or suffix (エン, セン).
// Counters and names are not asked (一代男 stays オトコ).
void Speller::Work::readAsSuffix(Analyzer& analyzer, std::size_t index) {
    Token& t = tokens[index];
    t.nativeAfterSino = false;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    analyzer.lookUp(surface, characterMorphemes);
    const Morpheme* best = nullptr;
    for (const Morpheme& entry : characterMorphemes) {
        bool noun = entry.partOfSpeech == "名詞" &&
                    (entry.subclass1 == "一般" || (entry.subclass1 == "接尾" && entry.subclass2 == "一般"));
        if (noun && isSinoKanjiReading(entry.reading) && (!best || entry.cost < best->cost)) best = &entry;
    }
    if (!best) return;
    Token reread = t;
    spellKana(reread, *best);
    if (reread.needsCharacterReadings) return;
    t.spellBegin = reread.spellBegin;
    t.spellEnd = reread.spellEnd;
    t.morae = reread.morae;
    // ツ of the kanji before is said short before k, s and t (ブツ + セン -> ブッセン).
    Token& before = tokens[index - 1];
    if (lastKana(before) == 0x30C4 && startsVoicelessKst(std::string_view(spelled).substr(t.spellBegin)))
        spelled.replace(before.spellEnd - 3, 3, "ッ");
    // Part of the compound before it: joined, as a suffix is.
    t.kind = Kind::Attach;
    t.suffix = true;
    t.strong = false;
    t.sinoKanji = false;
}

// 中 after a native noun of one kanji or a place name is "throughout"
// (体中 カラダジュー, 東京中), read as the dictionary's suffix ジュウ; after a Chinese
// word it is "during" (会議中). A noun that is a verb's stem (話 ハナシ:
// 話し) names an activity, and 中 after it is "during" too (話中).
void Speller::Work::readThroughout(Analyzer& analyzer, std::size_t index) {
    Token& t = tokens[index];
    t.throughoutAfterNative = false;
    const Token& before = tokens[index - 1];
    std::string verbStem(std::string_view(norm).substr(before.begin, before.end - before.begin));
    std::size_t n;
    char32_t lastSpelled = decodeUtf8(spelled, before.spellEnd - 3, n);
    if (!isKatakana(lastSpelled)) return;
    appendUtf8(verbStem, lastSpelled - 0x60);
    analyzer.analyze(verbStem, characterMorphemes);
    if (characterMorphemes.size() == 1 && characterMorphemes[0].partOfSpeech == "動詞") return;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    analyzer.lookUp(surface, characterMorphemes);
    for (const Morpheme& entry : characterMorphemes) {
        if (entry.partOfSpeech != "名詞" || entry.subclass1 != "接尾" || entry.reading != "ジュウ") continue;
        Token reread = t;
        spellKana(reread, entry);
        t.spellBegin = reread.spellBegin;
        t.spellEnd = reread.spellEnd;
        return;
    }
}

static bool isKanaOnly(std::string_view s);
// Whether a spelling can be read as count readings of kanji taken from
// Chinese, each one mora or two ending as those do (イ|ケン, ソー|ドー,
// セキ|ガイ|セン), as a word of count kanji read the Chinese way is; a
// native word mostly cannot (テガミ, オヤブン, クニコトバ).
static bool isSinoShaped(std::string_view spelling, std::size_t count) {
    constexpr std::size_t kMost = 16;
    std::size_t starts[kMost + 1];
    std::size_t morae = 0;
    for (std::size_t i = 0, n = 0; i < spelling.size() && morae <= kMost; i += n) {
        char32_t c = decodeUtf8(spelling, i, n);
        if (!isSmallJoining(c) || morae == 0) starts[morae++] = i;
    }
    if (morae > kMost || count == 0 || count > morae) return false;
    starts[morae] = spelling.size();
    auto mora = [&](std::size_t k) { return spelling.substr(starts[k], starts[k + 1] - starts[k]); };
    auto ending = [](std::string_view m) {
        return m == "ン" || m == "ツ" || m == "ク" || m == "キ" || m == "チ" || m == "イ" || m == "ウ" || m == "ー" ||
               m == "ッ";
    };
    // reach[k]: the numbers of kanji readings that end exactly before mora k (as bits).
    std::uint32_t reach[kMost + 1] = {1};
    for (std::size_t k = 0; k < morae; ++k) {
        if (!reach[k] || mora(k) == "ン" || mora(k) == "ッ" || mora(k) == "ー") continue;
        reach[k + 1] |= reach[k] << 1;
        if (k + 1 < morae && ending(mora(k + 1))) reach[k + 2] |= reach[k] << 1;
    }
    return count < 32 && (reach[morae] >> count & 1u);
}

// Whether one kanji's reading is of those taken from Chinese: two morae
// ending as they do (ダイ, ショウ), or one voiced (ゴ), which a native
// word never starts with.
static bool isSinoPrefixReading(std::string_view reading) {
    return isSinoKanjiReading(reading) || (moraeOf(reading) == 1 && startsVoiced(reading));
}

// A prefix the dictionary read the Chinese way before a native word (大
// 見出し ダイミダシ, 御 手紙 ゴテガミ) takes its native reading (オオ, オ):
// prefixes agree with the word they make (but ダイジシン, ゴカゾク).
void Speller::Work::readPrefixAsNext(Analyzer& analyzer, std::size_t index) {
    if (index + 1 >= tokens.size()) return;
    const Token& next = tokens[index + 1];
    Token& t = tokens[index];
    if (!isSinoPrefixReading(std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin))) return;
    std::string_view nextSurface = std::string_view(norm).substr(next.begin, next.end - next.begin);
    // 御 before a number of people or things is お (オ3カタ, オ1ニン).
    bool honouredCount = next.begin == t.end && (next.kind == Kind::Number || next.value >= 0) &&
                         std::string_view(norm).substr(t.begin, t.end - t.begin) == "御";
    if (!honouredCount &&
        (next.begin != t.end || next.kind != Kind::Word || !next.noun || next.suffix || next.spellEnd == next.spellBegin))
        return;
    std::string_view nextSpelling = std::string_view(spelled).substr(next.spellBegin, next.spellEnd - next.spellBegin);
    // A word of kanji: with kana after them (見出し) or read as no Chinese
    // word is (手紙 テガミ), it is native.
    std::size_t n;
    if (!honouredCount && !isKanji(decodeUtf8(nextSurface, 0, n))) return;
    bool native = honouredCount || hasHiragana(nextSurface) ||
                  (isAllKanji(nextSurface) && !isSinoShaped(nextSpelling, characterCount(nextSurface)));
    if (!native) return;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    analyzer.lookUp(surface, characterMorphemes);
    const Morpheme* best = nullptr;
    for (const Morpheme& entry : characterMorphemes)
        if (entry.partOfSpeech == "接頭詞" && entry.subclass1 == "名詞接続" && !entry.reading.empty() &&
            !isSinoPrefixReading(entry.reading) && (!best || entry.cost < best->cost))
            best = &entry;
    if (!best) return;
    Token reread = t;
    spellKana(reread, *best);
    t.spellBegin = reread.spellBegin;
    t.spellEnd = reread.spellEnd;
    t.morae = reread.morae;
}

// Whether a katakana noun of this length and dictionary cost is a word of
// its own inside a loanword compound (セカンド ギア, ミニ コンサート):
// three morae or more, or two and one of the common words.
static bool isLoanwordUnit(int morae, int cost) {
    return morae >= 3 || (morae == 2 && cost <= kCommonShortWordCost);
}

// The length a loanword unit counts with beside another: its morae, but
// three for two with a long vowel (キー, バー, ノー), a whole syllable
// of the source language that seldom starts a longer word.
static int loanwordLength(int morae, std::string_view surface) {
    return morae == 2 && surface.find("ー") != std::string_view::npos ? 3 : morae;
}

// Whether two neighbouring loanword units are spaced. A word of two short
// morae is set apart only beside a word of four morae or more
// (ミニ コンサート, コーヒー ミル); beside a shorter one the pair is more
// often one word the dictionary happens to cut (セミ コロン, オフ セット).
// A word of two morae is set apart only beside a common word, not a rare
// one (ドライバー, not ドライ バー).
static bool spacesLoanwordUnits(const LoanwordUnit& left, const LoanwordUnit& right) {
    int shorter = std::min(left.length, right.length), longer = std::max(left.length, right.length);
    if (shorter < 3 && longer < 4) return false;
    return !((left.morae < 3 && right.cost > kRareWordCost) || (right.morae < 3 && left.cost > kRareWordCost));
}

// What kind of word a morpheme is, for spacing.
// The forms a verb after て takes when said short: ている as てる,
// ておく as とく, てしまう as ちゃう or ちまう (with で: でる, どく, じゃう,
// じまう), and ていく as く after て.
static bool isContractedAuxiliary(std::string_view baseForm, const Token& previous) {
    static constexpr std::string_view forms[] = {"てる", "でる", "とく", "どく", "ちゃう", "じゃう", "ちまう", "じまう"};
    if (baseForm == "く") return previous.teForm;
    return std::find(std::begin(forms), std::end(forms), baseForm) != std::end(forms);
}

static void classify(Token& t, const Morpheme& m, const Token* previous, std::string_view previousSurface,
                     std::string_view surface) {
    std::string_view pos = m.partOfSpeech;
    std::string_view sub = m.subclass1;
    // Most words start with a kana or a sign: the first character decides
    // before the whole word is looked at.
    std::size_t firstLength;
    bool kanjiStart = isKanji(decodeUtf8(surface, 0, firstLength));
    bool allKanji = kanjiStart && isAllKanji(surface);
    t.singleKanji = allKanji && firstLength == surface.size();
    bool twoKanji = allKanji && !t.singleKanji;
    t.strong = t.morae >= 3 || twoKanji;
    t.kind = Kind::Word;
    {
        std::size_t n;
        t.katakanaStart = isKatakana(decodeUtf8(surface, 0, n));
    }
    t.cost = m.cost;
    t.counter = m.subclass2 == "助数詞";
    t.sinoKanji = pos == "名詞" && sub == "一般" && t.singleKanji && t.morae == 2 && endsLikeSinoReading(m.reading);
    t.katakanaWord = t.katakanaStart && isKatakanaWord(surface);
    t.katakanaNoun = t.katakanaWord && m.known && pos == "名詞" && sub != "接尾" && sub != "非自立" && sub != "数" &&
                     sub != "代名詞" && (t.morae >= 3 || m.cost <= kRareWordCost);
    t.loanwordUnit = t.katakanaNoun && isLoanwordUnit(t.morae, m.cost);
    t.loanwordLength = loanwordLength(t.morae, surface);
    t.loanword = t.katakanaWord && pos == "名詞" && sub != "接尾" && sub != "非自立" && sub != "固有名詞" &&
                 m.cost <= kRareWordCost;
    t.personName = m.subclass2 == "人名";
    t.proper = pos == "名詞" && sub == "固有名詞";
    t.place = t.proper && m.subclass2 == "地域";
    t.determiner = pos == "連体詞" && (surface == "この" || surface == "その" || surface == "あの" || surface == "どの" ||
                                       surface == "わが" || surface == "我が" || surface == "此の" || surface == "其の" ||
                                       surface == "彼の");
    bool afterPrefix = previous && previous->kind == Kind::Prefix;
    t.teForm = ((surface == "て" || surface == "で") && !(pos == "動詞" && sub == "自立")) || surface == "じゃ" ||
               surface == "っこ";
    if (m.conjugationForm == "連用テ接続" && surface.size() >= 3 && surface.substr(surface.size() - 3) == "く") {
        t.classical = true;
        // ない after an adjective's ～く is a word of its own (サムク ナイ).
        t.endsAdverbialKu = pos == "形容詞" || (pos == "助動詞" && (m.baseForm == "たい" || m.baseForm == "ない"));
    }
    if (pos == "助詞" || pos == "助動詞") {
        t.kind = Kind::Attach;
        t.particle = true;
        // ない after て/で, じゃ or っこ is spaced (休んで ない, そうじゃ ない).
        if (pos == "助動詞" && (m.baseForm == "ない" || m.baseForm == "無い") && previous &&
            (previous->teForm || previous->endsAdverbialKu))
            t.kind = Kind::Word;
        // So is ない after a noun it makes an adjective with, where が
        // could stand between them (カギリ ナイ, チガイ ナイ).
        if (pos == "助動詞" && (m.baseForm == "ない" || m.baseForm == "無い") && previous && previous->naiStem &&
            previous->end == t.begin)
            t.kind = Kind::Word;
        // ござる is a verb of politeness after a word (オハヨー ゴザイマス, ソーデ ゴザイマス).
        if (pos == "助動詞" && m.baseForm == "ござる") t.kind = Kind::Word, t.particle = false;
        // ものの (although) is the noun of form もの and の: a word (イウ
        // モノノ), as もの is.
        if (pos == "助詞" && sub == "接続助詞" && surface == "ものの") t.kind = Kind::Word, t.particle = false;
        t.classical = t.classical || surface == "に" || surface == "ず" || surface == "べく";
    } else if (previous && previous->determiner && isFusedWithDeterminer(surface)) {
        t.kind = Kind::Attach; // このまま, そのくせ, この程: one word
    } else if (pos == "接頭詞") {
        t.kind = Kind::Prefix;
        t.ordinal = !(surface == "全" || surface == "満" || surface == "約" || surface == "計");
        t.separable = surface == "旧" || surface == "元" || surface == "故" || surface == "貴" || surface == "当" ||
                      surface == "逆" || surface == "要";
        t.separableBeforeName = surface == "新"; // 新 トーキョー, but シンクーコー
    } else if (pos == "名詞") {
        if (sub == "接尾") {
            t.suffix = true;
            t.classical = surface == "人"; // 3ニンシテ: by three
            t.personSuffix = m.subclass2 == "人名";
            // A suffix of three or more morae in kanji is a unit of its
            // own (若者 同士); shorter ones join the word.
            if (t.personSuffix) t.kind = Kind::Attach;
            else if (previous && previous->personName && m.subclass2 != "助数詞") t.kind = Kind::Attach, t.personSuffix = true;
            else if (twoKanji && t.morae >= 3 && m.subclass2 != "助数詞") t.kind = Kind::Word, t.noun = true;
            // So is one of three morae in kanji that keeps its own first
            // sound (ヒジヤマ トーゲ; a voiced one, 連濁, joins: ドオリ).
            // The same holds for one of kanji and kana (アマゾン クダリ),
            // but not for 当たり, per (1ページアタリ).
            else if (kanjiStart && t.morae >= 3 && m.subclass2 != "助数詞" && !startsVoiced(m.reading) &&
                     m.baseForm != "当たり" && m.baseForm != "当り")
                t.kind = Kind::Word, t.noun = true;
            else t.kind = Kind::Attach;
        } else if (sub == "非自立") {
            // 限り right after a noun is its suffix (コンカイカギリ, but
            // チカラノ カギリ, デキル カギリ).
            bool onlyUntil = (surface == "限り" || surface == "かぎり") && previous && previous->noun &&
                             previous->end == t.begin;
            // ふう is a noun of form, a word (ソー イウ フーニ), unlike the
            // stems of auxiliaries (ヨーダ, ミタイダ).
            bool manner = surface == "ふう" || surface == "風";
            t.kind = surface == "の" || surface == "ん" || m.subclass2 == "助動詞語幹" ||
                             (m.subclass2 == "形容動詞語幹" && !manner) || onlyUntil
                         ? Kind::Attach
                         : Kind::Word;
        } else if (sub == "代名詞") {
            std::size_t n;
            char32_t first = decodeUtf8(surface, 0, n);
            t.demonstrative = (first == U'こ' || first == U'そ' || first == U'あ' || first == U'ど') &&
                              characterCount(surface) == 2 && isKanaOnly(surface);
            // Two of them side by side make one word (ソコココ, ドコソコ).
            t.kind = t.demonstrative && previous && previous->demonstrative && previous->end == t.begin ? Kind::Attach
                                                                                                      : Kind::Word;
        } else if (sub == "接続詞的") {
            // 兼, 対 link two nouns as a conjunction does: a word between
            // two words (シュショー ケン ガイショー).
            t.kind = Kind::Word;
        } else {
            // A stem in kana only is no noun of its own (とんでもない,
            // だらしない: one word).
            t.naiStem = sub == "ナイ形容詞語幹" && !isKanaOnly(surface);
            t.adverbialNoun = sub == "副詞可能";
            t.noun = true;
            // Names of kanji only: MeCab takes many a loanword for a
            // foreign name's parts (リー|ジョン).
            t.surname = m.subclass2 == "人名" && m.subclass3 == "姓" && isAllKanji(surface);
            t.givenName = m.subclass2 == "人名" && m.subclass3 == "名" && isAllKanji(surface);
            t.unit = isUnitOfMeasure(surface);
        }
    } else if (pos == "動詞") {
        t.verbStem = m.conjugationForm == "連用形";
        t.honorific = t.verbStem && afterPrefix;
        if (sub == "接尾") {
            t.kind = Kind::Attach;
        } else if (sub == "非自立") {
            // なさい after a verb's stem joins it (聞きなさい), but not
            // after a stem made a noun by お (お待ち なさい); ください
            // joins such a stem (お待ちください), as after no other word.
            bool nasaru = m.baseForm == "なさる" || m.baseForm == "為さる";
            bool kudasaru = m.baseForm == "くださる" || m.baseForm == "下さる";
            bool joins = previous && previous->verbStem &&
                         ((nasaru && !previous->honorific) || (kudasaru && previous->honorific));
            // A verb right after another's stem makes one compound verb
            // with it (書き始める, 食べ過ぎる, あり得る); できる after a
            // stem used as a noun stays a word (書き込み できる, 差し支え
            // ありません), as does a verb said twice (行け 行け).
            bool able = m.baseForm == "できる" || m.baseForm == "出来る" || m.baseForm == "ある" || m.baseForm == "有る";
            if (previous && previous->verbStem && !previous->honorific && previous->end == t.begin && !kudasaru &&
                !able && previousSurface != surface)
                joins = true;
            // いる, おく, しまう, いく run into て as one word when said
            // short (見てる, 読んどく, 食べちゃう, 持ってく), nothing left
            // to stand apart: joined, and ない after them too (寝てない).
            if (previous && previous->end == t.begin && isContractedAuxiliary(m.baseForm, *previous)) {
                joins = true;
                t.teForm = false;
            }
            t.kind = joins ? Kind::Attach : Kind::Word;
        } else if ((m.baseForm == "する" || m.baseForm == "為る") && previous && previous->singleKanji &&
                   previous->noun) {
            t.kind = Kind::Attach; // 1字漢語 + する (愛する)
        } else if (m.baseForm == "する" && surface == "し" && previous && previous->classical) {
            t.kind = Kind::Attach; // して of the written language: 今にして, 労せずして
        }
    } else if (pos == "形容詞") {
        t.adjectiveStem = m.conjugationForm == "ガル接続";
        // くさい right after a noun is its suffix (アセクサイ, インチキクサイ).
        bool smellsOf = (m.baseForm == "臭い" || m.baseForm == "くさい") && previous && previous->noun &&
                        previous->end == t.begin;
        if (sub == "接尾" || smellsOf) t.kind = Kind::Attach;
        else if (sub == "非自立")
            t.kind = m.baseForm == "ない" || m.baseForm == "無い" || m.baseForm == "ほしい" || m.baseForm == "いい" ||
                             m.baseForm == "よい"
                         ? Kind::Word
                         : Kind::Attach;
    }
}

// The last character a token spells.
char32_t Speller::Work::lastKana(const Token& t) const {
    if (t.spellEnd == t.spellBegin) return 0;
    std::size_t e = t.spellEnd - 1;
    while (e > t.spellBegin && (static_cast<unsigned char>(spelled[e]) & 0xC0) == 0x80) --e;
    std::size_t n;
    return decodeUtf8(spelled, e, n);
}

// The vowel of the last character a token spells.
char Speller::Work::lastVowel(const Token& t) const {
    if (t.spellEnd == t.spellBegin) return 0;
    std::size_t e = t.spellEnd - 1;
    while (e > t.spellBegin && (static_cast<unsigned char>(spelled[e]) & 0xC0) == 0x80) --e;
    std::size_t n;
    return vowelOf(decodeUtf8(spelled, e, n));
}

// True for a text of small kana only (っ ぁ ゥ), which spells no syllable of its own.
static bool isSmallKanaOnly(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
        char32_t c = toKatakana(decodeUtf8(s, i, n));
        if (!isSmallJoining(c) && c != 0x30C3) return false;
    }
    return true;
}

// Where a particle or determiner that MeCab keeps whole holds a second
// word: における = に + おける, という = と + いう, そういう = そう + いう,
// こうして = こう + して.
// Returns the byte length of the first word, or 0.
static std::size_t fusedWordBoundary(const Morpheme& m, std::string_view surface) {
    if (m.partOfSpeech == "連体詞" && surface.size() > 6 && surface.substr(surface.size() - 6) == "いう")
        return surface.size() - 6;
    // こう, そう, ああ and a form of する: an adverb and a verb (コー シテ, ソー シタ).
    if ((m.partOfSpeech == "接続詞" || m.partOfSpeech == "連体詞") && surface.size() == 12 &&
        (surface.starts_with("こう") || surface.starts_with("そう") || surface.starts_with("ああ")) &&
        (surface.ends_with("して") || surface.ends_with("した")))
        return 6;
    if (m.partOfSpeech != "助詞" || m.subclass1 != "格助詞" || m.subclass2 != "連語" || surface.size() < 9) return 0;
    std::string_view first = surface.substr(0, 3);
    if (first != "に" && first != "と" && first != "を") return 0;
    std::string_view rest = surface.substr(3);
    static constexpr std::string_view particles[] = {"まで", "しか", "ても", "でも", "さえ", "すら", "だけ", "のみ",
                                                     "ほど", "くらい", "ぐらい", "など", "して", "は", "も", "の"};
    for (std::string_view p : particles)
        if (rest == p || (p.size() == 3 && rest.substr(0, 3) == p && rest.size() == 3)) return 0;
    return 3;
}

// Small kana after a syllable: a small vowel repeating the syllable's own
// vowel is a long vowel written in full size (やったぁ -> ヤッタア); the
// small vowel ゥ after an o-row syllable is ー; っ and the others join.
void Speller::Work::joinSmallKana(Token& t) {
    Token& before = tokens.back();
    std::string_view small = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    std::string rewritten;
    char vowel = lastVowel(before);
    for (std::size_t i = 0, n = 0; i < small.size(); i += n) {
        char32_t c = decodeUtf8(small, i, n);
        char own = vowelOf(c);
        bool smallVowel = c == 0x30A1 || c == 0x30A3 || c == 0x30A5 || c == 0x30A7 || c == 0x30A9;
        if (smallVowel && own == vowel) c += 1;
        else if (smallVowel && c == 0x30A5 && vowel == 'o') c = kLongVowel;
        else if (i == 0 && !isWritableSmallVowel(lastKana(before), c)) c += 1;
        appendUtf8(rewritten, c);
    }
    std::size_t source = t.begin;
    spelled.resize(t.spellBegin);
    spelledSource.resize(t.spellBegin);
    if (before.spellEnd == t.spellBegin) {
        append(rewritten, source);
        before.spellEnd = spelled.size();
        before.end = t.end;
    } else {
        t.spellBegin = spelled.size();
        append(rewritten, source);
        t.spellEnd = spelled.size();
        t.kind = Kind::Attach;
        tokens.push_back(t);
    }
}

// 一流 -> 1リュー: the reading of the leading numeral becomes its digit.
// The ways a number below 10000 may be read in a word (50: ゴジュー,
// ゴジッ; 500: ゴヒャク, ゴヒャッ).
static std::vector<std::string> numberReadings(long long value) {
    static constexpr std::string_view digits[10][3] = {{}, {"イチ", "イッ"}, {"ニ"}, {"サン"}, {"ヨン", "ヨ", "シ"}, {"ゴ"},
                                                       {"ロク", "ロッ"}, {"ナナ", "シチ"}, {"ハチ", "ハッ"}, {"キュー", "ク"}};
    static constexpr std::string_view places[4][5] = {
        {}, {"ジュー", "ジッ", "ジュッ"}, {"ヒャク", "ビャク", "ピャク", "ヒャッ", "ピャッ"}, {"セン", "ゼン"}};
    std::vector<std::string> readings{""};
    for (int place = 3; place >= 0; --place) {
        long long power = place == 3 ? 1000 : place == 2 ? 100 : place == 1 ? 10 : 1;
        int d = static_cast<int>(value / power % 10);
        if (d == 0) continue;
        // 十, 百 and 千 alone are read without イチ (ジュー, ヒャク, セン).
        std::vector<std::string_view> heads;
        if (d == 1 && place > 0) heads.push_back({});
        else
            for (std::string_view digit : digits[d])
                if (!digit.empty()) heads.push_back(digit);
        std::vector<std::string> next;
        for (const std::string& before : readings) {
            for (std::string_view head : heads) {
                if (place == 0) next.push_back(before + std::string(head));
                else
                    for (std::string_view p : places[place])
                        if (!p.empty()) next.push_back(before + std::string(head) + std::string(p));
            }
        }
        readings = std::move(next);
    }
    return readings;
}

void Speller::Work::writeLeadingNumeral(Token& t) {
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    // An ordinal the dictionary keeps in the word (第一義, 第三者): ダイ, then the number.
    std::size_t head = 0, spelledHead = 0;
    if (surface.substr(0, 3) == "第" && spelling.substr(0, 6) == "ダイ") {
        head = 3;
        spelledHead = 6;
        surface.remove_prefix(head);
        spelling.remove_prefix(spelledHead);
    }
    // The numeral the word starts with: digits and places (五十音, 五百羅漢).
    long long value = 0, section = 0;
    int pending = -1, count = 0;
    std::size_t numeralEnd = 0;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n) {
        char32_t c = decodeUtf8(surface, i, n);
        int d = kanjiDigit(c), place = kanjiPlace(c);
        if (d >= 1 && pending < 0) pending = d;
        else if (place && count > 0) section += (pending < 0 ? 1 : pending) * place, pending = -1;
        else break;
        ++count;
        numeralEnd = i + n;
    }
    if (numeralEnd >= surface.size() || count == 0) return;
    value = section + (pending < 0 ? 0 : pending);
    std::size_t length = 0;
    // Digits one after another without a place (五七調) are numbers
    // counted one by one, each with its own numeric indicator: 5⠼7チョー.
    int sequence[8];
    std::size_t sequenceCount = 0, sequenceEnd = 0;
    for (std::size_t i = 0, n = 0; i < surface.size() && sequenceCount < std::size(sequence); i += n) {
        int d = kanjiDigit(decodeUtf8(surface, i, n));
        std::size_t after;
        if (d < 1 || (i + n < surface.size() && kanjiPlace(decodeUtf8(surface, i + n, after)))) break;
        std::size_t read = numeralReadingLength(d, spelling.substr(length));
        if (!read) break;
        sequence[sequenceCount++] = d;
        length += read;
        sequenceEnd = i + n;
    }
    // The numeral's reading (its first `read` bytes after the head) gives
    // way to what writeNumber appends; the rest keeps its sources.
    const auto writeAsNumber = [&](std::size_t read, const auto& writeNumber) {
        std::string rest(spelling.substr(read));
        std::vector<std::size_t> restSources(
            spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellBegin + spelledHead + read),
            spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellEnd));
        spelled.resize(t.spellBegin + spelledHead);
        spelledSource.resize(t.spellBegin + spelledHead);
        writeNumber();
        spelled += rest;
        spelledSource.insert(spelledSource.end(), restSources.begin(), restSources.end());
        t.spellEnd = spelled.size();
        t.kind = Kind::Number;
        t.noun = false;
    };
    if (sequenceCount >= 2 && sequenceEnd < surface.size()) {
        writeAsNumber(length, [&] {
            for (std::size_t k = 0; k < sequenceCount; ++k) {
                std::size_t source = t.begin + head + 3 * k; // each kanji digit is three bytes
                if (k) append(kNumberSign, source);
                append(static_cast<char32_t>('0' + sequence[k]), source);
            }
        });
        return;
    }
    length = 0;
    // A word of numerals only (九九 クク, the times table) is no number.
    std::size_t after;
    if (kanjiDigit(decodeUtf8(surface, numeralEnd, after)) >= 0 && numeralEnd + after == surface.size()) return;
    if (count == 1) {
        length = numeralReadingLength(static_cast<int>(value), spelling);
    } else {
        for (const std::string& r : numberReadings(value))
            if (r.size() > length && r.size() < spelling.size() && spelling.substr(0, r.size()) == r) length = r.size();
    }
    if (!length) return;
    writeAsNumber(length, [&] { append(std::to_string(value), t.begin + head); });
}

// Whether a word starts with a kanji numeral, or with 第 and one.
static bool startsWithNumeral(std::string_view surface) {
    std::size_t n;
    int digit = kanjiDigit(decodeUtf8(surface, 0, n));
    if (digit < 0 && surface.substr(0, 3) == "第" && surface.size() > 3) digit = kanjiDigit(decodeUtf8(surface, 3, n));
    return digit > 0;
}

// Four kanji that pair two numbered things (一汁一菜, 五臓六腑) are two
// words, each with its numeral as a digit: 1ジュー 1サイ. The reading
// splits where the second numeral's reading starts, the place nearest its
// middle. Adds the two tokens; false when the word is no such pair.
bool Speller::Work::splitNumeralPair(const Token& t) {
    std::size_t offsets[5];
    char32_t chars[4];
    std::size_t count = 0;
    for (std::size_t i = t.begin, n = 0; i < t.end && count < 4; i += n) {
        offsets[count] = i;
        chars[count++] = decodeUtf8(norm, i, n);
        offsets[count] = i + n;
    }
    if (count != 4 || offsets[4] != t.end) return false;
    int first = kanjiDigit(chars[0]), second = kanjiDigit(chars[2]);
    auto isNumeralChar = [](char32_t c) { return kanjiDigit(c) >= 0 || kanjiPlace(c) || !bigUnitKana(c).empty(); };
    if (first < 1 || second < 1 || isNumeralChar(chars[1]) || isNumeralChar(chars[3])) return false;
    std::string spelling = spelled.substr(t.spellBegin, t.spellEnd - t.spellBegin);
    std::vector<std::size_t> sources(spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellBegin),
                                     spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellEnd));
    std::size_t firstLength = numeralReadingLength(first, spelling);
    if (!firstLength) return false;
    std::size_t split = kNone, secondLength = 0;
    std::size_t middle = spelling.size() / 2;
    for (std::size_t i = firstLength, n = 0; i < spelling.size(); i += n) {
        decodeUtf8(spelling, i, n);
        if (i == firstLength) continue; // the first thing has a reading of its own
        std::size_t length = numeralReadingLength(second, std::string_view(spelling).substr(i));
        if (length && (split == kNone || (i > middle ? i - middle : middle - i) < (split > middle ? split - middle : middle - split))) {
            split = i;
            secondLength = length;
        }
    }
    if (split == kNone) return false;
    std::size_t secondSource = offsets[2];
    // A pair of two numerals whose first half is itself a word that no
    // longer counts (四方八方) is two words in kana (but 一言一行: 1ゲン 1コー).
    bool lexical = first != second &&
                   (isIdiomWithNumeral(std::string_view(norm).substr(offsets[0], offsets[2] - offsets[0])) ||
                    isIdiomWithNumeral(std::string_view(norm).substr(t.begin, t.end - t.begin)));
    auto addPart = [&](std::size_t digitSource, std::size_t from, std::size_t to, std::size_t end, bool before) {
        Token part;
        part.begin = digitSource;
        part.end = end;
        part.kind = lexical ? Kind::Word : Kind::Number;
        part.noun = lexical;
        part.strong = lexical;
        part.spellBegin = spelled.size();
        if (lexical) from = before ? 0 : split;
        else append(static_cast<char32_t>('0' + (before ? first : second)), digitSource);
        for (std::size_t i = from; i < to; ++i) {
            // The map stays in order: the first word's kana before the
            // second numeral, the second word's from it on.
            std::size_t source = before ? std::min(sources[i], secondSource) : std::max(sources[i], secondSource);
            spelled.push_back(spelling[i]);
            spelledSource.push_back(source);
        }
        part.spellEnd = spelled.size();
        part.morae = moraeOf(std::string_view(spelled).substr(part.spellBegin, part.spellEnd - part.spellBegin));
        tokens.push_back(part);
    };
    addPart(t.begin, firstLength, split, secondSource, true);
    addPart(secondSource, split + secondLength, spelling.size(), t.end, false);
    return true;
}

// A word of a numeral and one kanji that the dictionary reads as a word
// (一行 イッコウ, a party) counts when ずつ, 目 or 毎 follows it (一行ずつ,
// 一行目): the numeral as its digit and the kanji as the counter it is
// too (1ギョーズツ). False when the kanji is no counter.
bool Speller::Work::readAsCount(Analyzer& analyzer, Token& t) {
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::size_t digitLength;
    int digit = kanjiDigit(decodeUtf8(surface, 0, digitLength));
    if (digit < 1 || characterCount(surface) != 2) return false;
    std::string_view counter = surface.substr(digitLength);
    analyzer.lookUp(counter, characterMorphemes);
    const Morpheme* entry = nullptr;
    for (const Morpheme& e : characterMorphemes)
        if (e.subclass2 == "助数詞" && !e.pronunciation.empty() && (!entry || e.cost < entry->cost)) entry = &e;
    if (!entry) return false;
    std::string_view said = counterAfter(digit, counter);
    if (said.empty()) said = entry->pronunciation;
    spelled.resize(t.spellBegin);
    spelledSource.resize(t.spellBegin);
    append(static_cast<char32_t>('0' + digit), t.begin);
    append(said, t.begin + digitLength);
    t.spellEnd = spelled.size();
    t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin));
    t.kind = Kind::Number;
    t.noun = false;
    return true;
}

// A noun of three kanji with 一 in the middle (紅一点) that is no word
// of two kanji and one more (同一性, 統一的) is a word of one kanji and a
// word led by 一: two words (コー 1テン). Both keep the reading they have
// in the whole; the second counts unless it is a word that no longer
// does. Adds the two tokens; false when the word is no such pair.
bool Speller::Work::splitBeforeInnerOne(Analyzer& analyzer, const Token& t) {
    constexpr std::string_view kOne = "一";
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::size_t firstLength;
    char32_t first = decodeUtf8(surface, 0, firstLength);
    if (characterCount(surface) != 3 || surface.substr(firstLength, kOne.size()) != kOne || kanjiDigit(first) >= 0 ||
        kanjiPlace(first) || !bigUnitKana(first).empty())
        return false;
    std::string_view rest = surface.substr(firstLength);
    // The first kanji and 一 must be no word (同一, 統一).
    analyzer.lookUp(surface.substr(0, firstLength + kOne.size()), characterMorphemes);
    for (const Morpheme& entry : characterMorphemes)
        if (entry.partOfSpeech == "名詞" && entry.subclass1 != "固有名詞") return false;
    // Nor one that a number follows (第一, 約一).
    analyzer.lookUp(surface.substr(0, firstLength), characterMorphemes);
    for (const Morpheme& entry : characterMorphemes)
        if (entry.subclass1 == "数接続") return false;
    analyzer.lookUp(rest, characterMorphemes);
    const Morpheme* restEntry = nullptr;
    for (const Morpheme& entry : characterMorphemes)
        if (entry.partOfSpeech == "名詞" && entry.subclass1 != "固有名詞" && (!restEntry || entry.cost < restEntry->cost))
            restEntry = &entry;
    if (!restEntry) return false;
    Morpheme restWord = *restEntry;
    // Where the reading of 一 starts in the whole's (コー|イッテン).
    std::string spelling = spelled.substr(t.spellBegin, t.spellEnd - t.spellBegin);
    std::vector<std::size_t> sources(spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellBegin),
                                     spelledSource.begin() + static_cast<std::ptrdiff_t>(t.spellEnd));
    std::size_t split = kNone;
    for (std::size_t i = 0, n = 0; i < spelling.size(); i += n) {
        decodeUtf8(spelling, i, n);
        std::string_view from = std::string_view(spelling).substr(i);
        if (i > 0 && (from.starts_with("イチ") || from.starts_with("イッ") || from.starts_with("ヒト"))) {
            split = i;
            break;
        }
    }
    if (split == kNone) return false;
    spelled.resize(t.spellBegin);
    spelledSource.resize(t.spellBegin);
    // Each part is a noun of its own with its share of the whole's kana,
    // each kana mapped to a character inside its part.
    auto spellShare = [&](Token& part, std::size_t from, std::size_t to, auto sourceInPart) {
        part.kind = Kind::Word;
        part.noun = true;
        part.strong = true;
        part.spellBegin = spelled.size();
        for (std::size_t i = from; i < to; ++i) {
            spelled.push_back(spelling[i]);
            spelledSource.push_back(sourceInPart(sources[i]));
        }
        part.spellEnd = spelled.size();
        part.morae = moraeOf(std::string_view(spelled).substr(part.spellBegin, part.spellEnd - part.spellBegin));
    };
    Token word = t;
    word.end = t.begin + firstLength;
    spellShare(word, 0, split, [&](std::size_t source) { return std::min(source, word.end - 1); });
    tokens.push_back(word);
    Token counted = t;
    counted.begin = t.begin + firstLength;
    spellShare(counted, split, spelling.size(), [&](std::size_t source) { return std::max(source, counted.begin); });
    if (!isIdiomWithNumeral(rest) && !isLexicalisedNumeralWord(restWord, rest) && !isActionDoneAtOnce(analyzer, restWord, rest))
        writeLeadingNumeral(counted);
    tokens.push_back(counted);
    return true;
}

// A noun the dictionary keeps whole that may be two words of its own:
// four kanji or more (義務教育), or a long katakana word (アイスクリーム).
static bool mayBeCompound(std::string_view surface) {
    // Four kanji take twelve bytes or more, five katakana fifteen.
    if (surface.size() < 12) return false;
    std::size_t characters = characterCount(surface);
    if (characters >= 4 && isAllKanji(surface)) return true;
    if (characters < 5) return false;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n)
        if (!isKatakana(decodeUtf8(surface, i, n))) return false;
    return true;
}

// A word of katakana and kanji, both, and nothing else.
static bool isKatakanaAndKanji(std::string_view surface) {
    bool kanji = false, katakana = false;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n) {
        char32_t c = decodeUtf8(surface, i, n);
        if (isKanji(c)) kanji = true;
        else if (isKatakana(c)) katakana = true;
        else return false;
    }
    return kanji && katakana;
}

// A word of three characters or more with both kanji and hiragana
// (刻み煙草, 狐の嫁入り, 規則正しい).
static bool mayBeFused(std::string_view surface) {
    bool kanji = false, hiragana = false;
    std::size_t count = 0;
    for (std::size_t i = 0, n = 0; i < surface.size(); i += n, ++count) {
        char32_t c = decodeUtf8(surface, i, n);
        kanji = kanji || isKanji(c);
        hiragana = hiragana || isHiragana(c);
    }
    return kanji && hiragana && count >= 3;
}

// Spells norm[begin, end) if the dictionary knows it as one noun.
bool Speller::Work::spellPart(Analyzer& analyzer, std::size_t begin, std::size_t end, bool katakana, Token& part,
                               bool oneKanji, bool afterOneKanji) {
    analyzer.analyze(std::string_view(norm).substr(begin, end - begin), characterMorphemes);
    if (characterMorphemes.empty() || characterMorphemes.size() > 3) return false;
    Morpheme m = characterMorphemes[0];
    if (characterMorphemes.size() > 1) {
        // A part of kanji may itself be a prefixed or suffixed noun (旧 +
        // 石器, 御 + 難): read as its pieces are.
        if (katakana) return false;
        partReading.clear();
        partPronunciation.clear();
        for (std::size_t i = 0; i < characterMorphemes.size(); ++i) {
            const Morpheme& piece = characterMorphemes[i];
            bool prefix = i == 0 && piece.partOfSpeech == "接頭詞";
            bool noun = piece.partOfSpeech == "名詞" && piece.subclass1 != "数" && piece.subclass1 != "非自立" &&
                        piece.subclass1 != "代名詞" && (i > 0 || piece.subclass1 != "接尾");
            if (!piece.known || (!prefix && !noun) || piece.reading.empty() ||
                piece.reading.find(':') != std::string_view::npos)
                return false;
            // A voiced suffix (会社 ガイシャ) binds what is before it: after
            // one kanji the part is no word of its own (株 式会社).
            if (afterOneKanji && i > 0 && piece.subclass1 == "接尾" && startsVoiced(piece.reading)) return false;
            partReading += piece.reading;
            partPronunciation += piece.pronunciation;
        }
        m.partOfSpeech = "名詞";
        m.subclass1 = "一般";
        m.reading = partReading;
        m.pronunciation = partPronunciation;
    }
    if (!m.known || m.partOfSpeech != "名詞" || m.subclass1 == "接尾" || m.subclass1 == "非自立" || m.subclass1 == "数" ||
        m.subclass1 == "代名詞")
        return false;
    part = Token{};
    part.begin = begin;
    part.end = end;
    spellKana(part, m);
    if (part.needsCharacterReadings) return false;
    part.cost = m.cost;
    part.readInPieces = characterMorphemes.size() > 1;
    // Each part a word of its own: a loanword of three morae or more, or a
    // common one of two (ミニ, ケア), so that no piece of a longer word
    // splits off (コン パイル, フォー マット). A rare one is a word only
    // where the dictionary knows it in use as a verb or adjective (キャンプ
    // する, クリーンな), not a bare entry (ルード in インクルード, ネーション
    // in ハイフネーション). A name is a word only where the dictionary
    // prefers it to a common word as frequent as the commonest (コール,
    // メート), not a rarer one (インス トーラー, プラット ホーム). Two
    // kanji or more for Chinese words.
    bool rare = part.cost > kRareWordCost && m.subclass1 != "サ変接続" && m.subclass1 != "形容動詞語幹";
    bool name = m.subclass1 == "固有名詞" && (part.morae < 3 || part.cost > kCommonNameCost);
    if (katakana ? !isLoanwordUnit(part.morae, part.cost) || rare || name
                 : characterCount(norm.substr(begin, end - begin)) < 2 &&
                       !(oneKanji && !part.readInPieces && m.subclass1 == "一般"))
        return false;
    part.kind = Kind::Word;
    part.noun = true;
    part.strong = true;
    part.loanword = katakana;
    part.katakanaNoun = katakana;
    part.loanwordUnit = katakana;
    part.loanwordLength = loanwordLength(part.morae, std::string_view(norm).substr(begin, end - begin));
    part.katakanaWord = katakana;
    return true;
}

// Whether norm[begin, end), a part of the compound being divided, may be
// a word the dictionary knows: only a dictionary word analyses as one
// known word, so a part that is none is not worth analysing.
bool Speller::Work::mayBeDictionaryWord(Analyzer& analyzer, std::size_t begin, std::size_t end) {
    if (!wordsAsked) {
        wordsAsked = true;
        wordsFound = analyzer.findWords(std::string_view(norm).substr(wordsFrom, wordsTo - wordsFrom), dictionaryWords,
                                        wordsLookedUp);
    }
    if (!wordsFound || begin < wordsFrom || begin - wordsFrom >= wordsLookedUp.size() || !wordsLookedUp[begin - wordsFrom])
        return true;
    for (const DictionaryWord& word : dictionaryWords)
        if (word.offset == begin - wordsFrom && word.length == end - begin) return true;
    return false;
}

// spellPart of the characters from..to of the compound being divided (a
// loanword's part), asked once for both divisions, once for the same part
// of another compound, and only of a part that may be a dictionary word.
const Speller::Work::PartProbe& Speller::Work::probeLoanwordPart(Analyzer& analyzer, std::size_t from, std::size_t to) {
    PartProbe& said = partProbes[from * (kLongestLoanword + 1) + (to - from)];
    if (said.asked) return said;
    const std::string_view text = std::string_view(norm).substr(characterStarts[from], characterStarts[to] - characterStarts[from]);
    if (auto known = knownParts.find(text); known != knownParts.end()) {
        said = known->second;
        return said;
    }
    said.asked = true;
    if (mayBeDictionaryWord(analyzer, characterStarts[from], characterStarts[to])) {
        Token part;
        std::size_t mark = spelled.size();
        said.word = spellPart(analyzer, characterStarts[from], characterStarts[to], true, part);
        spelled.resize(mark);
        spelledSource.resize(mark);
        said.morae = part.morae;
        said.cost = part.cost;
    }
    if (knownParts.size() >= kKnownPartsMost) knownParts.clear();
    knownParts.emplace(text, said);
    return said;
}

// A compound's last part that the dictionary reads otherwise alone (蜻蛉
// カゲロウ) may be another of its words, the one the whole's reading ends
// with (トンボ): the whole says which is meant. Entries starting voiced
// are not asked, so that 連濁 keeps a compound whole as before. Respells
// part and returns true when one fits.
bool Speller::Work::readPartAsWholeEnds(Analyzer& analyzer, std::string_view wholeSpelling, Token& part) {
    analyzer.lookUp(std::string_view(norm).substr(part.begin, part.end - part.begin), characterMorphemes);
    for (const Morpheme& entry : characterMorphemes) {
        bool noun = entry.partOfSpeech == "名詞" && (entry.subclass1 == "一般" || entry.subclass1 == "サ変接続");
        if (!noun || entry.reading.empty() || startsVoiced(entry.reading)) continue;
        Token reread = part;
        spellKana(reread, entry);
        std::string_view spelling = std::string_view(spelled).substr(reread.spellBegin, reread.spellEnd - reread.spellBegin);
        if (reread.needsCharacterReadings || spelling.size() >= wholeSpelling.size() || !wholeSpelling.ends_with(spelling))
            continue;
        part.spellBegin = reread.spellBegin;
        part.spellEnd = reread.spellEnd;
        part.morae = reread.morae;
        part.cost = entry.cost;
        return true;
    }
    return false;
}

// Whether a prefix is one of respect (お, 御, ご), which makes one unit
// with the noun it comes before: a compound's first part is counted as
// long as both together (オクニ コトバ, オコト ハジメ). Other prefixes
// (高, 各, 大) leave the compound's parts as they are.
static bool isPrefixOfRespect(std::string_view surface) { return surface == "お" || surface == "御" || surface == "ご"; }

// The morae of a prefix of respect joined to tokens[index], or 0.
int Speller::Work::prefixMoraeBefore(std::size_t index) const {
    if (index == 0 || index >= tokens.size()) return 0;
    const Token& before = tokens[index - 1];
    bool joined = before.kind == Kind::Prefix && before.end == tokens[index].begin;
    return joined && isPrefixOfRespect(std::string_view(norm).substr(before.begin, before.end - before.begin)) ? before.morae
                                                                                                            : 0;
}

static bool isLightVerb(std::string_view baseForm);

// spellLastPart with the entry of the part's text that reads as the whole
// ends (潜り クグリ, not モグリ, in 胎内潜り), of the nouns and verbs' stems
// the dictionary has for it; entries starting voiced are not asked (連濁 keeps the whole).
std::size_t Speller::Work::spellLastPartAsWholeEnds(Analyzer& analyzer, const Token& whole, std::size_t at, Token& part) {
    analyzer.lookUp(std::string_view(norm).substr(at, whole.end - at), partEntries);
    for (const Morpheme& entry : partEntries) {
        bool noun = entry.partOfSpeech == "名詞" && (entry.subclass1 == "一般" || entry.subclass1 == "サ変接続");
        bool stem = entry.partOfSpeech == "動詞" && entry.subclass1 == "自立" && entry.conjugationForm == "連用形" &&
                    !isLightVerb(entry.baseForm);
        if ((!noun && !stem) || entry.reading.empty() || startsVoiced(entry.reading)) continue;
        std::size_t mark = spelled.size();
        std::size_t leftLength = spellLastPart(whole, at, entry, part);
        if (leftLength != kNone) return leftLength;
        spelled.resize(mark);
        spelledSource.resize(mark);
    }
    return kNone;
}

// Splits a compound noun at the first place where both sides are nouns
// the dictionary knows, read as the whole is read (a compound whose second
// part is voiced, 連濁, stays whole). The second part may split again.
// A loanword divides as divideLoanwords says. Returns how many tokens were
// added.
std::size_t Speller::Work::splitCompound(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].compound = false;
    std::size_t n;
    bool katakana = isKatakana(decodeUtf8(norm, whole.begin, n));
    if (katakana) return divideLoanwords(analyzer, index);
    std::string wholeSpelling = spelled.substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::size_t minimum = katakana ? 2 : 2; // characters on each side
    std::vector<std::size_t> boundaries;
    std::size_t count = 0;
    for (std::size_t i = whole.begin; i < whole.end; i += n, ++count) {
        decodeUtf8(norm, i, n);
        if (count >= minimum) boundaries.push_back(i);
    }
    std::size_t total = count;
    // Of three kanji only a native word of one kanji, three morae or
    // more, is a part of its own (鎖 帷子: クサリ カタビラ).
    bool three = total == 3;
    if (total < minimum * 2 && !three) return 0;
    boundaries.resize(three ? 0 : total - minimum * 2 + 1);
    // One kanji that is a noun of its own may start a compound of a word
    // of three kanji or more (骨 粗鬆症: コツ ソショーショー).
    std::size_t firstLength;
    decodeUtf8(norm, whole.begin, firstLength);
    boundaries.push_back(whole.begin + firstLength);
    // A place where both sides are words the dictionary has whole is
    // preferred to an earlier one where a side is read in pieces (太平洋
    // 戦争, not 太平 洋戦争); failing one, the first such place is taken.
    std::size_t inPieces = kNone;
    for (std::size_t b = 0; b <= boundaries.size(); ++b) {
        bool fallback = b == boundaries.size();
        if (fallback && inPieces == kNone) break;
        std::size_t at = fallback ? inPieces : boundaries[b];
        Token left, right;
        std::size_t mark = spelled.size();
        bool oneKanji = at == whole.begin + firstLength;
        if (spellPart(analyzer, whole.begin, at, katakana, left, oneKanji) &&
            spellPart(analyzer, at, whole.end, katakana, right, false, oneKanji)) {
            // The second part must read as it does alone (a voiced start,
            // 連濁, keeps the compound whole); the first takes the rest of
            // the whole's reading (日本 read ニホン in 日本書紀).
            std::string_view rightSpelling = std::string_view(spelled).substr(right.spellBegin, right.spellEnd - right.spellBegin);
            if (!wholeSpelling.ends_with(rightSpelling) && !katakana && !right.readInPieces) {
                readPartAsWholeEnds(analyzer, wholeSpelling, right);
                // Trying other readings grows the spelling, which may move:
                // the view is taken again, whether one fitted or not.
                rightSpelling = std::string_view(spelled).substr(right.spellBegin, right.spellEnd - right.spellBegin);
            }
            if (wholeSpelling.size() > rightSpelling.size() &&
                std::string_view(wholeSpelling).substr(wholeSpelling.size() - rightSpelling.size()) == rightSpelling) {
                std::string leftSpelling = wholeSpelling.substr(0, wholeSpelling.size() - rightSpelling.size());
                std::string_view old = std::string_view(spelled).substr(left.spellBegin, left.spellEnd - left.spellBegin);
                // A first part read in pieces must read as the whole does.
                if (left.readInPieces && old != leftSpelling) {
                    spelled.resize(mark);
                    spelledSource.resize(mark);
                    continue;
                }
                if (three && (moraeOf(leftSpelling) + prefixMoraeBefore(index) < 3 || right.morae < 3)) {
                    spelled.resize(mark);
                    spelledSource.resize(mark);
                    continue;
                }
                bool lastPlace = b + 1 == boundaries.size() && inPieces == kNone;
                if (!fallback && !lastPlace && (left.readInPieces || right.readInPieces)) {
                    if (inPieces == kNone) inPieces = at;
                    spelled.resize(mark);
                    spelledSource.resize(mark);
                    continue;
                }
                if (old != leftSpelling) {
                    left.spellBegin = spelled.size();
                    append(leftSpelling, left.begin);
                    left.spellEnd = spelled.size();
                    left.morae = moraeOf(leftSpelling);
                }
                right.compound = mayBeCompound(std::string_view(norm).substr(at, whole.end - at)) &&
                                 (!katakana || characterCount(std::string_view(norm).substr(at, whole.end - at)) >= 7);
                if (whole.kind == Kind::Number) left.kind = Kind::Number, left.noun = false;
                tokens[index] = left;
                tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
                std::size_t added = 1;
                if (tokens[index + 1].compound) added += splitCompound(analyzer, index + 1);
                return added;
            }
        }
        spelled.resize(mark);
        spelledSource.resize(mark);
    }
    return 0;
}

// Verbs of little meaning of their own (する, なる, ある, できる): their
// stems are never parts of a compound noun.
static bool isLightVerb(std::string_view baseForm) {
    static constexpr std::string_view verbs[] = {"する", "為る", "できる", "出来る", "なる", "成る", "ある",
                                                 "有る", "在る", "いる", "居る", "おる", "くる", "来る"};
    return std::find(std::begin(verbs), std::end(verbs), baseForm) != std::end(verbs);
}

// A compound of loanwords is divided between its words, two-mora ones
// included (シェル スクリプト, ステップ バイ ステップ): into the fewest words the
// dictionary knows as words of their own (isLoanwordUnit), the cheapest
// such division if there are several (アイス クリーム, not アイ スクリーム).
// A loanword that divides into no such words stays whole (インストーラー),
// and so does one of the commonest words (コントロール). A part that is
// itself a compound divides again. Returns how many tokens were added.
std::size_t Speller::Work::divideLoanwords(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    if (whole.cost < kFrequentWordCost) return 0;
    characterStarts.clear();
    for (std::size_t i = whole.begin, n = 0; i < whole.end; i += n) {
        characterStarts.push_back(i);
        decodeUtf8(norm, i, n);
    }
    characterStarts.push_back(whole.end);
    std::size_t characters = characterStarts.size() - 1;
    wordsAsked = false;
    wordsFrom = whole.begin;
    wordsTo = whole.end;
    partProbes.assign(characters * (kLongestLoanword + 1), PartProbe{});
    // A division with two-mora words is taken only where each stands beside
    // a longer word (see spacesLoanwordUnits); else one without them.
    bool divided = false;
    for (bool shortWords : {true, false}) {
        divideIntoWords(analyzer, shortWords);
        if (divisions[characters].from == kNone) continue;
        divided = true;
        for (std::size_t at = characters, next = kNone; at != 0 && divided; next = at, at = divisions[at].from) {
            std::size_t before = divisions[at].from;
            divided = !((before != 0 && !spacesLoanwordUnits(divisions[before].last, divisions[at].last)) ||
                        (next != kNone && !spacesLoanwordUnits(divisions[at].last, divisions[next].last)));
        }
        if (divided) break;
    }
    if (!divided) return 0;
    // The parts' ends in order (bytes: a part divided again reuses the
    // scratch vectors).
    std::vector<std::size_t> ends;
    for (std::size_t at = characters; at != 0; at = divisions[at].from) ends.push_back(characterStarts[at]);
    std::reverse(ends.begin(), ends.end());
    std::size_t added = 0, from = whole.begin, position = index;
    for (std::size_t to : ends) {
        Token part;
        spellPart(analyzer, from, to, true, part);
        part.compound = characterCount(std::string_view(norm).substr(part.begin, part.end - part.begin)) >= 7;
        if (position == index) tokens[index] = part;
        else tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(position), part), ++added;
        std::size_t more = tokens[position].compound ? divideLoanwords(analyzer, position) : 0;
        tokens[position].compound = false;
        added += more;
        position += 1 + more;
        from = to;
    }
    return added;
}

// Fills divisions[j], the best division of the first j characters of a
// katakana word (characterStarts) into loanword units: the fewest, then
// the cheapest; with shortWords, two-mora words may be among them. A part
// is probed only where the text before it divides.
void Speller::Work::divideIntoWords(Analyzer& analyzer, bool shortWords) {
    std::size_t characters = characterStarts.size() - 1;
    divisions.assign(characters + 1, Division{});
    divisions[0].from = 0;
    for (std::size_t from = 0; from + 2 <= characters; ++from) {
        const Division reached = divisions[from];
        if (reached.from == kNone || reached.parts >= kMostLoanwords) continue;
        for (std::size_t to = from + 2; to <= characters && to - from <= kLongestLoanword; ++to) {
            if (from == 0 && to == characters) continue;
            Division& best = divisions[to];
            if (best.from != kNone && best.parts < reached.parts + 1) continue;
            const PartProbe& part = probeLoanwordPart(analyzer, from, to);
            bool word = part.word;
            // A word of two morae never starts the division (アフター ケア):
            // at the start of a word the dictionary knows whole it is more
            // often the word's first syllables (エン コーディング, パー
            // ミッション). Inside such a word a long vowel does not make a
            // two-mora part count as three (マネージャー, not マネー ジャー).
            if (!word || (part.morae < 3 && (!shortWords || from == 0))) continue;
            Division candidate{reached.parts + 1, reached.cost + part.cost, from, {part.morae, part.morae, part.cost}};
            if (best.from == kNone || candidate.parts < best.parts ||
                (candidate.parts == best.parts && candidate.cost < best.cost))
                best = candidate;
        }
    }
}

// A word the dictionary keeps whole that is two words of the language
// (刻み 煙草, 狐の 嫁入り, 規則 正しい): it splits where the second part
// is a noun, an adjective or a verb of its own, read as the whole ends, and the
// first a noun or a verb's stem of two morae or more, or a noun with の,
// が, に or を after it. Returns how many tokens were added.
std::size_t Speller::Work::splitFused(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].fused = false;
    std::string wholeSpelling = spelled.substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::size_t n;
    decodeUtf8(norm, whole.begin, n);
    for (std::size_t at = whole.begin + n, previous = whole.begin; at < whole.end; previous = at, at += n) {
        char32_t here = decodeUtf8(norm, at, n);
        // Only a kanji after the first part, or the particle ending it, can
        // start the second part: nothing else is worth asking about.
        std::string_view before = std::string_view(norm).substr(previous, at - previous);
        bool afterParticle = before == "の" || before == "が" || before == "に" || before == "を";
        // A verb's stem in kana may follow a noun in kanji (子供 だまし).
        std::size_t beforeLength;
        bool kanaAfterKanji = isHiragana(here) && isKanji(decodeUtf8(before, 0, beforeLength));
        if (!isKanji(here) && !afterParticle && !kanaAfterKanji) continue;
        analyzer.analyze(std::string_view(norm).substr(at, whole.end - at), characterMorphemes);
        // A verb denied with ず is used as a noun too (命 知らず).
        bool denied = characterMorphemes.size() == 2 && characterMorphemes[0].known &&
                      characterMorphemes[0].conjugationForm == "未然形" && characterMorphemes[1].partOfSpeech == "助動詞" &&
                      characterMorphemes[1].length == std::string_view("ず").size() &&
                      norm.compare(at + characterMorphemes[1].offset, characterMorphemes[1].length, "ず") == 0;
        if ((characterMorphemes.size() != 1 && !denied) || !characterMorphemes[0].known) continue;
        Morpheme rightWord = characterMorphemes[0];
        if (denied) {
            partReading.assign(rightWord.reading);
            partReading += characterMorphemes[1].reading;
            partPronunciation.assign(rightWord.pronunciation);
            partPronunciation += characterMorphemes[1].pronunciation;
            rightWord.reading = partReading;
            rightWord.pronunciation = partPronunciation;
            rightWord.conjugationForm = "連用形"; // a stem of its own, as 配り is
        }
        const Morpheme& firstRight = rightWord;
        bool rightNoun = firstRight.partOfSpeech == "名詞" &&
                         (firstRight.subclass1 == "一般" || firstRight.subclass1 == "サ変接続" || firstRight.subclass1 == "形容動詞語幹");
        bool rightAdjective = firstRight.partOfSpeech == "形容詞" && firstRight.subclass1 == "自立";
        // A verb's stem used as a noun (心 配り, 御難 続き).
        bool rightStem = firstRight.partOfSpeech == "動詞" && firstRight.subclass1 == "自立" && firstRight.conjugationForm == "連用形" &&
                         !isLightVerb(firstRight.baseForm);
        // A verb in its plain form ends a saying kept whole (万事 休す).
        bool rightPredicate = firstRight.partOfSpeech == "動詞" && firstRight.subclass1 == "自立" &&
                              (firstRight.conjugationForm == "基本形" || firstRight.conjugationForm == "文語基本形") &&
                              !isLightVerb(firstRight.baseForm) && !denied;
        if (!rightNoun && !rightAdjective && !rightStem && !rightPredicate) continue;
        if (kanaAfterKanji && !afterParticle && !rightStem) continue;
        if (rightStem) {
            // Only after a noun ending in kanji (not 手が かり, となり
            // 合わせ), and not the stem of a compound verb the whole is
            // made from (隣合わせ of 隣合わせる).
            if (!isKanji(decodeUtf8(before, 0, beforeLength))) continue;
            probe.assign(norm, whole.begin, at - whole.begin);
            probe += firstRight.baseForm;
            analyzer.analyze(probe, characterMorphemes);
            if (characterMorphemes.empty() || characterMorphemes[0].partOfSpeech == "動詞" ||
                characterMorphemes[0].length > at - whole.begin)
                continue;
        }
        const Morpheme& r = rightWord;
        // ない and なし stay with the word before (心無い, 意気地無し).
        if (r.baseForm == "ない" || r.baseForm == "無い" || r.baseForm == "無し" || r.baseForm == "なし") continue;
        std::size_t mark = spelled.size();
        Token right;
        std::size_t leftLength = spellLastPart(whole, at, r, right);
        if (leftLength == kNone && rightNoun && !denied) {
            spelled.resize(mark);
            spelledSource.resize(mark);
            leftLength = spellLastPartAsWholeEnds(analyzer, whole, at, right);
        }
        bool fits = leftLength != kNone;
        bool withParticle = false, leftWord = false;
        if (fits) {
            analyzer.analyze(std::string_view(norm).substr(whole.begin, at - whole.begin), characterMorphemes);
            std::size_t count = characterMorphemes.size();
            bool known = count > 0 && std::all_of(characterMorphemes.begin(), characterMorphemes.end(),
                                                  [](const Morpheme& m) { return m.known; });
            if (known && count == 2 && characterMorphemes[1].partOfSpeech == "助詞") {
                std::string_view particle = std::string_view(norm).substr(whole.begin + characterMorphemes[1].offset,
                                                                          characterMorphemes[1].length);
                withParticle = particle == "の" || particle == "が" || particle == "に" || particle == "を";
            }
            if (characterMorphemes.empty()) known = false;
            // A prefixed noun (ご 都合) is a noun too.
            bool prefixed = count == 2 && characterMorphemes[0].partOfSpeech == "接頭詞" &&
                            characterMorphemes[1].partOfSpeech == "名詞";
            Morpheme l = characterMorphemes.empty() ? Morpheme{} : characterMorphemes[prefixed ? 1 : 0];
            bool leftNoun = l.partOfSpeech == "名詞" && l.subclass1 != "接尾" && l.subclass1 != "非自立" &&
                            l.subclass1 != "数" && l.subclass1 != "代名詞";
            bool leftStem = l.partOfSpeech == "動詞" && l.subclass1 == "自立" && l.conjugationForm == "連用形";
            // A verb in its plain form before a noun qualifies it: two
            // words, however short (ヤル キ, デル クイ).
            bool leftPlainVerb = l.partOfSpeech == "動詞" && l.subclass1 == "自立" && l.conjugationForm == "基本形" &&
                                 !isLightVerb(l.baseForm);
            // A determiner other than この, その … is a word before a noun
            // of two morae too (ワガ クニ; but コノヨ, ソノゴ).
            std::string_view leftText = std::string_view(norm).substr(whole.begin, at - whole.begin);
            bool leftDeterminer = l.partOfSpeech == "連体詞" && !leftText.starts_with("こ") &&
                                  !leftText.starts_with("そ") && !leftText.starts_with("あ") &&
                                  !leftText.starts_with("ど") && !leftText.starts_with("此") &&
                                  !leftText.starts_with("其") && !leftText.starts_with("彼");
            // The first part reads as the whole begins (面白い is not 面 + 白い).
            std::string leftReading;
            for (const Morpheme& m : characterMorphemes) leftReading += m.reading;
            std::string remainder;
            for (std::size_t i = 0, c = 0; i < leftLength; i += c) {
                char32_t ch = decodeUtf8(wholeSpelling, i, c);
                appendUtf8(remainder, ch == kLongVowel ? 0x30A6 : ch);
            }
            for (std::size_t i = 0, c = 0; i < leftReading.size(); i += c) {
                char32_t ch = decodeUtf8(leftReading, i, c);
                if (ch == kLongVowel) leftReading.replace(i, c, "ウ");
            }
            std::size_t c;
            bool kanjiStart = isKanji(decodeUtf8(norm, at, c));
            // A Chinese word of two kanji is a unit of its own whatever
            // its length (ゴツゴー シュギ).
            bool rightChinese = rightNoun && isAllKanji(std::string_view(norm).substr(at, whole.end - at)) &&
                                characterCount(std::string_view(norm).substr(at, whole.end - at)) >= 2;
            int leftMorae = moraeOf(std::string_view(wholeSpelling).substr(0, leftLength)) + prefixMoraeBefore(index);
            // Units of three morae or more are words of their own; an
            // adjective of two (色 濃い) is too.
            int least = rightAdjective ? 2 : 3;
            if (known && leftReading == remainder) {
                if (withParticle) leftWord = leftNoun;
                else if (count == 1 && kanjiStart && leftDeterminer && rightNoun) leftWord = right.morae >= 2;
                else if (count == 1 && kanjiStart && leftPlainVerb && rightNoun) leftWord = true;
                else if ((count == 1 || prefixed) && (kanjiStart || rightStem))
                    leftWord = (leftNoun || leftStem) && leftMorae >= least && (right.morae >= least || rightChinese);
            }
        }
        if (!leftWord) {
            spelled.resize(mark);
            spelledSource.resize(mark);
            continue;
        }
        // The first part's kana keep their places, but none after the
        // second part's start: the map goes forward.
        Token left = whole;
        left.end = at;
        left.spellBegin = spelled.size();
        for (std::size_t i = 0, c = 0; i < leftLength; i += c) {
            decodeUtf8(wholeSpelling, i, c);
            append(std::string_view(wholeSpelling).substr(i, c),
                   std::min(spelledSource[whole.spellBegin + i], previous));
        }
        left.spellEnd = spelled.size();
        left.morae = moraeOf(std::string_view(wholeSpelling).substr(0, leftLength));
        left.noun = false; // the second part is spaced
        left.compound = false;
        right.kind = Kind::Word;
        right.noun = rightNoun || rightStem;
        right.stemNoun = rightStem;
        right.strong = true;
        tokens[index] = left;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return 1;
    }
    return 0;
}

// A verb the dictionary keeps whole that is a noun, a particle and a verb
// (役に 立つ, 気に 入る): the verb after the particle is a word of its own.
// The first part must read as the whole begins. Returns how many tokens
// were added.
std::size_t Speller::Work::splitAtParticle(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].phraseVerb = false;
    std::string_view wholeSpelling = std::string_view(spelled).substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::size_t n;
    decodeUtf8(norm, whole.begin, n);
    for (std::size_t at = whole.begin + n, previous = whole.begin; at < whole.end; previous = at, at += n) {
        char32_t here = decodeUtf8(norm, at, n);
        std::string_view before = std::string_view(norm).substr(previous, at - previous);
        if (!isKanji(here) || (before != "の" && before != "が" && before != "に" && before != "を")) continue;
        analyzer.analyze(std::string_view(norm).substr(whole.begin, at - whole.begin), characterMorphemes);
        if (characterMorphemes.size() != 2) continue;
        const Morpheme& noun = characterMorphemes[0];
        const Morpheme& particle = characterMorphemes[1];
        if (!noun.known || noun.partOfSpeech != "名詞" || noun.subclass1 == "接尾" || noun.subclass1 == "非自立" ||
            noun.subclass1 == "数" || particle.partOfSpeech != "助詞")
            return 0;
        // The spelling writes ー for some long vowels the reading writes
        // with ウ; the two compare kana for kana.
        std::size_t leftLength = 0;
        bool same = true;
        for (std::string_view reading : {noun.reading, particle.reading}) {
            for (std::size_t i = 0, c = 0; i < reading.size() && same; i += c) {
                char32_t want = decodeUtf8(reading, i, c);
                if (leftLength >= wholeSpelling.size()) {
                    same = false;
                    break;
                }
                std::size_t d;
                char32_t have = decodeUtf8(wholeSpelling, leftLength, d);
                same = have == want || (have == kLongVowel && (want == 0x30A6 || want == 0x30A4));
                leftLength += d;
            }
        }
        if (!same || leftLength >= wholeSpelling.size()) return 0;
        Token left = whole, right = whole;
        left.end = at;
        left.spellEnd = whole.spellBegin + leftLength;
        left.morae = moraeOf(wholeSpelling.substr(0, leftLength));
        left.phraseVerb = false;
        right.begin = at;
        right.spellBegin = left.spellEnd;
        right.morae = whole.morae - left.morae;
        right.phraseVerb = false;
        // The map goes forward: no kana of the first part after the second's start.
        for (std::size_t i = left.spellBegin; i < left.spellEnd; ++i)
            spelledSource[i] = std::min(spelledSource[i], previous);
        for (std::size_t i = right.spellBegin; i < right.spellEnd; ++i) spelledSource[i] = std::max(spelledSource[i], at);
        tokens[index] = left;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return 1;
    }
    return 0;
}

// An adjective the dictionary keeps whole of a noun and ない where ない is
// the adjective of its own (仕方 ない, as 違い ない): spaced before ない
// when the first part is such a noun in kanji (not 情けない, 勿体ない).
// Returns whether it was spaced.
bool Speller::Work::spaceNai(Analyzer& analyzer, Token& t) {
    t.mayEndInNai = false;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::size_t stemEnd = std::min(surface.find("な"), surface.find("無"));
    if (stemEnd == std::string_view::npos || stemEnd == 0 || t.breakAt != kNone) return false;
    std::string_view stem = surface.substr(0, stemEnd);
    if (isKanaOnly(stem)) return false;
    analyzer.analyze(stem, characterMorphemes);
    if (characterMorphemes.size() != 1 || characterMorphemes[0].subclass1 != "ナイ形容詞語幹") return false;
    std::string_view reading = characterMorphemes[0].reading;
    std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    if (spelling.size() <= reading.size() || spelling.substr(0, reading.size()) != reading ||
        spelling.substr(reading.size(), std::string_view("ナ").size()) != "ナ")
        return false;
    t.breakAt = t.spellBegin + reading.size();
    return true;
}

// A person's name of kanji said with a の the writing leaves out, where
// what follows the の is a word of the dictionary read so (平清盛
// タイラノ キヨモリ): the family name with its の and the given name are
// two words, as where the の is written.
// Returns whether it was spaced.
bool Speller::Work::spaceAfterUnwrittenNo(Analyzer& analyzer, Token& t) {
    t.mayHoldNo = false;
    static constexpr std::string_view kNo = "ノ";
    std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    std::size_t no = spelling.find(kNo);
    if (no == std::string_view::npos || no == 0) return false;
    std::string_view after = spelling.substr(no + kNo.size());
    if (moraeOf(after) < 2 || after.find(kNo) != std::string_view::npos) return false;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::size_t n;
    for (std::size_t at = 0; decodeUtf8(surface, at, n), at + n < surface.size();) {
        at += n;
        // Each side must be a word of the dictionary read so: the の is
        // then none of the name's kanji (之, 乃, 野).
        auto readsAs = [&](std::string_view part, std::string_view said) {
            analyzer.lookUp(part, characterMorphemes);
            return std::any_of(characterMorphemes.begin(), characterMorphemes.end(), [&](const Morpheme& entry) {
                return entry.partOfSpeech == "名詞" && entry.pronunciation == said;
            });
        };
        if (!readsAs(surface.substr(at), after) || !readsAs(surface.substr(0, at), spelling.substr(0, no))) continue;
        t.breakAt = t.spellBegin + no + kNo.size();
        t.compound = t.fused = false;
        return true;
    }
    return false;
}

// The kanji that name an administrative division after a place's name.
static bool isDivisionKanji(char32_t c) {
    return c == U'都' || c == U'道' || c == U'府' || c == U'県' || c == U'市' || c == U'区' || c == U'町' ||
           c == U'村' || c == U'郡' || c == U'州';
}

// Cuts whole at `at` into left and right where m, spelled as the last
// part, reads as the whole ends. Both parts keep the whole's flags and
// share its spelling; the right part's kana map to no character before
// `at`. False, with nothing left spelled, where m does not read so.
bool Speller::Work::cutAtLastPart(const Token& whole, std::size_t at, const Morpheme& m, Token& left, Token& right) {
    std::size_t mark = spelled.size();
    std::size_t leftLength = spellLastPart(whole, at, m, right);
    spelled.resize(mark);
    spelledSource.resize(mark);
    if (leftLength == kNone) return false;
    left = whole;
    left.end = at;
    left.spellEnd = whole.spellBegin + leftLength;
    left.morae = moraeOf(std::string_view(spelled).substr(left.spellBegin, leftLength));
    right = whole;
    right.begin = at;
    right.spellBegin = left.spellEnd;
    right.morae = whole.morae - left.morae;
    for (std::size_t i = right.spellBegin; i < right.spellEnd; ++i) spelledSource[i] = std::max(spelledSource[i], at);
    return true;
}

// A noun the dictionary keeps whole of a division's kanji and a word of
// two kanji or more, right after a place name (県知事, 市議会 after 岐阜):
// the kanji names the place's division and joins the name, the rest is a
// word (ギフケン チジ). Where the rest is one kanji the whole is the word
// (シンジュク クギ, ヨコハマ シチョー). Returns how many tokens were added.
std::size_t Speller::Work::splitDivision(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].divisionAfterPlace = false;
    std::size_t n;
    decodeUtf8(norm, whole.begin, n);
    std::size_t at = whole.begin + n;
    analyzer.analyze(std::string_view(norm).substr(at, whole.end - at), characterMorphemes);
    if (characterMorphemes.size() != 1) return 0;
    const Morpheme& rest = characterMorphemes[0];
    if (!rest.known || rest.partOfSpeech != "名詞" || (rest.subclass1 != "一般" && rest.subclass1 != "サ変接続"))
        return 0;
    Token left, right;
    if (!cutAtLastPart(whole, at, rest, left, right)) return 0;
    left.kind = Kind::Attach;
    left.suffix = true;
    left.noun = false;
    left.strong = false;
    left.compound = false;
    right.strong = true;
    right.compound = mayBeCompound(std::string_view(norm).substr(at, whole.end - at));
    // The map goes forward: no kana of the division after the word's start.
    for (std::size_t i = left.spellBegin; i < left.spellEnd; ++i) spelledSource[i] = whole.begin;
    tokens[index] = left;
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
    std::size_t added = 1;
    if (tokens[index + 1].compound) added += splitCompound(analyzer, index + 1);
    return added;
}

// Whether c names a quarter of a place (東 西 南 北), as the first kanji
// of a ward's name does (北区, 南区).
static bool isQuarterKanji(char32_t c) { return c == U'東' || c == U'西' || c == U'南' || c == U'北'; }

// The parts of an address and the words of one kanji a noun takes after
// it, seen as morphemes[k] is added:
// - a place after a division (県, 市, 区 … after a place name) is the next
//   part of the address, a word however short (オオサカシ キタク);
// - a division before a noun of one kanji it abbreviates a title with (区
//   議 for a ward's councillor) heads that word (シンジュク クギ);
// - a place name the dictionary ends in 東, 西, 南 or 北 right before 区 may
//   be a city and its ward (小倉北 区: コクラ キタク; see splitWard);
// - 初 (first) and 現 (the sitting member) after a noun stand for words of
//   their own (初めて, 現職): spaced (セカイ ハツ, ムショゾク ゲン);
// - 院, 卿 and 公 after a person's name are titles, joined to it.
void Speller::Work::markAddressAndOneKanjiWords(Token& t, const Morpheme& m, std::size_t k, std::size_t segmentBegin,
                                                std::string_view surface) {
    const Token* before = !tokens.empty() && tokens.back().end == t.begin ? &tokens.back() : nullptr;
    const Morpheme* next = k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length ? &morphemes[k + 1]
                                                                                                   : nullptr;
    std::string_view nextSurface =
        next ? std::string_view(norm).substr(segmentBegin + next->offset, next->length) : std::string_view{};
    const Morpheme* afterNext = next && k + 2 < morphemes.size() && morphemes[k + 2].offset == next->offset + next->length
                                    ? &morphemes[k + 2]
                                    : nullptr;
    std::size_t n;
    char32_t first = decodeUtf8(surface, 0, n);
    bool oneKanji = n == surface.size() && isKanji(first);
    if (m.partOfSpeech == "名詞" && m.subclass1 == "接尾" && m.subclass2 == "地域" && oneKanji && isDivisionKanji(first) &&
        before && before->place) {
        t.divisionOfPlace = true;
        bool headsTitle = next && next->partOfSpeech == "名詞" && next->subclass1 == "一般" && next->known &&
                          characterCount(nextSurface) == 1 && isAllKanji(nextSurface) &&
                          isSinoPrefixReading(next->reading) && !(afterNext && afterNext->partOfSpeech == "名詞");
        if (headsTitle) {
            t.kind = Kind::Word;
            t.noun = true;
            t.suffix = false;
            t.spacedBefore = true;
        }
        return;
    }
    if (t.place && t.kind == Kind::Word && before && before->divisionOfPlace && before->kind == Kind::Attach)
        t.spacedBefore = true;
    t.nameBeforeSuffix = t.proper && m.known && m.subclass2 != "人名" && m.subclass2 != "組織" && isAllKanji(surface) &&
                         characterCount(surface) >= 3 && t.kind == Kind::Word && t.breakAt == kNone;
    if (t.place && m.subclass1 == "固有名詞" && isAllKanji(surface) && characterCount(surface) >= 3 && next &&
        nextSurface == "区" && next->subclass1 == "接尾") {
        std::size_t lastAt = characterStartBefore(surface, surface.size());
        t.wardBeforeDivision = isQuarterKanji(decodeUtf8(surface, lastAt, n));
    }
    // A title of rank after a person's name is part of the name
    // (ゴトバイン, イワクラキョー), unlike the words of one kanji that follow
    // names (スズキ ガ).
    bool title = (surface == "院" && m.reading == "イン") || (surface == "卿" && m.reading == "キョウ") ||
                 (surface == "公" && m.reading == "コウ");
    if (title && before && before->personName && m.partOfSpeech == "名詞") {
        t.kind = Kind::Attach;
        t.suffix = true;
        t.noun = false;
        t.personSuffix = false;
        return;
    }
    bool afterNoun = before && (before->noun || before->suffix || before->proper) &&
                     (before->kind == Kind::Word || before->kind == Kind::Attach);
    bool nounAfter = next && next->partOfSpeech == "名詞" && next->subclass1 != "接尾";
    if (surface == "初" && m.subclass1 == "接尾" && m.reading == "ハツ" && afterNoun && !nounAfter) {
        t.kind = Kind::Word;
        t.suffix = false;
        t.spacedBefore = true;
    } else if (surface == "現" && m.partOfSpeech == "名詞" && m.subclass1 == "一般" && m.reading == "ゲン" && afterNoun &&
               !nounAfter) {
        t.spacedBefore = true;
    } else if (m.partOfSpeech == "名詞" && m.subclass1 == "一般" && surface.ends_with("初") && isAllKanji(surface) &&
               characterCount(surface) >= 3 && t.breakAt == kNone && !nounAfter) {
        // A noun the dictionary keeps whole with 初 (世界初) is the same.
        std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
        if (spelling.ends_with("ハツ")) t.breakAt = t.spellEnd - std::string_view("ハツ").size();
    }
}

// A name the dictionary keeps whole that ends in a kanji it has as a
// suffix of three morae or more keeping its first sound (碓氷峠: 峠 トウゲ)
// is the name and that suffix, a word of its own as it is after any name
// (ウスイ トーゲ); so is one ending in a noun of three morae or more after
// a name of three or more (ムロト ミサキ), as in any compound. A voiced
// start (利根川 トネガワ) or a Chinese reading (清水港 シミズコー) keeps
// the name whole. Returns how many tokens were added: 1, or 0.
std::size_t Speller::Work::splitLongSuffix(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].nameBeforeSuffix = false;
    std::size_t at = characterStartBefore(norm, whole.end, whole.begin);
    analyzer.lookUp(std::string_view(norm).substr(at, whole.end - at), partEntries);
    for (const Morpheme& entry : partEntries) {
        bool suffix = entry.subclass1 == "接尾" && entry.subclass2 != "助数詞";
        bool noun = entry.subclass1 == "一般";
        if (entry.partOfSpeech != "名詞" || (!suffix && !noun) || moraeOf(entry.reading) < 3 || startsVoiced(entry.reading))
            continue;
        std::size_t mark = spelled.size();
        Token right;
        std::size_t leftLength = spellLastPart(whole, at, entry, right);
        // A noun after the name is a compound's part: spaced where both are
        // units of three morae or more.
        if (leftLength == kNone || (!suffix && moraeOf(std::string_view(spelled).substr(whole.spellBegin, leftLength)) < 3)) {
            spelled.resize(mark);
            spelledSource.resize(mark);
            continue;
        }
        Token left = whole;
        left.end = at;
        left.spellEnd = whole.spellBegin + leftLength;
        left.morae = moraeOf(std::string_view(spelled).substr(left.spellBegin, leftLength));
        left.compound = false;
        right.kind = Kind::Word;
        right.noun = true;
        right.strong = true;
        right.spacedBefore = true;
        for (std::size_t i = right.spellBegin; i < right.spellEnd; ++i) spelledSource[i] = std::max(spelledSource[i], at);
        tokens[index] = left;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return 1;
    }
    return 0;
}

// A year or day of the sixty-year cycle read the native way is its stem
// and its branch, two words (キノエ ネ, ヒノエ ウマ): the stem's reading
// ends in ノエ or ノト. Read the Chinese way it is one word (ボシン).
void Speller::Work::spaceSexagenaryName(Token& t, std::string_view surface) {
    static constexpr std::u32string_view stems = U"甲乙丙丁戊己庚辛壬癸";
    static constexpr std::u32string_view branches = U"子丑寅卯辰巳午未申酉戌亥";
    std::size_t n, m;
    // Two kanji of three bytes each.
    if (t.breakAt != kNone || surface.size() != 6 || stems.find(decodeUtf8(surface, 0, n)) == std::u32string_view::npos ||
        branches.find(decodeUtf8(surface, n, m)) == std::u32string_view::npos)
        return;
    std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    for (std::string_view end : {std::string_view("ノエ"), std::string_view("ノト")}) {
        std::size_t at = spelling.find(end);
        if (at != std::string_view::npos && at > 0 && at + end.size() < spelling.size()) {
            t.breakAt = t.spellBegin + at + end.size();
            return;
        }
    }
}

// A place name the dictionary keeps whole of a city and a quarter before
// 区 (小倉北 区) is the city and its ward, two parts of the address
// (コクラ キタク), where the rest before the quarter's kanji is a name of
// its own (alone the dictionary may take it for a surname). Returns how many tokens were added.
std::size_t Speller::Work::splitWard(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].wardBeforeDivision = false;
    std::size_t at = characterStartBefore(norm, whole.end, whole.begin);
    analyzer.analyze(std::string_view(norm).substr(whole.begin, at - whole.begin), characterMorphemes);
    if (characterMorphemes.size() != 1 || !characterMorphemes[0].known || characterMorphemes[0].subclass1 != "固有名詞")
        return 0;
    analyzer.analyze(std::string_view(norm).substr(at, whole.end - at), characterMorphemes);
    if (characterMorphemes.size() != 1 || !characterMorphemes[0].known) return 0;
    const Morpheme quarter = characterMorphemes[0];
    Token left, right;
    if (!cutAtLastPart(whole, at, quarter, left, right)) return 0;
    right.strong = false;
    right.spacedBefore = true;
    tokens[index] = left;
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
    return 1;
}

// An adverb in kana the dictionary keeps whole that is two adverbs of
// their own (もう すぐ, きりきり しゃんと): spaced between them. A word
// said twice is one (またまた). Sets breakAt.
void Speller::Work::spaceAdverbs(Analyzer& analyzer, Token& t) {
    t.pairedAdverb = false;
    std::string_view surface = std::string_view(norm).substr(t.begin, t.end - t.begin);
    std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
    auto isAdverb = [&](std::string_view text) {
        analyzer.analyze(text, characterMorphemes);
        return characterMorphemes.size() == 1 && characterMorphemes[0].known && characterMorphemes[0].partOfSpeech == "副詞";
    };
    if (!isKanaOnly(surface)) {
        // A word and して, the verb (主と して, 依然と して, 心 して): a word
        // before と, or a native noun of three morae; 概して, 決して stay.
        std::string_view front = surface.substr(0, surface.size() - std::string_view("して").size());
        bool word = false;
        if (front.ends_with("と") && front.size() > std::string_view("と").size()) {
            analyzer.analyze(front.substr(0, front.size() - std::string_view("と").size()), characterMorphemes);
            word = characterMorphemes.size() == 1 && characterMorphemes[0].known &&
                   (characterMorphemes[0].partOfSpeech == "名詞" || characterMorphemes[0].partOfSpeech == "副詞");
        } else {
            analyzer.analyze(front, characterMorphemes);
            word = characterMorphemes.size() == 1 && characterMorphemes[0].known &&
                   characterMorphemes[0].partOfSpeech == "名詞" && characterMorphemes[0].subclass1 == "一般" &&
                   moraeOf(characterMorphemes[0].pronunciation) >= 3;
        }
        if (word && spelling.ends_with("シテ")) t.breakAt = t.spellEnd - std::string_view("シテ").size();
        return;
    }
    std::size_t n, count = 0;
    for (std::size_t at = 0; at < surface.size(); at += n, ++count) {
        decodeUtf8(surface, at, n);
        if (count < 2 || surface.size() - at < 6) continue;
        std::string_view left = surface.substr(0, at), right = surface.substr(at);
        // っ ends no word of its own (さっぱり is not さっ ぱり).
        if (left == right || left.ends_with("っ") || !isAdverb(left) || !isAdverb(right)) continue;
        // Kana spell kana for kana, but a long vowel (モウ -> モー) keeps
        // the count of characters: the break is after as many characters.
        std::size_t byte = 0;
        for (std::size_t c = 0, m; c < count && byte < spelling.size(); ++c) {
            decodeUtf8(spelling, byte, m);
            byte += m;
        }
        if (byte == 0 || byte >= spelling.size()) return;
        t.breakAt = t.spellBegin + byte;
        return;
    }
}

// A greeting the dictionary keeps whole that is a sentence of words
// (よろしく お願い します): it splits after the longest word it starts
// with when the rest is words of their own, and the rest again before its
// verb (ヨロシク オネガイ シマス). One whose rest is one word stays whole
// (ごめんください, ごめんなさい). Returns how many tokens were added.
std::size_t Speller::Work::splitGreeting(Analyzer& analyzer, std::size_t index) {
    Token whole = tokens[index];
    tokens[index].greeting = false;
    std::string wholeSpelling = spelled.substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::size_t mark = spelled.size();
    auto spellingOf = [&](const Morpheme& m, std::size_t begin) {
        Token piece;
        piece.begin = begin + m.offset;
        piece.end = piece.begin + m.length;
        spellKana(piece, m);
        std::string s = spelled.substr(piece.spellBegin, piece.spellEnd - piece.spellBegin);
        spelled.resize(mark);
        spelledSource.resize(mark);
        return s;
    };
    std::vector<std::size_t> starts;
    for (std::size_t i = whole.begin, n = 0; i < whole.end; i += n) {
        decodeUtf8(norm, i, n);
        if (i > whole.begin) starts.push_back(i);
    }
    for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
        analyzer.analyze(std::string_view(norm).substr(whole.begin, *at - whole.begin), characterMorphemes);
        if (characterMorphemes.size() != 1 || !characterMorphemes[0].known) continue;
        std::string leftSpelling = spellingOf(characterMorphemes[0], whole.begin);
        if (!wholeSpelling.starts_with(leftSpelling) || leftSpelling.size() == wholeSpelling.size()) continue;
        analyzer.analyze(std::string_view(norm).substr(*at, whole.end - *at), characterMorphemes);
        if (characterMorphemes.size() < 2 || characterMorphemes[0].partOfSpeech == "助詞" ||
            characterMorphemes[0].partOfSpeech == "助動詞")
            return 0;
        std::string restSpelling;
        std::size_t verbAt = kNone;
        for (const Morpheme& m : characterMorphemes) {
            if (!m.known) return 0;
            if (verbAt == kNone && m.partOfSpeech == "動詞" && !restSpelling.empty()) verbAt = restSpelling.size();
            restSpelling += spellingOf(m, *at);
        }
        if (leftSpelling + restSpelling != wholeSpelling) return 0;
        Token left = whole, right = whole;
        left.end = *at;
        left.spellEnd = whole.spellBegin + leftSpelling.size();
        left.morae = moraeOf(leftSpelling);
        right.begin = *at;
        right.spellBegin = left.spellEnd;
        right.morae = whole.morae - left.morae;
        if (verbAt != kNone) right.breakAt = right.spellBegin + verbAt;
        // The map goes forward: no kana of the first word after the rest's start.
        std::size_t lastOfLeft = at + 1 == starts.rend() ? whole.begin : *(at + 1);
        for (std::size_t i = left.spellBegin; i < left.spellEnd; ++i)
            spelledSource[i] = std::min(spelledSource[i], lastOfLeft);
        for (std::size_t i = right.spellBegin; i < right.spellEnd; ++i) spelledSource[i] = std::max(spelledSource[i], *at);
        tokens[index] = left;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return 1;
    }
    return 0;
}

// A noun of a loanword and a Chinese word (アメリカ 合衆国, 抗
// ヒスタミン剤, 塩化 ナトリウム) splits where the script changes first,
// when both parts have two morae or more and one of them three. Returns
// how many tokens were added.
std::size_t Speller::Work::splitAtScript(std::size_t index) {
    Token whole = tokens[index];
    tokens[index].mixedScript = false;
    std::size_t n;
    bool katakanaFirst = isKatakana(decodeUtf8(norm, whole.begin, n));
    std::size_t at = whole.begin;
    while (at < whole.end) {
        char32_t c = decodeUtf8(norm, at, n);
        if ((isKatakana(c) || c == kLongVowel) != katakanaFirst) break;
        at += n;
    }
    if (at >= whole.end || characterCount(std::string_view(norm).substr(at, whole.end - at)) < 2) return 0;
    std::string wholeSpelling = spelled.substr(whole.spellBegin, whole.spellEnd - whole.spellBegin);
    std::string_view katakana =
        katakanaFirst ? std::string_view(norm).substr(whole.begin, at - whole.begin) : std::string_view{};
    if (katakanaFirst ? wholeSpelling.compare(0, katakana.size(), katakana) != 0 : false) return 0;
    std::size_t leftLength = katakanaFirst ? katakana.size() : kNone;
    if (!katakanaFirst) {
        // The loanword after the Chinese word ends the spelling as written.
        std::size_t end = at;
        while (end < whole.end && isKatakana(decodeUtf8(norm, end, n))) end += n;
        std::string_view loan = std::string_view(norm).substr(at, end - at);
        std::size_t rest = 0;
        for (std::size_t i = end; i < whole.end; i += n) decodeUtf8(norm, i, n), ++rest;
        std::size_t found = wholeSpelling.find(loan);
        if (found == std::string::npos || found == 0 || (rest == 0 && found + loan.size() != wholeSpelling.size())) return 0;
        leftLength = found;
    }
    int leftMorae = moraeOf(std::string_view(wholeSpelling).substr(0, leftLength));
    int rightMorae = moraeOf(std::string_view(wholeSpelling).substr(leftLength));
    if (leftMorae < 2 || rightMorae < 2 || std::max(leftMorae, rightMorae) < 3) return 0;
    std::size_t before = characterStartBefore(norm, at, whole.begin);
    Token left = whole, right = whole;
    left.end = at;
    left.spellEnd = whole.spellBegin + leftLength;
    left.morae = leftMorae;
    left.noun = false; // the second part is spaced
    right.begin = at;
    right.spellBegin = left.spellEnd;
    right.morae = rightMorae;
    right.katakanaStart = !katakanaFirst;
    left.katakanaWord = katakanaFirst;
    right.katakanaWord = false;
    // The map goes forward: no kana of the first part after the second's start.
    for (std::size_t i = left.spellBegin; i < left.spellEnd; ++i) spelledSource[i] = std::min(spelledSource[i], before);
    for (std::size_t i = right.spellBegin; i < right.spellEnd; ++i) spelledSource[i] = std::max(spelledSource[i], at);
    tokens[index] = left;
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
    return 1;
}

// A katakana word MeCab does not know, or cuts on a cheaper path, comes
// as pieces, some of them rare words, adverbs or suffixes (ネゴ シエ ート,
// グッ ドバイ, トー クン): in a run of katakana pieces with such a piece,
// none is a word of its own, so the run is written as one word.
void Speller::Work::keepLoanwordFragmentsTogether(std::size_t first) {
    std::size_t k = first;
    while (k < tokens.size()) {
        std::size_t end = k + 1;
        // A katakana suffix belongs to the run too (トー クン, a person's
        // name and 君 on MeCab's path, is トークン).
        bool katakana = tokens[k].katakanaWord && (tokens[k].kind == Kind::Word || tokens[k].kind == Kind::Attach);
        if (katakana)
            while (end < tokens.size() && tokens[end].katakanaWord &&
                   (tokens[end].kind == Kind::Word || tokens[end].kind == Kind::Attach) &&
                   tokens[end].begin == tokens[end - 1].end)
                ++end;
        bool fragments = false;
        for (std::size_t i = k; i < end && end - k > 1; ++i) fragments = fragments || !tokens[i].katakanaNoun;
        if (fragments) {
            for (std::size_t i = k; i < end; ++i) {
                tokens[i].loanword = false;
                tokens[i].insideLoanword = i > k;
            }
            // A lone kana MeCab split off starts the word (ア|タッチ), not
            // joined to the particle before it.
            if (tokens[k].kind == Kind::Attach) tokens[k].kind = Kind::Word;
        }
        k = end;
    }
}

static bool isKanaOrKanji(char32_t c) { return isHiragana(c) || isKatakana(c) || isKanji(c); }

static bool isKanaOnly(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
        char32_t c = decodeUtf8(s, i, n);
        if (!isHiragana(c) && !isKatakana(c)) return false;
    }
    return true;
}

// Two letters or more, all Greek or Cyrillic.
static bool isForeignLetterWord(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n, ++count) {
        char32_t c = decodeUtf8(s, i, n);
        if (!((c >= 0x0391 && c <= 0x03C9) || (c >= 0x0400 && c <= 0x04FF))) return false;
    }
    return count >= 2;
}

static bool isIterationMarksOnly(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if (decodeUtf8(s, i, n) != kIterationMark) return false;
    return true;
}

// A verb's stem joined to a noun, without a particle between, is a part
// of a compound noun (ゴミヒロイ, ヤセガマン): its spacing is that of a
// compound's parts. The light verbs stay verbs: 処理 し、 is no compound.
bool Speller::Work::isVerbStemInNoun(const Token& t, const Morpheme& m, std::size_t k, std::size_t segmentBegin) const {
    if (m.partOfSpeech != "動詞" || m.subclass1 != "自立" || m.conjugationForm != "連用形") return false;
    if (isLightVerb(m.baseForm)) return false;
    const Token* before = tokens.empty() ? nullptr : &tokens.back();
    std::size_t begin = segmentBegin + m.offset;
    const Morpheme* next = k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length ? &morphemes[k + 1]
                                                                                                     : nullptr;
    bool nounBefore = before && before->end == begin && before->kind == Kind::Word && before->noun;
    // Used as a noun: nothing, a sign, a noun or a particle other than a
    // conjunctive one (て, ながら) follows.
    bool usedAsNoun = !next || next->partOfSpeech == "記号" || next->partOfSpeech == "名詞" ||
                      (next->partOfSpeech == "助詞" && next->subclass1 != "接続助詞");
    // A stem of two morae after a longer noun is still read as the verb
    // (カッコ トジ): only a short noun joins it (タマコロガシ).
    if (nounBefore) return usedAsNoun && (t.morae >= 3 || before->morae <= 2);
    // A stem starting a phrase before a noun (痩せ 我慢, 通し 駕籠); after a
    // particle it ends a clause instead (雨が 降り 風が 吹く).
    bool startsPhrase = !before || before->end != begin || before->kind == Kind::Open || before->kind == Kind::Punct ||
                        before->kind == Kind::Space;
    bool nounAfter = next && next->partOfSpeech == "名詞" &&
                     (next->subclass1 == "一般" || next->subclass1 == "サ変接続" || next->subclass1 == "形容動詞語幹");
    return startsPhrase && nounAfter;
}

void Speller::Work::addMorphemes(Analyzer& analyzer, std::size_t segmentBegin, std::size_t segmentEnd) {
    std::size_t cursor = segmentBegin;
    for (std::size_t k = 0; k < morphemes.size();) {
        const Morpheme& m = morphemes[k];
        std::size_t begin = segmentBegin + m.offset, end = begin + m.length;
        addGap(cursor, begin);
        std::string_view surface = std::string_view(norm).substr(begin, end - begin);
        if (isAsciiWord(surface)) {
            // Letters, digits and signs next to each other are one word.
            // Brackets and quotation marks stand apart; an apostrophe
            // before letters (It's, 80's) belongs to the word.
            auto partOf = [&](std::size_t j) {
                return std::string_view(norm).substr(segmentBegin + morphemes[j].offset, morphemes[j].length);
            };
            auto breaks = [&](std::size_t j) {
                std::string_view here = partOf(j);
                if (here.size() != 1) return false;
                char c = here[0];
                if (c == '\'' && j + 1 < morphemes.size() && isAsciiDigit(static_cast<unsigned char>(partOf(j + 1).front())))
                    return false; // '02: the year's apostrophe joins its digits
                if (c == '\'') {
                    unsigned char before = j > 0 ? static_cast<unsigned char>(partOf(j - 1).back()) : 0;
                    bool letterAfter = j + 1 < morphemes.size() &&
                                       isAsciiLetter(static_cast<unsigned char>(partOf(j + 1).front()));
                    // After digits only letters right after it make it one word (80's).
                    bool lettersTouch = letterAfter && morphemes[j + 1].offset == morphemes[j].offset + morphemes[j].length;
                    return !((isAsciiLetter(before) && letterAfter) || (isAsciiDigit(before) && lettersTouch));
                }
                return std::string_view("()[]{}\"`").find(c) != std::string_view::npos;
            };
            std::size_t j = k + 1;
            if (!breaks(k)) {
                while (j < morphemes.size() && morphemes[j].offset == morphemes[j - 1].offset + morphemes[j - 1].length &&
                       isAsciiWord(partOf(j)) && !breaks(j))
                    ++j;
                // A path from a drive (C:\Program Files) goes on across a
                // space to the Latin words after it: folder names have spaces.
                std::string_view start = std::string_view(norm).substr(begin, 3);
                bool drivePath = start.size() == 3 && isAsciiLetter(static_cast<unsigned char>(start[0])) &&
                                 start.substr(1) == ":\\";
                while (drivePath && j < morphemes.size()) {
                    std::size_t gapAt = segmentBegin + morphemes[j - 1].offset + morphemes[j - 1].length;
                    if (morphemes[j].offset != morphemes[j - 1].offset + morphemes[j - 1].length + 1 || norm[gapAt] != ' ' ||
                        !isAsciiWord(partOf(j)) || breaks(j))
                        break;
                    ++j;
                    while (j < morphemes.size() && morphemes[j].offset == morphemes[j - 1].offset + morphemes[j - 1].length &&
                           isAsciiWord(partOf(j)) && !breaks(j))
                        ++j;
                }
            }
            std::size_t chunkEnd = segmentBegin + morphemes[j - 1].offset + morphemes[j - 1].length;
            std::string_view chunk = std::string_view(norm).substr(begin, chunkEnd - begin);
            if (m.subclass1 == "数" && chunk.find_first_not_of("0123456789") == std::string_view::npos) {
                // Plain digits read with what follows them (1日 -> ツイタチ, 1000万).
                std::size_t next = addNumber(analyzer, k, segmentBegin);
                if (next != k) {
                    cursor = tokens.back().end;
                    k = next;
                    continue;
                }
            }
            Token t;
            t.begin = begin;
            t.end = segmentBegin + morphemes[j - 1].offset + morphemes[j - 1].length;
            spellAscii(t);
            // A comma after Japanese words is the Japanese comma (はい, -> ハイ、).
            if (chunk == "," && !tokens.empty() && tokens.back().end == t.begin && tokens.back().kind != Kind::Number &&
                tokens.back().kind != Kind::Latin && tokens.back().kind != Kind::Symbol) {
                spelled.resize(t.spellBegin);
                spelledSource.resize(t.spellBegin);
                append(0x3001, t.begin);
                t.spellEnd = spelled.size();
            }
            tokens.push_back(t);
            cursor = t.end;
            k = j;
            continue;
        }
        // A numeral written in kana (ニ, さん) is spelled as the kana it is.
        if (m.subclass1 == "数" && !isKanaOnly(surface)) {
            std::size_t next = addNumber(analyzer, k, segmentBegin);
            if (next != k) {
                cursor = tokens.back().end;
                k = next;
                continue;
            }
        }
        Token t;
        t.begin = begin;
        t.end = end;
        std::size_t n;
        char32_t first = decodeUtf8(surface, 0, n);
        if (n == surface.size() && !symbolName(first).empty()) {
            // Marks read by their names (仝 ドージョー) are words.
            t.spellBegin = spelled.size();
            append(symbolName(first), t.begin);
            t.spellEnd = spelled.size();
            t.morae = moraeOf(symbolName(first));
            tokens.push_back(t);
            cursor = end;
            ++k;
            continue;
        }
        if (surface.substr(0, 3) == "々" && isIterationMarksOnly(surface)) {
            // 々 repeats the kanji before it: a word of one kanji is read
            // again as it was (複々線 フクフクセン), others by the kanji's
            // own reading.
            const Token* before = !tokens.empty() && tokens.back().end == begin ? &tokens.back() : nullptr;
            std::string_view beforeSurface =
                before ? std::string_view(norm).substr(before->begin, before->end - before->begin) : std::string_view{};
            bool oneKanji = before && characterCount(beforeSurface) == 1 && isKanji(decodeUtf8(beforeSurface, 0, n)) &&
                            before->spellEnd > before->spellBegin;
            t.spellBegin = spelled.size();
            if (oneKanji) {
                std::string repeated = spelled.substr(before->spellBegin, before->spellEnd - before->spellBegin);
                for (std::size_t i = begin, l = 0; i < end; i += l) {
                    decodeUtf8(norm, i, l);
                    append(repeated, i);
                }
            } else {
                t.needsCharacterReadings = true;
            }
            t.spellEnd = spelled.size();
            t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin));
            // Repeating a prefix (小々) makes a prefix, joined to the word after.
            t.kind = !before ? Kind::Word : before->kind == Kind::Prefix ? Kind::Prefix : Kind::Attach;
            t.noun = before && before->noun;
            t.suffix = true;
            tokens.push_back(t);
            cursor = end;
            ++k;
            continue;
        }
        bool wordish = false;
        for (std::size_t i = 0, l = 0; i < surface.size() && !wordish; i += l) {
            char32_t c = decodeUtf8(surface, i, l);
            wordish = isKanaOrKanji(c) && c != kLongVowel;
        }
        if (!wordish && isForeignLetterWord(surface)) {
            // A word of Greek or Cyrillic letters is a foreign word,
            // written as it stands and spaced like Latin.
            t.spellBegin = spelled.size();
            for (std::size_t i = begin, l = 0; i < end; i += l) append(decodeUtf8(norm, i, l), i);
            t.spellEnd = spelled.size();
            t.kind = Kind::Latin;
            t.letters = true;
            t.morae = static_cast<int>(characterCount(surface));
            tokens.push_back(t);
            cursor = end;
            ++k;
            continue;
        }
        if (!wordish) {
            // Signs: written as they stand, one token each.
            for (std::size_t i = 0, l = 0; i < surface.size(); i += l) {
                char32_t c = decodeUtf8(surface, i, l);
                Token s;
                s.begin = begin + i;
                s.end = begin + i + l;
                s.spellBegin = spelled.size();
                // A wave dash or bar after kana lengthens its vowel.
                bool afterKana = !tokens.empty() && tokens.back().end == s.begin && tokens.back().kind != Kind::Symbol &&
                                 lastVowel(tokens.back()) != 0;
                if ((c == 0xFF5E || c == 0x301C || c == '~' || c == 0x2015 || c == 0x2014 || c == 0x2500) && afterKana)
                    c = kLongVowel;
                if (c == 0x30FC) {
                    append(c, s.begin);
                    s.spellEnd = spelled.size();
                    // ー joins the word before it.
                    if (!tokens.empty() && tokens.back().end == s.begin) {
                        Token& before = tokens.back();
                        if (before.spellEnd == s.spellBegin) {
                            before.spellEnd = s.spellEnd;
                            before.end = s.end;
                            ++before.morae;
                            continue;
                        }
                    }
                    s.kind = Kind::Attach;
                    tokens.push_back(s);
                    continue;
                }
                if (std::string_view name = symbolName(c); !name.empty()) {
                    append(name, s.begin);
                    s.spellEnd = spelled.size();
                    s.kind = Kind::Word;
                    tokens.push_back(s);
                    continue;
                }
                if (c == 0x2026) append("...", s.begin);       // …
                else if (c == 0x2025) append("..", s.begin);   // ‥
                else append(c, s.begin);
                s.spellEnd = spelled.size();
                s.kind = isOpening(c) ? Kind::Open : isClosing(c) ? Kind::Close : isPunctuation(c) ? Kind::Punct
                                                                                                   : Kind::Symbol;
                tokens.push_back(s);
            }
            cursor = end;
            ++k;
            continue;
        }
        if ((m.partOfSpeech == "動詞" || m.partOfSpeech == "形容詞") && k + 1 < morphemes.size() &&
            morphemes[k + 1].offset == m.offset + m.length) {
            std::string_view next = std::string_view(norm).substr(segmentBegin + morphemes[k + 1].offset, morphemes[k + 1].length);
            uOnbinFollows = next == "た" || next == "たり" || next == "て" || next == "ても" || next == "ては";
        }
        spellKana(t, m);
        uOnbinFollows = false;
        // 何 is said ナン before の, で, と and だ (ナンノ, ナンデ).
        if (surface == "何" && m.reading == "ナニ" && k + 1 < morphemes.size() &&
            morphemes[k + 1].offset == m.offset + m.length) {
            std::string_view next = std::string_view(norm).substr(segmentBegin + morphemes[k + 1].offset, 3);
            if (next == "の" || next == "で" || next == "と" || next == "だ" || next == "て") {
                t.spellBegin = spelled.size();
                append("ナン", t.begin);
                t.spellEnd = spelled.size();
            }
        }
        // A counter after a number sounds as it joins it (1ポン, 3パク).
        if (m.subclass2 == "助数詞" && !tokens.empty() && tokens.back().kind == Kind::Number &&
            tokens.back().end == t.begin) {
            if (std::string_view sound = counterAfter(tokens.back().value, surface); !sound.empty()) {
                t.spellBegin = spelled.size();
                append(sound, t.begin);
                t.spellEnd = spelled.size();
            }
            // 分 between a number and の and a number is a fraction's ブン (3ブンノ 1).
            if (surface == "分" && k + 2 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
                morphemes[k + 1].partOfSpeech == "助詞" &&
                std::string_view(norm).substr(segmentBegin + morphemes[k + 1].offset, morphemes[k + 1].length) == "の" &&
                morphemes[k + 2].offset == morphemes[k + 1].offset + morphemes[k + 1].length &&
                morphemes[k + 2].subclass1 == "数") {
                t.spellBegin = spelled.size();
                append("ブン", t.begin);
                t.spellEnd = spelled.size();
            }
            // 方 counting people with お or 御 before the number is カタ (オ3カタ).
            const Token* honour = tokens.size() >= 2 ? &tokens[tokens.size() - 2] : nullptr;
            if (surface == "方" && honour && honour->kind == Kind::Prefix && honour->end == tokens.back().begin) {
                std::string_view prefix = std::string_view(norm).substr(honour->begin, honour->end - honour->begin);
                if (prefix == "お" || prefix == "御") {
                    t.spellBegin = spelled.size();
                    append("カタ", t.begin);
                    t.spellEnd = spelled.size();
                }
            }
        }
        // 判 after a paper size of letter and digits is ハン (A4判, B5判).
        if (surface == "判" && !tokens.empty() && tokens.back().kind == Kind::Latin && tokens.back().end == t.begin) {
            std::string_view size = std::string_view(norm).substr(tokens.back().begin, tokens.back().end - tokens.back().begin);
            if (size.size() >= 2 && size.size() <= 3 && (size[0] == 'A' || size[0] == 'B') &&
                size.find_first_not_of("0123456789", 1) == std::string_view::npos) {
                t.spellBegin = spelled.size();
                append("ハン", t.begin);
                t.spellEnd = spelled.size();
            }
        }
        // The prefix 数 (several) is said スー (数% スー%).
        if (surface == "数" && m.partOfSpeech == "接頭詞" && k + 1 < morphemes.size() &&
            morphemes[k + 1].offset == m.offset + m.length) {
            t.spellBegin = spelled.size();
            append("スー", t.begin);
            t.spellEnd = spelled.size();
        }
        // 相 before a verb or an adjective is the prefix アイ (相 整う ->
        // アイトトノウ), joined to it.
        bool prefixAi = false;
        if (surface == "相" && k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
            (morphemes[k + 1].partOfSpeech == "動詞" || morphemes[k + 1].partOfSpeech == "形容詞")) {
            t.spellBegin = spelled.size();
            append("アイ", t.begin);
            t.spellEnd = spelled.size();
            t.morae = 2;
            prefixAi = true;
        }
        // 月 after a number is the month (04月 -> 04ガツ).
        if (surface == "月" && !tokens.empty() && tokens.back().kind == Kind::Number && tokens.back().end == t.begin) {
            t.spellBegin = spelled.size();
            append("ガツ", t.begin);
            t.spellEnd = spelled.size();
            t.morae = 2;
        }
        // 中 right after a number is チュー (市立一中 1チュー, 10中 8), never
        // the ナカ the dictionary may give it there.
        if (surface == "中" && m.reading == "ナカ" && !tokens.empty() && tokens.back().kind == Kind::Number &&
            tokens.back().end == t.begin) {
            t.spellBegin = spelled.size();
            append("チュー", t.begin);
            t.spellEnd = spelled.size();
            t.morae = 2;
        }
        // 中 after a native noun of one kanji standing alone may be
        // "throughout" (readThroughout); before a noun it heads that noun
        // (左 中括弧).
        bool nounAfter = k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
                         morphemes[k + 1].partOfSpeech == "名詞";
        if (surface == "中" && m.subclass1 == "接尾" && m.reading == "チュウ" && !nounAfter && !tokens.empty() &&
            tokens.back().end == t.begin && tokens.back().singleKanji && tokens.back().noun &&
            tokens.back().kind == Kind::Word &&
            (tokens.size() < 2 || tokens[tokens.size() - 2].end != tokens.back().begin || !tokens[tokens.size() - 2].noun)) {
            std::string_view before =
                std::string_view(spelled).substr(tokens.back().spellBegin, tokens.back().spellEnd - tokens.back().spellBegin);
            t.throughoutAfterNative = moraeOf(before) >= 2 && !isSinoKanjiReading(before);
        }
        // After a place name it is "throughout" too (東京中, 日本中), where
        // the dictionary may take it for China after a country.
        if (surface == "中" && m.reading == "チュウ" && !nounAfter && !tokens.empty() && tokens.back().end == t.begin &&
            tokens.back().place && (m.subclass1 == "接尾" || (m.subclass1 == "固有名詞" && m.subclass2 == "地域")))
            t.throughoutAfterNative = true;
        // The う of will (行こう, 見よう) lengthens the o-row syllable before
        // it; after an adjective's stem it is the ウ音便 (うれしう ->
        // ウレシュー).
        if (m.partOfSpeech == "助動詞" && surface == "う" && !tokens.empty() && tokens.back().end == t.begin) {
            char vowel = lastVowel(tokens.back());
            if (vowel == 'o' || (vowel == 'i' && tokens.back().adjectiveStem)) {
                spelled.resize(t.spellBegin);
                spelledSource.resize(t.spellBegin);
                if (vowel == 'i') append(0x30E5, t.begin); // small ュ
                append(kLongVowel, t.begin);
                t.spellEnd = spelled.size();
            }
        }
        const Token* previous = tokens.empty() ? nullptr : &tokens.back();
        std::string_view previousSurface =
            previous ? std::string_view(norm).substr(previous->begin, previous->end - previous->begin) : std::string_view{};
        classify(t, m, previous, previousSurface, surface);
        if (prefixAi) t.kind = Kind::Prefix, t.noun = false;
        // A noun with ない after it that makes an adjective with it (間違いない)
        // starts that adjective: no compound with the noun before (カズ マチガイ ナイ).
        if (t.naiStem && k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
            morphemes[k + 1].partOfSpeech == "助動詞" &&
            (morphemes[k + 1].baseForm == "ない" || morphemes[k + 1].baseForm == "無い"))
            t.noun = false;
        markAddressAndOneKanjiWords(t, m, k, segmentBegin, surface);
        if (!spacedLinks.empty() && std::find(spacedLinks.begin(), spacedLinks.end(), m.offset) != spacedLinks.end())
            t.spacedBefore = true;
        spaceSexagenaryName(t, surface);
        // A verb's stem as a noun after を, with a noun of one kanji before
        // it and の after, is a phrase used as one noun (キヲツケノ シセイ).
        if (m.partOfSpeech == "名詞" && m.subclass1 == "一般" && hasHiragana(surface) && tokens.size() >= 2 &&
            k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
            morphemes[k + 1].subclass1 == "連体化") {
            const Token& particle = tokens.back();
            const Token& head = tokens[tokens.size() - 2];
            std::size_t c;
            char vowel = lastVowel(t); // a verb's stem (付け, 抜き), not 一つ
            if (isKanji(decodeUtf8(surface, 0, c)) && (vowel == 'i' || vowel == 'e') && particle.end == t.begin &&
                head.end == particle.begin &&
                head.singleKanji && head.noun && std::string_view(norm).substr(particle.begin, particle.end - particle.begin) == "を")
                t.kind = Kind::Attach, t.noun = false;
        }
        // One kanji read the native way right after a word of kanji read
        // the Chinese way: its Chinese reading is asked for (readAsSuffix).
        if (t.singleKanji && m.partOfSpeech == "名詞" && m.subclass1 == "一般" && !tokens.empty() &&
            tokens.back().end == t.begin && (tokens.back().noun || tokens.back().suffix) &&
            (tokens.back().kind == Kind::Word || tokens.back().kind == Kind::Attach) && !isSinoKanjiReading(m.reading)) {
            const Token& before = tokens.back();
            std::string_view beforeSpelling = std::string_view(spelled).substr(before.spellBegin, before.spellEnd - before.spellBegin);
            // Not after a counter (3マイ), nor when kana of its own word
            // follow it (通常 上付き).
            const Token* count = tokens.size() >= 2 ? &tokens[tokens.size() - 2] : nullptr;
            bool afterCount = before.counter ||
                              (count && (count->kind == Kind::Number || count->numeralWord) && count->end == before.begin);
            bool headsNativeWord = false;
            if (k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length) {
                const Morpheme& next = morphemes[k + 1];
                std::string_view nextSurface = std::string_view(norm).substr(segmentBegin + next.offset, next.length);
                headsNativeWord = next.partOfSpeech == "名詞" && hasHiragana(nextSurface);
            }
            t.nativeAfterSino = !afterCount && !headsNativeWord &&
                                isAllKanji(std::string_view(norm).substr(before.begin, before.end - before.begin)) &&
                                endsLikeSinoReading(beforeSpelling);
        }
        if (isVerbStemInNoun(t, m, k, segmentBegin)) t.noun = true, t.stemNoun = true;
        // After an amount, 強 and 弱 are words of their own (500エン
        // キョー); 当たり (per) joins it (1ページアタリ, 1インチアタリ).
        bool perAmount = surface == "当たり" || surface == "当り" || surface == "あたり";
        if ((((surface == "強" || surface == "弱") && m.subclass1 == "接尾") || (perAmount && m.partOfSpeech == "名詞")) &&
            !tokens.empty() && tokens.back().end == t.begin) {
            const Token& before = tokens.back();
            bool amount = before.kind == Kind::Number || before.unit || before.nativeCount ||
                          (before.kind == Kind::Attach && tokens.size() >= 2 && tokens[tokens.size() - 2].kind == Kind::Number &&
                           tokens[tokens.size() - 2].end == before.begin);
            if (amount && perAmount) t.kind = Kind::Attach, t.noun = false, t.suffix = true;
            else if (amount) t.kind = Kind::Word, t.noun = false;
        }
        // 目 after a native count is its ordinal suffix (2つ目 フタツメ),
        // however the dictionary took it.
        if (surface == "目" && !tokens.empty() && tokens.back().nativeCount && tokens.back().end == t.begin)
            t.kind = Kind::Attach, t.noun = false, t.suffix = true;
        // っこ of わかりっこ ない, cut by the dictionary, ends the word before it.
        if (surface == "こ" && m.partOfSpeech == "動詞" && !tokens.empty() && tokens.back().end == t.begin &&
            lastKana(tokens.back()) == 0x30C3)
            t.kind = Kind::Attach, t.teForm = true;
        // なくなる after a ～く form is ない + なる, two words (タベタク ナク ナル).
        if ((m.baseForm == "なくなる" || m.baseForm == "無くなる") && surface.size() > 6 && !tokens.empty() &&
            tokens.back().end == t.begin && lastKana(tokens.back()) == 0x30AF && t.breakAt == kNone)
            t.breakAt = t.spellBegin + 6; // after ナク
        // いらっしゃる that the dictionary cuts after い is one word.
        if (surface.substr(0, 12) == "らっしゃ" && !tokens.empty() && tokens.back().end == t.begin &&
            std::string_view(norm).substr(tokens.back().begin, tokens.back().end - tokens.back().begin) == "い")
            t.kind = Kind::Attach;
        // A word said twice (畳語): of two morae it is one word (ザアザア),
        // of three or more two (コテン コテン).
        if (t.kind == Kind::Word && isKanaOnly(surface)) {
            std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
            std::size_t half = spelling.size() / 2;
            if (spelling.size() % 2 == 0 && half > 0 && spelling.substr(0, half) == spelling.substr(half) &&
                (static_cast<unsigned char>(spelling[half]) & 0xC0) != 0x80 && moraeOf(spelling.substr(0, half)) >= 3 &&
                t.breakAt == kNone)
                t.breakAt = t.spellBegin + half;
            if (!tokens.empty() && tokens.back().end == t.begin && tokens.back().kind == Kind::Word && t.morae <= 2 &&
                std::string_view(norm).substr(tokens.back().begin, tokens.back().end - tokens.back().begin) == surface)
                t.kind = Kind::Attach;
        }
        // こと, もの ending a sentence after だ or です are particles of
        // feeling (ハナダコト, ソーナンデスモノ), joined.
        if ((surface == "こと" || surface == "もの" || surface == "もん") && !tokens.empty() &&
            tokens.back().end == t.begin && tokens.back().particle && lastVowel(tokens.back()) != 0) {
            std::string_view before = std::string_view(norm).substr(tokens.back().begin, tokens.back().end - tokens.back().begin);
            bool last = k + 1 == morphemes.size() || morphemes[k + 1].partOfSpeech == "記号" ||
                        morphemes[k + 1].subclass1 == "終助詞";
            if (last && (before == "だ" || before == "です")) t.kind = Kind::Attach;
        }
        // A word after a number counts with it (一死 七生).
        bool afterNumber = !tokens.empty() && tokens.back().kind == Kind::Number && tokens.back().end == t.begin;
        if (m.partOfSpeech == "名詞" && m.subclass1 != "固有名詞" && isAllKanji(surface) && !t.needsCharacterReadings &&
            (splitNumeralPair(t) || splitBeforeInnerOne(analyzer, t))) {
            cursor = end;
            ++k;
            continue;
        }
        // A numeral and 世 after a foreign name is a regnal number
        // (チャールズ 1セイ), not the given name the dictionary may take it for.
        std::size_t firstLength;
        int regnalDigit = kanjiDigit(decodeUtf8(surface, 0, firstLength));
        bool regnal = m.subclass2 == "人名" && regnalDigit >= 1 && surface.substr(firstLength) == "世" &&
                      !tokens.empty() && tokens.back().end == t.begin && tokens.back().proper && tokens.back().katakanaWord;
        if (regnal) {
            static constexpr std::string_view digitReadings[10] = {"", "イチ", "ニ", "サン", "ヨン",
                                                                   "ゴ", "ロク", "シチ", "ハチ", "キュー"};
            t.spellBegin = spelled.size();
            append(digitReadings[regnalDigit], t.begin);
            append("セイ", t.begin + firstLength);
            t.spellEnd = spelled.size();
            t.kind = Kind::Word;
        }
        // A noun with な after it is used as an adjective (一意な): it names
        // a quality, no quantity.
        std::string_view spelling = std::string_view(spelled).substr(t.spellBegin, t.spellEnd - t.spellBegin);
        bool adjectival = k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length &&
                          morphemes[k + 1].partOfSpeech == "助動詞" && morphemes[k + 1].length == 3 &&
                          std::string_view(norm).substr(end, 3) == "な";
        // Counted one by one or in order (一行ずつ, 一行目): a count, whatever the word.
        bool countFollows = false;
        if (k + 1 < morphemes.size() && morphemes[k + 1].offset == m.offset + m.length) {
            std::string_view next = std::string_view(norm).substr(end, morphemes[k + 1].length);
            countFollows = next == "ずつ" || next == "づつ" || next == "目" || next == "毎";
        }
        bool counted = countFollows && m.partOfSpeech == "名詞" && m.subclass1 != "数" && isAllKanji(surface) &&
                       readAsCount(analyzer, t);
        // The cheap test of the first character first: this runs for every noun.
        if (!counted && m.partOfSpeech == "名詞" && startsWithNumeral(surface) &&
            (m.subclass1 != "固有名詞" || isNumberedPlace(surface) || regnal) && isAllKanji(surface) &&
            characterCount(surface) >= 2 && !t.needsCharacterReadings && !isMadeFromIdiomWithNumeral(analyzer, surface, spelling) &&
            (!(adjectival || isLexicalisedNumeralWord(m, surface) || isActionDoneAtOnce(analyzer, m, surface) ||
               headsWithLexicalisedNumeral(analyzer, surface, spelling)) ||
             afterNumber))
            writeLeadingNumeral(t);
        // A noun of kanji led by 県, 市 … right after a place name may be
        // the place's division and a word (岐阜 県知事: ギフケン チジ).
        t.divisionAfterPlace = t.kind == Kind::Word && t.noun && !tokens.empty() && tokens.back().place &&
                               tokens.back().end == t.begin && isAllKanji(surface) && characterCount(surface) >= 3 &&
                               isDivisionKanji(first);
        t.pairedAdverb = m.partOfSpeech == "副詞" && m.known && characterCount(surface) >= 3 && t.breakAt == kNone &&
                         t.kind == Kind::Word && (isKanaOnly(surface) ? characterCount(surface) >= 4 : surface.ends_with("して"));
        t.greeting = m.partOfSpeech == "感動詞" && m.known && characterCount(surface) >= 6 &&
                     m.reading.find(':') == std::string_view::npos && t.breakAt == kNone;
        // A long noun starting with a numeral may be two words too (6ポー ゼンショ).
        bool numbered = t.kind == Kind::Number && m.partOfSpeech == "名詞";
        int prefixMorae =
            !tokens.empty() && tokens.back().kind == Kind::Prefix && tokens.back().end == t.begin &&
                    isPrefixOfRespect(std::string_view(norm).substr(tokens.back().begin, tokens.back().end - tokens.back().begin))
                ? tokens.back().morae
                : 0;
        t.compound = (t.noun || numbered) && (t.kind == Kind::Word || numbered) && !t.unit && t.breakAt == kNone &&
                     (mayBeCompound(surface) ||
                      (isAllKanji(surface) && characterCount(surface) == 3 && t.morae + prefixMorae >= 6)) &&
                     !(t.katakanaStart && m.subclass2 == "人名");
        bool mayHoldTwo = !t.compound && t.kind == Kind::Word && t.breakAt == kNone && m.known && surface.size() >= 9;
        t.mixedScript = mayHoldTwo && t.noun && m.subclass2 != "人名" && isKatakanaAndKanji(surface);
        t.phraseVerb = mayHoldTwo && m.partOfSpeech == "動詞" && m.subclass1 == "自立" && mayBeFused(surface);
        t.mayHoldNo = t.kind == Kind::Word && m.subclass2 == "人名" && t.breakAt == kNone && m.known &&
                      surface.size() >= 9 && isAllKanji(surface);
        t.mayEndInNai = mayHoldTwo && m.partOfSpeech == "形容詞" && m.subclass1 == "自立" &&
                        (m.baseForm.ends_with("ない") || m.baseForm.ends_with("無い")) && characterCount(m.baseForm) >= 4;
        t.fused = mayHoldTwo && !t.mixedScript &&
                  ((t.noun && m.subclass2 != "人名") || (m.partOfSpeech == "形容詞" && m.subclass1 == "自立")) &&
                  mayBeFused(surface);
        // A long vowel mark or a lone kana sign MeCab splits off belongs to the word before.
        if (surface.substr(0, 3) == "ー" ||
            ((m.partOfSpeech == "記号" || m.partOfSpeech == "フィラー") && characterCount(surface) == 1))
            t.kind = Kind::Attach;
        // Small kana standing alone (ほらっ, やったぁ) belong to the word before.
        if (isSmallKanaOnly(surface) && !tokens.empty() && tokens.back().end == t.begin) {
            joinSmallKana(t);
            cursor = end;
            ++k;
            continue;
        }
        std::size_t split = fusedWordBoundary(m, surface);
        if (split) {
            // Two words MeCab keeps as one (における, そういう): the second
            // is spaced. Both halves are kana, one spelled character each.
            Token second = t;
            t.end = t.begin + split;
            t.spellEnd = t.spellBegin + split;
            t.morae = moraeOf(std::string_view(spelled).substr(t.spellBegin, split));
            second.begin = t.end;
            second.spellBegin = t.spellEnd;
            second.morae -= t.morae;
            second.kind = Kind::Word;
            second.particle = false;
            tokens.push_back(t);
            tokens.push_back(second);
        } else {
            tokens.push_back(t);
        }
        cursor = end;
        ++k;
    }
    addGap(cursor, segmentEnd);
}

// Whether a Latin word may belong to a foreign phrase: letters with an
// apostrophe inside or a sentence sign after them.
static bool isPhraseWord(std::string_view s) {
    bool letter = false;
    for (char c : s) {
        if (isAsciiLetter(static_cast<unsigned char>(c))) letter = true;
        else if (std::string_view(".,!?'").find(c) == std::string_view::npos) return false;
    }
    return letter;
}

// A word that reads as a word: two lowercase letters or more that are not
// just the alphabet in order (abc).
static bool isLowercaseWord(std::string_view s) {
    std::size_t lower = 0;
    bool alphabetRun = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 'a' && s[i] <= 'z') ++lower;
        if (i > 0 && s[i] != s[i - 1] + 1) alphabetRun = false;
    }
    return lower >= 2 && !alphabetRun;
}

// Phrases of foreign words (two or more words, or words in quotation
// marks) are written between foreign quotation indicators; a weekday in
// brackets, (月), is read as the day's name.
void Speller::Work::markPhrases() {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Kind::Open && i + 2 < tokens.size() && tokens[i + 2].kind == Kind::Close &&
            tokens[i + 1].kind == Kind::Word && tokens[i + 1].singleKanji) {
            std::size_t n;
            char32_t c = decodeUtf8(norm, tokens[i + 1].begin, n);
            std::string_view day = c == 0x6708 ? "ゲツ" : c == 0x706B ? "カ" : c == 0x6C34 ? "スイ" : c == 0x6728 ? "モク"
                                 : c == 0x91D1 ? "キン" : c == 0x571F ? "ド" : c == 0x65E5 ? "ニチ" : std::string_view{};
            if (!day.empty()) {
                tokens[i + 1].spellBegin = spelled.size();
                append(day, tokens[i + 1].begin);
                tokens[i + 1].spellEnd = spelled.size();
            }
            continue;
        }
        if (t.kind != Kind::Latin) continue;
        auto text = [&](const Token& x) { return std::string_view(norm).substr(x.begin, x.end - x.begin); };
        if (!isPhraseWord(text(t))) continue;
        std::size_t last = i;
        std::size_t words = 1;
        bool lowerWord = isLowercaseWord(text(t));
        while (last + 2 < tokens.size() && tokens[last + 1].kind == Kind::Space && text(tokens[last + 1]) == " " &&
               tokens[last + 2].kind == Kind::Latin && isPhraseWord(text(tokens[last + 2]))) {
            last += 2;
            ++words;
            lowerWord = lowerWord || isLowercaseWord(text(tokens[last]));
        }
        auto isQuote = [&](std::size_t k, char32_t mark, char ascii) {
            if (k >= tokens.size()) return false;
            std::string_view q = text(tokens[k]);
            std::size_t n;
            return !q.empty() && (decodeUtf8(q, 0, n) == mark || q == std::string_view(&ascii, 1));
        };
        bool enclosed = i > 0 && isQuote(i - 1, 0x201C, '"') && isQuote(last + 1, 0x201D, '"');
        if (enclosed) {
            tokens[i - 1].quoteAsIndicator = true;
            tokens[last + 1].quoteAsIndicator = true;
        } else if (words >= 2 && lowerWord) {
            tokens[i].foreignOpen = true;
            tokens[last].foreignClose = true;
        }
        i = last;
    }
}

// Word spacing: whether a space goes between two words that meet without a
// space in the text.
// afterCount: p is a katakana counter joined to the number before it.
static bool spaceBetween(const Token& p, const Token& t, bool unitIsNoun, bool unitStrong, bool afterCount) {
    if (t.kind == Kind::Close || t.kind == Kind::Punct || t.kind == Kind::Braille || p.kind == Kind::Braille)
        return false;
    if (p.kind == Kind::Open || p.kind == Kind::Punct) return false;
    if (t.insideLoanword) return false;
    // A prefix joins the word after it; before a number only 第 does (全 5カン).
    if (p.kind == Kind::Prefix)
        return (t.kind == Kind::Number && (!p.ordinal || p.separable)) ||
               (p.separable && ((t.kind == Kind::Word && t.noun && t.strong) || t.kind == Kind::Prefix)) ||
               (p.separableBeforeName && t.kind == Kind::Word && t.proper && t.strong);
    if (t.kind == Kind::Spaced || p.kind == Kind::Spaced) return true;
    if (t.spacedBefore) return true;
    bool pAscii = p.kind == Kind::Latin || ((p.kind == Kind::Number || p.kind == Kind::Symbol) && p.letters);
    // さん, 様 after a name are spaced (タナカ サン); after other words
    // they join (ゴクローサマ, オネエサン).
    if (t.kind == Kind::Attach)
        return (pAscii && t.particle) || (t.personSuffix && (p.proper || p.katakanaStart || p.personName || pAscii));
    if (t.kind == Kind::Symbol || p.kind == Kind::Symbol) return false;
    if (t.kind == Kind::Open) return false;
    if (t.kind == Kind::Number) return p.kind != Kind::Latin && !(p.kind == Kind::Number && p.endsInSign);
    if (t.kind == Kind::Latin) return !(p.kind == Kind::Number || p.numeralWord || (p.singleKanji && p.noun));
    if (p.percent) return false;
    // One kanji after a name is a word of its own (スズキ キョ, ゴッホ エ).
    if (p.personName && t.kind == Kind::Word && t.noun && t.singleKanji) return true;
    // A family name and the given name after it are written apart.
    if (p.surname && t.givenName && t.kind == Kind::Word) return true;
    if (p.kind == Kind::Latin && p.end - p.begin == 1 && t.katakanaStart) return false; // Tシャツ
    // One kanji or a unit right after letters or digits joins them (Xセン, B5ハン).
    if ((p.kind == Kind::Latin || p.kind == Kind::Number) && (t.singleKanji || t.unit)) return false;
    // A katakana noun right after digits is what they count (2ゴール, 1マス,
    // 5レベル); a noun after that number and counter is a word again
    // (3セット センシュ).
    if (p.kind == Kind::Number && !p.letters && t.kind == Kind::Word && (t.noun || t.counter) && t.katakanaWord) return false;
    if (afterCount && t.kind == Kind::Word && t.noun && !t.suffix && !t.counter) return true;
    // One kanji numeral before a noun makes one word with it (1ポンミチ, 3ガクショー).
    if (p.kind == Kind::Number && p.oneKanjiNumeral && t.kind == Kind::Word && t.noun) return false;
    // So does 何 before a noun of kanji or katakana that it counts (ナンモジ, ナンバイト).
    if (p.askingNumber && t.kind == Kind::Word && t.noun && (t.katakanaStart || t.strong || t.singleKanji)) return false;
    // Between two katakana nouns, each of three morae or more or a common
    // one of two is a word of its own (キー ボックス, ミニ コンサート); a
    // rarer or shorter one is part of the word (プラグイン, ステートレス).
    if (t.kind == Kind::Word && t.katakanaWord && p.katakanaWord && t.noun && p.noun)
        return p.loanwordUnit && t.loanwordUnit &&
               spacesLoanwordUnits({p.morae, p.loanwordLength, p.cost}, {t.morae, t.loanwordLength, t.cost});
    // Two nouns of time side by side are two words (イマ ゲンザイ, キョー ゴゴ).
    if (t.kind == Kind::Word && t.adverbialNoun && p.adverbialNoun) return true;
    if (t.kind == Kind::Word && t.noun && unitIsNoun && p.kind != Kind::Number && p.kind != Kind::Latin)
        return (unitStrong && t.strong) || (unitStrong && t.loanword && t.morae >= 2) || ((p.loanword || (p.proper && p.katakanaWord)) && p.morae >= 2 && t.strong) ||
               (p.sinoKanji && t.strong && t.morae >= 3 && !t.stemNoun);
    return true;
}

void Speller::Work::join(Spelling& out) const {
    out.text.reserve(spelled.size() + spelled.size() / 4);
    const Token* previous = nullptr;
    bool unitIsNoun = false;
    int unitMorae = 0;
    bool unitKanji = false;
    bool inPhrase = false;
    bool afterCount = false;
    for (const Token& t : tokens) {
        if (t.kind == Kind::Space) {
            previous = nullptr;
        } else {
            bool space = previous && spaceBetween(*previous, t, unitIsNoun, unitMorae >= 3 || unitKanji, afterCount);
            afterCount = previous && !space && previous->kind == Kind::Number && t.katakanaWord;
            if (space) {
                out.text += ' ';
                out.sources.push_back(normSource[t.begin]);
            }
            if (space || !previous) {
                unitIsNoun = t.noun;
                unitMorae = t.morae;
                unitKanji = t.strong && t.morae < 3;
            } else {
                unitIsNoun = unitIsNoun && (t.noun || t.suffix) && !t.personSuffix;
                unitMorae += t.morae;
                unitKanji = unitKanji || (t.strong && t.morae < 3);
            }
            previous = &t;
        }
        auto indicator = [&](std::string_view cell, std::size_t at) {
            out.text += cell;
            out.sources.push_back(normSource[at]);
        };
        if (t.quoteAsIndicator) {
            indicator(t.kind == Kind::Close ? "⠴" : "⠦", t.begin);
            inPhrase = t.kind != Kind::Close;
            continue;
        }
        if (t.foreignOpen) {
            indicator("⠦", t.begin);
            inPhrase = true;
        }
        // Inside a foreign phrase a word keeps no indicators of its own:
        // one phrase, opened and closed once.
        std::size_t spellBegin = t.spellBegin, spellEnd = t.spellEnd;
        if (t.ownQuote && inPhrase) {
            std::size_t n;
            decodeUtf8(spelled, spellBegin, n);
            spellBegin += n;
            spellEnd -= std::string_view("⠴").size();
        }
        out.text.append(spelled, spellBegin, spellEnd - spellBegin);
        for (std::size_t i = spellBegin, n = 0; i < spellEnd; i += n) {
            if (i == t.breakAt) {
                out.text.insert(out.text.size() - (spellEnd - i), 1, ' ');
                out.sources.push_back(normSource[spelledSource[i]]);
            }
            decodeUtf8(spelled, i, n);
            out.sources.push_back(normSource[spelledSource[i]]);
        }
        if (t.foreignClose) {
            indicator("⠴", t.end > t.begin ? t.end - 1 : t.begin);
            inPhrase = false;
        }
    }
}

Speller::Speller(std::unique_ptr<Analyzer> analyzer, std::shared_ptr<const UserDictionary> userDictionary,
                 std::shared_ptr<const CompoundReadings> compoundReadings,
                 std::shared_ptr<const CompoundReadings> nameReadings)
    : analyzer_(std::move(analyzer)), userDictionary_(std::move(userDictionary)),
      compoundReadings_(std::move(compoundReadings)), nameReadings_(std::move(nameReadings)),
      work_(std::make_unique<Work>()) {
    work_->compoundReadings = compoundReadings_.get();
    work_->nameReadings = nameReadings_.get();
}

Speller::~Speller() = default;

void Speller::spell(std::string_view utf8, Spelling& out) {
    out.clear();
    Work& w = *work_;
    w.clear();
    w.diagnostics = &out.diagnostics;
    w.normalise(utf8);
    w.analyse(*analyzer_, userDictionary_.get());
    w.markPhrases();
    w.join(out);
    w.diagnostics = nullptr;
    // A passage opened inside another one can point back before the
    // character it follows; the map promises never to go back, so such a
    // mark points where the text before it does.
    for (std::size_t k = 1; k < out.sources.size(); ++k)
        out.sources[k] = std::max(out.sources[k], out.sources[k - 1]);
}

Spelling Speller::spell(std::string_view utf8) {
    Spelling out;
    spell(utf8, out);
    return out;
}

} // namespace sorelume::reading
