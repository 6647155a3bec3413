// SPDX-License-Identifier: LGPL-2.1-or-later
// Readings of kanji compounds from a second dictionary, for compounds the
// MeCab dictionary does not hold whole (it cuts them into pieces and reads
// each piece on its own: 表計算 as オモテ + ケイサン), and of idioms and
// compounds written with kana inside (猫の額, 肝試し). The file, made at
// build time from the SKK dictionary, is one "compound<TAB>katakana
// reading" a line, sorted by bytes; it is read once into one block and
// searched there, shared read-only by every speller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume::reading {

class CompoundReadings;

struct CompoundReadingsOpening {
    std::shared_ptr<const CompoundReadings> readings; // null when not loaded
    std::string error;                                // why not
    explicit operator bool() const { return readings != nullptr; }
};

class CompoundReadings {
public:
    static constexpr std::string_view kFileName = "compound-readings.tsv";
    // People's full names in the same form: "name<TAB>characters of the
    // family name<TAB>katakana family name<SPACE>katakana given name".
    static constexpr std::string_view kNamesFileName = "name-readings.tsv";
    // Larger is no file of readings (a device, a mistake): not read.
    static constexpr long long kLargestFile = 64LL << 20;

    // Reads the file at path. A missing, unreadable or malformed file gives
    // an error and no readings; the kana system then reads with MeCab alone.
    static CompoundReadingsOpening load(const std::string& path);
    // The same from the file's text (tests).
    static CompoundReadingsOpening fromText(std::string text);

    // The reading of compound in katakana, or empty when the file has none.
    // The view stays valid as long as this object.
    std::string_view reading(std::string_view compound) const { return probe(compound).reading; }

    // The same, and whether the file has a longer compound starting with
    // text, so that a caller growing a run of characters knows when to stop.
    struct Probe {
        std::string_view reading;
        bool startsLonger = false;
    };
    Probe probe(std::string_view text) const;

    std::size_t size() const { return entries_; }

    // A caller growing a text piece by piece asks cheaply about compounds
    // written with kana in them (猫の額) before it asks the block: it
    // keeps the hash of the text grown so far (kTextHashStart, then
    // growTextHash with each piece's bytes), and learns whether the text may
    // be such a compound or the start of a longer one. A false answer is
    // sure; a true one is to be checked with probe.
    static constexpr std::uint64_t kTextHashStart = 14695981039346656037ull;
    static std::uint64_t growTextHash(std::uint64_t hash, std::string_view bytes) {
        for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
        return hash;
    }
    struct KanaCompoundHint {
        bool compound = false; // text may be one
        bool longer = false;   // a longer one may start with text
    };
    KanaCompoundHint hintKanaCompound(std::uint64_t textHash) const {
        return {testBit(kanaCompounds_, textHash), testBit(kanaCompoundStarts_, textHash)};
    }

private:
    // The lines of compounds starting with each of the common kanji
    // U+4E00..U+9FFF lie together: a search starts among them alone.
    static constexpr char32_t kFirstIndexed = 0x4E00, kLastIndexed = 0x9FFF;
    static constexpr std::size_t kIndexed = kLastIndexed - kFirstIndexed + 1;

    CompoundReadings(std::string text, std::size_t entries);

    static constexpr std::size_t kHintBits = std::size_t{1} << 19;
    static bool testBit(const std::vector<std::uint64_t>& bits, std::uint64_t hash) {
        const std::size_t bit = static_cast<std::size_t>(hash >> 40) % kHintBits;
        return (bits[bit / 64] >> (bit % 64)) & 1;
    }
    static void setBit(std::vector<std::uint64_t>& bits, std::uint64_t hash) {
        const std::size_t bit = static_cast<std::size_t>(hash >> 40) % kHintBits;
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

    std::string text_; // the whole file, each line ending in a line feed
    std::size_t entries_ = 0;
    // For each indexed kanji (and one past the last), the byte offset of
    // the first line whose compound starts with it or a later character.
    std::vector<std::uint32_t> firstLines_;
    // A bit for the hash of each compound with kana in it, and one for
    // each of their starts of two characters or more that is shorter.
    std::vector<std::uint64_t> kanaCompounds_, kanaCompoundStarts_;
};

} // namespace sorelume::reading
