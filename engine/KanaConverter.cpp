// SPDX-License-Identifier: LGPL-2.1-or-later
// Kana: hiragana and katakana with their indicators, contracted and special
// sounds. The plain kana's cell comes from KIGOU1 section 1 through the dot
// lookup; only ヴ, ゐ, ゑ, わ/を with "゛", ヵ and ヶ have cells built in.
#include "engine/Engine.h"

#include <cstdint>

namespace sorelume {

namespace {

constexpr std::uint8_t kHiraganaLead = 0x82;
constexpr std::uint8_t kKatakanaLead = 0x83;

// Characters, Shift-JIS.
constexpr std::uint16_t kSmallKa = 0x8395;     // ヵ
constexpr std::uint16_t kSmallKe = 0x8396;     // ヶ
constexpr std::uint16_t kVu = 0x8394;          // ヴ
constexpr std::uint16_t kVoicedMark = 0x814A;  // ゛
constexpr std::uint16_t kKatakanaFirst = 0x8340; // ァ
constexpr std::uint16_t kKatakanaLast = 0x8396;  // ヶ

// Second bytes of the hiragana the rules name.
enum Hira : std::uint8_t {
    SmallA = 0x9F, A = 0xA0, SmallI = 0xA1, I = 0xA2, SmallU = 0xA3, U = 0xA4,
    SmallE = 0xA5, E = 0xA6, SmallO = 0xA7, O = 0xA8,
    Ka = 0xA9, Ki = 0xAB, Ku = 0xAD, Ke = 0xAF, Ko = 0xB1,
    Gi = 0xAC, Gu = 0xAE,
    Sa = 0xB3, Shi = 0xB5, Su = 0xB7, Se = 0xB9, So = 0xBB,
    Ji = 0xB6, Zu = 0xB8,
    Ta = 0xBD, Chi = 0xBF, SmallTsu = 0xC1, Tsu = 0xC2, Te = 0xC4, To = 0xC6,
    Dji = 0xC0, Dzu = 0xC3, De = 0xC5, Do = 0xC7,
    Na = 0xC8, Ni = 0xC9, Nu = 0xCA, Ne = 0xCB, No = 0xCC,
    Ha = 0xCD, Hi = 0xD0, Fu = 0xD3, He = 0xD6, Ho = 0xD9,
    Bi = 0xD1, Pi = 0xD2,
    Ma = 0xDC, Mi = 0xDD, Mu = 0xDE, Me = 0xDF, Mo = 0xE0,
    SmallYa = 0xE1, Ya = 0xE2, SmallYu = 0xE3, Yu = 0xE4, SmallYo = 0xE5, Yo = 0xE6,
    Ra = 0xE7, Ri = 0xE8, Ru = 0xE9, Re = 0xEA, Ro = 0xEB,
    SmallWa = 0xEC, Wa = 0xED, Wi = 0xEE, We = 0xEF, Wo = 0xF0,
};

// Prefix cells of the two-cell sounds.
constexpr std::uint8_t kDot4 = 0x04;      // contracted
constexpr std::uint8_t kDots45 = 0x06;    // voiced contracted
constexpr std::uint8_t kDots46 = 0x05;    // semi-voiced contracted
constexpr std::uint8_t kDots26 = 0x21;    // special sound
constexpr std::uint8_t kDots256 = 0x23;   // voiced special sound
constexpr std::uint8_t kDots456 = 0x07;

bool isKatakana(const char* s)
{
    const std::uint16_t code = charCode(s);
    return code >= kKatakanaFirst && code <= kKatakanaLast;
}

// The hiragana form of a katakana; any other character is kept as typed.
Slot toHiragana(const Slot& from)
{
    Slot to = from;
    if (isKatakana(from)) {
        const std::uint8_t b = byteAt(from, 1);
        to.setBytes(static_cast<char>(kHiraganaLead), static_cast<char>(b < 0x80 ? b + 0x5F : b + 0x5E));
    }
    return to;
}

bool isHiragana(const char* s, std::uint8_t second)
{
    return byteAt(s, 0) == kHiraganaLead && byteAt(s, 1) == second;
}

// A kana whose separating blank after a number is kept, so that it is not
// read as a digit: あいうえお and らりるれろ.
bool readsLikeDigit(const char* s)
{
    if (byteAt(s, 0) != kHiraganaLead)
        return false;
    switch (byteAt(s, 1)) {
    case A: case I: case U: case E: case O:
    case Ra: case Ri: case Ru: case Re: case Ro:
        return true;
    default:
        return false;
    }
}

struct SoundPair {
    std::uint8_t current; // second byte of the current hiragana
    std::uint8_t small;   // second byte of the small kana that follows
    std::uint8_t prefix;  // dot byte of the first cell
    std::uint8_t lookup;  // second byte of the kana whose cell comes second
};

// Special sounds: a kana followed by a small vowel.
constexpr SoundPair kSpecialSounds[] = {
    {Ku, SmallA, kDots26, Ka}, {Su, SmallA, kDots26, Sa}, {Tsu, SmallA, kDots26, Ta},
    {Fu, SmallA, kDots26, Ha}, {Gu, SmallA, kDots256, Ka}, {Zu, SmallA, kDots256, Sa},
    {Dzu, SmallA, kDots256, Ta},
    {U, SmallI, kDots26, I}, {Ku, SmallI, kDots26, Ki}, {Su, SmallI, kDot4, Shi},
    {Tsu, SmallI, kDots26, Chi}, {Te, SmallI, kDot4, Chi}, {Nu, SmallI, kDot4, Ni},
    {Fu, SmallI, kDots26, Hi}, {Gu, SmallI, kDots256, Ki}, {Zu, SmallI, kDots45, Shi},
    {De, SmallI, kDots45, Chi}, {Dzu, SmallI, kDots256, Chi},
    {To, SmallU, kDots26, Tsu}, {Do, SmallU, kDots256, Tsu},
    {I, SmallE, kDot4, E}, {U, SmallE, kDots26, E}, {Ki, SmallE, kDot4, Ke},
    {Ku, SmallE, kDots26, Ke}, {Shi, SmallE, kDot4, Se}, {Su, SmallE, kDots26, Se},
    {Chi, SmallE, kDot4, Te}, {Tsu, SmallE, kDots26, Te}, {Ni, SmallE, kDot4, Ne},
    {Hi, SmallE, kDot4, He}, {Fu, SmallE, kDots26, He}, {Mi, SmallE, kDot4, Me},
    {Ri, SmallE, kDot4, Re}, {Gi, SmallE, kDots45, Ke}, {Gu, SmallE, kDots256, Ke},
    {Ji, SmallE, kDots45, Se}, {Zu, SmallE, kDots256, Se}, {Dji, SmallE, kDots45, Te},
    {Dzu, SmallE, kDots256, Te}, {Bi, SmallE, kDots45, He}, {Pi, SmallE, kDots46, He},
    {U, SmallO, kDots26, O}, {Ku, SmallO, kDots26, Ko}, {Su, SmallO, kDots26, So},
    {Tsu, SmallO, kDots26, To}, {Fu, SmallO, kDots26, Ho}, {Gu, SmallO, kDots256, Ko},
    {Zu, SmallO, kDots256, So}, {Dzu, SmallO, kDots256, To},
};

// Contracted sounds: a kana followed by small ya, yu or yo. てゅ, でゅ and
// ふゅ come first, ahead of the regular rows.
constexpr SoundPair kContractedSounds[] = {
    {Te, SmallYu, kDots46, Tsu}, {De, SmallYu, kDots456, Tsu}, {Fu, SmallYu, kDots46, Yu},
    {Ki, SmallYa, kDot4, Ka}, {Ki, SmallYu, kDot4, Ku}, {Ki, SmallYo, kDot4, Ko},
    {Shi, SmallYa, kDot4, Sa}, {Shi, SmallYu, kDot4, Su}, {Shi, SmallYo, kDot4, So},
    {Chi, SmallYa, kDot4, Ta}, {Chi, SmallYu, kDot4, Tsu}, {Chi, SmallYo, kDot4, To},
    {Ni, SmallYa, kDot4, Na}, {Ni, SmallYu, kDot4, Nu}, {Ni, SmallYo, kDot4, No},
    {Hi, SmallYa, kDot4, Ha}, {Hi, SmallYu, kDot4, Fu}, {Hi, SmallYo, kDot4, Ho},
    {Mi, SmallYa, kDot4, Ma}, {Mi, SmallYu, kDot4, Mu}, {Mi, SmallYo, kDot4, Mo},
    {Ri, SmallYa, kDot4, Ra}, {Ri, SmallYu, kDot4, Ru}, {Ri, SmallYo, kDot4, Ro},
    {Gi, SmallYa, kDots45, Ka}, {Gi, SmallYu, kDots45, Ku}, {Gi, SmallYo, kDots45, Ko},
    {Ji, SmallYa, kDots45, Sa}, {Ji, SmallYu, kDots45, Su}, {Ji, SmallYo, kDots45, So},
    {Dji, SmallYa, kDots45, Ta}, {Dji, SmallYu, kDots45, Tsu}, {Dji, SmallYo, kDots45, To},
    {Bi, SmallYa, kDots45, Ha}, {Bi, SmallYu, kDots45, Fu}, {Bi, SmallYo, kDots45, Ho},
    {Pi, SmallYa, kDots46, Ha}, {Pi, SmallYu, kDots46, Fu}, {Pi, SmallYo, kDots46, Ho},
    {Fu, SmallYa, kDots46, Ya}, {Fu, SmallYo, kDots46, Yo},
};

template <std::size_t N>
const SoundPair* findPair(const SoundPair (&table)[N], const char* current, const char* small)
{
    if (byteAt(current, 0) != kHiraganaLead || byteAt(small, 0) != kHiraganaLead)
        return nullptr;
    for (const SoundPair& pair : table)
        if (pair.current == byteAt(current, 1) && pair.small == byteAt(small, 1))
            return &pair;
    return nullptr;
}

bool isSmallVowel(const char* s)
{
    if (byteAt(s, 0) != kHiraganaLead)
        return false;
    const std::uint8_t b = byteAt(s, 1);
    return b == SmallA || b == SmallI || b == SmallU || b == SmallE || b == SmallO;
}

bool isSmallY(const char* s)
{
    if (byteAt(s, 0) != kHiraganaLead)
        return false;
    const std::uint8_t b = byteAt(s, 1);
    return b == SmallYa || b == SmallYu || b == SmallYo;
}

// ヴ with a small katakana: the two cells of ヴァ .. ヴョ.
struct VuPair {
    std::uint16_t small;
    std::uint8_t first;
    std::uint8_t second;
};
constexpr VuPair kVuPairs[] = {
    {0x8340, 0x23, 0x51}, // ァ
    {0x8342, 0x23, 0x71}, // ィ
    {0x8346, 0x23, 0x75}, // ェ
    {0x8348, 0x23, 0x35}, // ォ
    {0x8383, 0x07, 0x14}, // ャ
    {0x8385, 0x07, 0x15}, // ュ
    {0x8387, 0x07, 0x16}, // ョ
};

enum class SoundClass { Plain, Small, Voiced, SemiVoiced };

SoundClass soundClassOf(std::uint8_t second)
{
    switch (second) {
    case SmallA: case SmallI: case SmallU: case SmallE: case SmallO:
    case SmallYa: case SmallYu: case SmallYo: case SmallWa:
        return SoundClass::Small;
    case 0xAA: case 0xAC: case 0xAE: case 0xB0: case 0xB2: // が ぎ ぐ げ ご
    case 0xB4: case 0xB6: case 0xB8: case 0xBA: case 0xBC: // ざ じ ず ぜ ぞ
    case 0xBE: case 0xC0: case 0xC3: case 0xC5: case 0xC7: // だ ぢ づ で ど
    case 0xCE: case 0xD1: case 0xD4: case 0xD7: case 0xDA: // ば び ぶ べ ぼ
        return SoundClass::Voiced;
    case 0xCF: case 0xD2: case 0xD5: case 0xD8: case 0xDB: // ぱ ぴ ぷ ぺ ぽ
        return SoundClass::SemiVoiced;
    default:
        return SoundClass::Plain;
    }
}

} // namespace

void Engine::convertKana(const Slot& current, Slot& next, const Slot& nextButOne)
{
    // Separation from a foreign word, and from a number where the kana
    // would read as a digit.
    if (state_.mode == Mode::Foreign)
        appendSeparatingBlank();
    if (state_.mode == Mode::Numeric && readsLikeDigit(current))
        appendSeparatingBlank();

    // ヵ and ヶ: fixed cells, never a katakana indicator.
    if (isChar(current, kSmallKa) || isChar(current, kSmallKe)) {
        const std::uint8_t kanaCell = isChar(current, kSmallKa) ? 0x41 : 0x65; // か, け
        cells_.append(current, kTiedNext, 0x03);
        cells_.append("*t", kTiedPrevious, kanaCell);
        state_.mode = Mode::Kana;
        return;
    }

    if (state_.mode == Mode::Katakana) {
        state_.katakanaHeld = false;
        if (byteAt(current, 0) == kHiraganaLead) {
            appendKatakanaClose();
            state_.mode = Mode::Kana;
        }
    } else if (byteAt(current, 0) == kKatakanaLead) {
        appendKatakanaOpen();
        state_.mode = Mode::Katakana;
    }

    // The two cells of a kana that uses up the next character; the codes
    // are both characters as typed.
    auto appendPairConsuming = [&](std::uint8_t first, std::uint8_t second) {
        const Slot typedNext = next;
        cells_.append(current, kTiedNext, first);
        cells_.append(typedNext, kTiedPrevious, second);
        consumeNext(next, nextButOne);
    };

    if (isChar(current, kVu)) {
        for (const VuPair& pair : kVuPairs) {
            if (isChar(next, pair.small)) {
                appendPairConsuming(pair.first, pair.second);
                return;
            }
        }
        cells_.append("*d", kTiedNext, 0x02);
        cells_.append(current, kTiedPrevious, 0x44); // う
        return;
    }

    Slot kana = current;
    Slot following = next;
    if (byteAt(current, 0) == kKatakanaLead) {
        kana = toHiragana(current);
        following = toHiragana(next);
    } else {
        state_.mode = Mode::Kana;
    }

    const auto lookupHiragana = [&](std::uint8_t second) {
        const char key[3] = {static_cast<char>(kHiraganaLead), static_cast<char>(second), 0};
        return static_cast<std::uint8_t>(dotLookup(key) & 0xFF);
    };

    // ゐ and ゑ, with or without "゛".
    if (isHiragana(kana, Wi) || isHiragana(kana, We)) {
        const std::uint8_t second = isHiragana(kana, Wi) ? 0x60 : 0x64; // い, え
        if (isChar(next, kVoicedMark)) {
            appendPairConsuming(0x07, second);
        } else {
            cells_.append(current, kTiedNext, 0x05);
            cells_.append("*t", kTiedPrevious, second);
        }
        return;
    }

    // わ and を with "゛"; after any other kana "゛" stands on its own.
    if (isChar(next, kVoicedMark) && (isHiragana(kana, Wa) || isHiragana(kana, Wo))) {
        appendPairConsuming(0x02, isHiragana(kana, Wa) ? 0x10 : 0x12);
        return;
    }

    if (isSmallVowel(following)) {
        if (const SoundPair* pair = findPair(kSpecialSounds, kana, following)) {
            appendPairConsuming(pair->prefix, lookupHiragana(pair->lookup));
            return;
        }
    } else if (isSmallY(following)) {
        if (const SoundPair* pair = findPair(kContractedSounds, kana, following)) {
            appendPairConsuming(pair->prefix, lookupHiragana(pair->lookup));
        } else {
            // A kana without a contracted form still takes the small kana
            // in, with its own cell unreduced.
            appendPairConsuming(kDot4, static_cast<std::uint8_t>(dotLookup(kana) & 0xFF));
        }
        return;
    }

    // A single kana, with its prefix cell.
    const std::uint8_t second = byteAt(kana, 1);
    std::uint8_t looked = second;
    bool prefixed = true;
    switch (soundClassOf(second)) {
    case SoundClass::Small:
        cells_.append("*c", kTiedNext, 0x06);
        looked = static_cast<std::uint8_t>(second + 1);
        break;
    case SoundClass::Voiced:
        cells_.append("*d", kTiedNext, 0x02);
        looked = static_cast<std::uint8_t>(second - 1);
        break;
    case SoundClass::SemiVoiced:
        cells_.append("*p", kTiedNext, 0x01);
        looked = static_cast<std::uint8_t>(second - 2);
        break;
    case SoundClass::Plain:
        prefixed = false;
        break;
    }
    const bool tied = prefixed || second == SmallTsu;
    cells_.append(current, tied ? kTiedPrevious : kFree, lookupHiragana(looked));
}

} // namespace sorelume
