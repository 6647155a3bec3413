// SPDX-License-Identifier: LGPL-2.1-or-later
// Damaged data files: each of the three empty, short, oversized or made of
// random bytes. A file that would leave a whole table without cells is
// refused; otherwise loading reports nothing, no table is overrun, every
// conversion still ends with its line end, and the characters whose tables
// are intact keep exactly the cells they get from the real files.
#include "tests/core/Support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorelume::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

enum class Damage { Empty, Short, Oversized, Random };

const char* damageName(Damage d)
{
    switch (d) {
    case Damage::Empty: return "empty";
    case Damage::Short: return "short";
    case Damage::Oversized: return "oversized";
    case Damage::Random: return "random";
    }
    return "";
}

std::string damaged(const std::string& real, Damage damage, unsigned seed)
{
    switch (damage) {
    case Damage::Empty: return "";
    case Damage::Short: return real.substr(0, real.size() / 3 + 1); // cuts a record and a line
    case Damage::Oversized: return real + randomBytes(70000, seed) + std::string(300, 'A');
    case Damage::Random: return randomBytes(real.size(), seed);
    }
    return real;
}

// Texts whose characters take no entry of the named file; they must come
// out exactly as with the real files.
struct FileCase {
    const char* name;
    const char* untouched; // UTF-8
};
const FileCase kFiles[] = {
    {"KIGOU1.DIC", "漢字、「」①。"},
    {"KIGOU2.DIC", "かな漢字ＡＢ１２"},
    {"kanjcodg.tbl", "かなＡＢ１２「あ」①"},
};
// Reaches all three tables, with more than one line.
const char* const kEverything = "日本語の点字、「カナ」ＡＢｃ１２３①㍉αβ。かきくけこさしすせそたちつてとなにぬねの";

class DataFileFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("sorelume-faults-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const FileCase& f : kFiles)
            real[f.name] = readFile(fs::path(SORELUME_DATA_DIR) / f.name);
        ASSERT_EQ(loadFolder(*reference.dictionary, SORELUME_DATA_DIR, reference.messages),
                  LoadResult::Loaded);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The real files, one of them replaced by bytes.
    void writeFiles(const char* damagedName, const std::string& bytes)
    {
        for (const FileCase& f : kFiles)
            std::ofstream(folder / f.name, std::ios::binary | std::ios::trunc)
                << (std::string(f.name) == damagedName ? bytes : real[f.name]);
    }

    // Cells and lines of a conversion, with the checks that hold for any
    // tables: the line end is kept and no line passes 34 cells.
    static std::vector<Cell> convertChecked(EngineFixture& e, const std::string& utf8)
    {
        const std::string text = sjis(utf8);
        const Translation translation = convert(*e.translator, text, e.conversion);
        const std::vector<Cell> cells = cellsOf(translation.cells);
        for (const Diagnostic& d : translation.diagnostics)
            e.messages.show(d.text, d.caption);
        EXPECT_FALSE(cells.empty());
        if (!cells.empty()) {
            EXPECT_EQ(cells.back(), (Cell{0x98, 'N', kLineEnd})) << utf8;
        }
        const BrailleLines& lines = e.conversion.lines;
        EXPECT_GE(lines.size(), 1);
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_LE(lines.line(i).size(), 34u);
        EXPECT_TRUE(e.conversion.drawn);
        EXPECT_FALSE(e.conversion.views.raised.empty());
        return cells;
    }

    fs::path folder;
    std::map<std::string, std::string> real;
    EngineFixture reference;
};

TEST_F(DataFileFault, DamagedFilesAreRefusedOrKeepTheOtherTables)
{
    unsigned seed = 1;
    for (const FileCase& file : kFiles) {
        for (Damage damage : {Damage::Empty, Damage::Short, Damage::Oversized, Damage::Random}) {
            SCOPED_TRACE(std::string(file.name) + " " + damageName(damage));
            writeFiles(file.name, damaged(real[file.name], damage, seed++));
            EngineFixture e;
            // Without its whole KIGOU1.DIC every kana would come out wrong,
            // without KIGOU2.DIC every symbol, without all kanjcodg.tbl records
            // the kanji.
            const std::string name = file.name;
            const bool cut = damage == Damage::Empty || damage == Damage::Short;
            const LoadResult refused = name == "KIGOU1.DIC" && cut                  ? LoadResult::Kigou1Damaged
                                       : name == "KIGOU2.DIC" && damage == Damage::Empty ? LoadResult::Kigou2Damaged
                                       : name == "kanjcodg.tbl" && cut             ? LoadResult::KanjiTableDamaged
                                                                                   : LoadResult::Loaded;
            if (refused != LoadResult::Loaded) {
                EXPECT_EQ(loadFolder(*e.dictionary, folder.string() + "/", e.messages), refused);
                ASSERT_EQ(e.messages.shown.size(), 1u);
                EXPECT_EQ(e.messages.shown[0], (Message{"辞書ファイルが壊れています", "エラー"}));
                continue;
            }
            ASSERT_EQ(loadFolder(*e.dictionary, folder.string() + "/", e.messages), LoadResult::Loaded);
            EXPECT_TRUE(e.messages.shown.empty());

            const Dictionary& d = *e.dictionary;
            EXPECT_GE(d.kanjiRecordCount, 0);
            EXPECT_LE(d.kanjiRecordCount, Dictionary::kKanjiRecords);
            for (const auto& word : d.list1)
                EXPECT_LE(std::strlen(word), static_cast<std::size_t>(Dictionary::kList1WordLength));
            for (const auto& word : d.list2)
                EXPECT_LE(std::strlen(word), static_cast<std::size_t>(Dictionary::kList2WordLength));

            EXPECT_EQ(convertChecked(e, file.untouched), convertChecked(reference, file.untouched));
            convertChecked(e, kEverything);
            // The state carried over from the damaged conversion leaves the
            // next one intact.
            EXPECT_EQ(convertChecked(e, file.untouched), convertChecked(reference, file.untouched));
        }
    }
}

// What the characters of an emptied table become: a kana or digit without
// its KIGOU1 entry gets the dot byte 0xFF, a kanji without its record no
// dots at all; the text around them is kept.
TEST_F(DataFileFault, EmptiedTablesGiveNoEntryCells)
{
    writeFiles("KIGOU1.DIC", std::string(Dictionary::kKigou1Size, '\0'));
    EngineFixture noKigou1;
    ASSERT_EQ(loadFolder(*noKigou1.dictionary, folder.string() + "/", noKigou1.messages),
              LoadResult::Loaded);
    const std::vector<Cell> kana = convertChecked(noKigou1, "かな");
    EXPECT_EQ(kana, (std::vector<Cell>{{0xFF, 'N', sjis("か")}, {0xFF, 'N', sjis("な")}, {0x98, 'N', kLineEnd}}));

    writeFiles("kanjcodg.tbl", std::string(3 * Dictionary::kLevelKanjiRecords, '\0'));
    EngineFixture noKanji;
    ASSERT_EQ(loadFolder(*noKanji.dictionary, folder.string() + "/", noKanji.messages),
              LoadResult::Loaded);
    EXPECT_EQ(noKanji.dictionary->kanjiRecordCount, Dictionary::kLevelKanjiRecords);
    const std::vector<Cell> withKanji = convertChecked(noKanji, "①漢①");
    const std::vector<Cell> circled = convertChecked(reference, "①");
    // ① cells, the kanji's cells without dots, ① cells again, the line end.
    ASSERT_GE(withKanji.size(), 2 * (circled.size() - 1) + 1);
    const std::vector<Cell> head(withKanji.begin(), withKanji.begin() + static_cast<long>(circled.size() - 1));
    EXPECT_EQ(head, std::vector<Cell>(circled.begin(), circled.end() - 1));
    for (std::size_t i = circled.size() - 1; i + circled.size() < withKanji.size(); ++i)
        EXPECT_EQ(withKanji[i].dot, 0) << i;
    EXPECT_TRUE(noKanji.messages.shown.empty());
}

// A data file name that is no regular file gets the missing-file message
// and stops loading there; a pipe or an endless device never holds the
// start-up.
TEST_F(DataFileFault, WhatIsNoRegularFileCountsAsMissing)
{
    const struct {
        const char* name;
        LoadResult result;
        const char* message;
    } files[] = {
        {"KIGOU1.DIC", LoadResult::Kigou1Missing, "辞書ファイルがありません"},
        {"KIGOU2.DIC", LoadResult::Kigou2Missing, "KIGOU2.DIC open error "},
        {"kanjcodg.tbl", LoadResult::KanjiTableMissing, "kanjcodg.tbl open error "},
    };
    enum class Kind { Folder, Fifo, DevNull, DevZero };
    ::alarm(20); // a hang fails the test program instead of stalling it
    for (const auto& file : files) {
        for (Kind kind : {Kind::Folder, Kind::Fifo, Kind::DevNull, Kind::DevZero}) {
            SCOPED_TRACE(std::string(file.name) + " kind " + std::to_string(static_cast<int>(kind)));
            writeFiles("", "");
            const fs::path path = folder / file.name;
            fs::remove(path);
            switch (kind) {
            case Kind::Folder: fs::create_directory(path); break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::DevNull: fs::create_symlink("/dev/null", path); break;
            case Kind::DevZero: fs::create_symlink("/dev/zero", path); break;
            }
            EngineFixture e;
            EXPECT_EQ(loadFolder(*e.dictionary, folder.string() + "/", e.messages), file.result);
            ASSERT_EQ(e.messages.shown.size(), 1u);
            EXPECT_EQ(e.messages.shown[0], (Message{file.message, "エラー"}));
            fs::remove_all(path);
        }
    }
    ::alarm(0);
}

// A data file that turns into a FIFO while the loader reads the folder (a
// swap between a check of the name and the open) never holds the start:
// each load ends, with the tables or with the file's missing-file result.
// A hang is ended by the test's time-out (tests/faults/CMakeLists.txt).
TEST_F(DataFileFault, AFileSwappedForAFifoWhileLoadingNeverHolds)
{
    const struct {
        const char* name;
        LoadResult missing;
    } files[] = {
        {"KIGOU1.DIC", LoadResult::Kigou1Missing},
        {"KIGOU2.DIC", LoadResult::Kigou2Missing},
        {"kanjcodg.tbl", LoadResult::KanjiTableMissing},
    };
    const fs::path store = folder / "store";
    fs::create_directories(store);
    for (const FileCase& f : kFiles)
        std::ofstream(store / f.name, std::ios::binary) << real[f.name];
    auto dictionary = std::make_unique<Dictionary>();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        writeFiles("", "");
        const fs::path path = folder / file.name;
        const std::string linked = (folder / "linked").string();
        const std::string fifo = (folder / "fifo").string();
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        // Puts the real file and a FIFO in place in turn, each by a rename,
        // so the name always exists and is now one, now the other.
        std::thread swapper([&] {
            while (!stop.load()) {
                if (::link((store / file.name).c_str(), linked.c_str()) == 0)
                    ::rename(linked.c_str(), path.c_str());
                if (::mkfifo(fifo.c_str(), 0600) == 0)
                    ::rename(fifo.c_str(), path.c_str());
                swaps.fetch_add(1);
            }
        });
        int loaded = 0;
        int missing = 0;
        for (int attempt = 0; attempt < 1000 || swaps.load() < 2; ++attempt) {
            const LoadResult result = loadDictionaries(*dictionary, folder.string());
            if (result == LoadResult::Loaded)
                ++loaded;
            else if (result == file.missing)
                ++missing;
            else
                ADD_FAILURE() << "result " << static_cast<int>(result);
        }
        stop = true;
        swapper.join();
        EXPECT_GE(swaps.load(), 2) << "the file was swapped while loading";
        EXPECT_GE(loaded + missing, 1000);
        fs::remove(path);
        fs::remove(linked);
        fs::remove(fifo);
    }
}

// A FIFO in place of a data file from the start is refused and closed
// again: no reader of it stays behind for a writer to meet.
TEST_F(DataFileFault, AFifoIsRefusedAndLeftWithoutAReader)
{
    for (const FileCase& f : kFiles) {
        SCOPED_TRACE(f.name);
        writeFiles("", "");
        const fs::path path = folder / f.name;
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        auto dictionary = std::make_unique<Dictionary>();
        EXPECT_NE(loadDictionaries(*dictionary, folder.string()), LoadResult::Loaded);
        // Had the loader opened the FIFO for reading and still held it, this
        // non-blocking open for writing would find a reader.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        EXPECT_EQ(writer, -1);
        EXPECT_EQ(errno, ENXIO) << "no reader left on the FIFO";
        if (writer >= 0)
            ::close(writer);
        fs::remove(path);
    }
}

} // namespace
} // namespace sorelume::test
