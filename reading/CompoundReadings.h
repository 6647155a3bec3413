// SPDX-License-Identifier: LGPL-2.1-or-later
// Readings of kanji compounds from a second dictionary, for compounds the
// MeCab dictionary does not hold whole (it cuts them into pieces and reads
// each piece on its own: 表計算 as オモテ + ケイサン). The file, made at
// build time from the SKK dictionary, is one "compound<TAB>katakana
// reading" a line, sorted by bytes; it is read once into one block and
// searched there, shared read-only by every speller.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
    // Larger is no file of readings (a device, a mistake): not read.
    static constexpr long long kLargestFile = 64LL << 20;

    // Reads the file at path. A missing, unreadable or malformed file gives
    // an error and no readings; the kana system then reads with MeCab alone.
    static CompoundReadingsOpening load(const std::string& path);
    // The same from the file's text (tests).
    static CompoundReadingsOpening fromText(std::string text);

    // The reading of compound in katakana, or empty when the file has none.
    // The view stays valid as long as this object.
    std::string_view reading(std::string_view compound) const;

    std::size_t size() const { return entries_; }

private:
    explicit CompoundReadings(std::string text, std::size_t entries) : text_(std::move(text)), entries_(entries) {}

    std::string text_; // the whole file, each line ending in a line feed
    std::size_t entries_ = 0;
};

} // namespace sorelume::reading
