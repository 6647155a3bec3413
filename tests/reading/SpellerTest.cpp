// SPDX-License-Identifier: LGPL-2.1-or-later
// The spelling rules on the real MeCab dictionary (the one a user gets
// from Debian), and on recorded analyses where a rule must be shown
// independent of the dictionary's choices.
#include "reading/Kana.h"
#include "reading/Spelling.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sorelume::reading;

namespace {

std::shared_ptr<const MecabDictionary> dictionary() {
    static DictionaryOpening opening = MecabDictionary::open();
    if (!opening) ADD_FAILURE() << opening.error;
    return opening.dictionary;
}

// Each text spelled as given, with one source offset per spelled
// character and the offsets never going back in the text.
template <std::size_t N>
void expectSpellingsWithOrderedSources(Speller& speller, const std::pair<const char*, const char*> (&cases)[N]) {
    for (const auto& [text, spelled] : cases) {
        Spelling s = speller.spell(text);
        EXPECT_EQ(s.text, spelled) << text;
        ASSERT_EQ(s.sources.size(), characterCount(s.text)) << text;
        for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]) << text;
    }
}

std::string spell(const std::string& text, std::shared_ptr<const UserDictionary> user = nullptr) {
    auto d = dictionary();
    if (!d) return "(no dictionary)";
    Speller speller(d->newAnalyzer(), std::move(user));
    return speller.spell(text).text;
}

// Plays back analyses written in MeCab's own output format
// ("surface<TAB>features" lines), one analysis per text; and the entries
// the dictionary has for a word (the same lines, each with its cost after
// a second tab).
class RecordedAnalyzer final : public Analyzer {
public:
    explicit RecordedAnalyzer(std::map<std::string, std::string> recordings,
                              std::map<std::string, std::string> entries = {})
        : recordings_(std::move(recordings)), entries_(std::move(entries)) {}
    void analyze(std::string_view text, std::vector<Morpheme>& out) override {
        out.clear();
        auto it = recordings_.find(std::string(text));
        if (it == recordings_.end()) {
            // A part of a recorded text (the speller probing a compound's
            // parts) is a word the dictionary does not know.
            for (const auto& [recorded, lines] : recordings_) {
                if (recorded.find(text) != std::string::npos) {
                    Morpheme unknown;
                    unknown.length = text.size();
                    unknown.known = false;
                    out.push_back(unknown);
                    return;
                }
            }
            ADD_FAILURE() << "no recorded analysis for " << text;
            return;
        }
        play(text, it->second, out);
    }
    void lookUp(std::string_view word, std::vector<Morpheme>& out) override {
        out.clear();
        auto it = entries_.find(std::string(word));
        if (it != entries_.end()) play(word, it->second, out);
    }

private:
    static void play(std::string_view text, std::string_view lines, std::vector<Morpheme>& out) {
        std::size_t offset = 0;
        while (!lines.empty()) {
            std::size_t end = lines.find('\n');
            std::string_view line = lines.substr(0, end);
            lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
            std::size_t tab = line.find('\t');
            std::string_view surface = line.substr(0, tab);
            Morpheme m;
            m.offset = text.find(surface, offset);
            m.length = surface.size();
            std::string_view features = line.substr(tab + 1);
            if (std::size_t costTab = features.find('\t'); costTab != std::string_view::npos) {
                m.cost = std::stoi(std::string(features.substr(costTab + 1)));
                features = features.substr(0, costTab);
                m.offset = 0; // an entry of the whole word
            }
            offset = m.offset + m.length;
            std::string_view* fields[] = {&m.partOfSpeech, &m.subclass1, &m.subclass2, &m.subclass3,
                                          &m.conjugationType, &m.conjugationForm, &m.baseForm, &m.reading,
                                          &m.pronunciation};
            for (auto* field : fields) {
                std::size_t comma = features.find(',');
                *field = features.substr(0, comma);
                if (*field == "*") *field = {};
                features.remove_prefix(comma == std::string_view::npos ? features.size() : comma + 1);
            }
            out.push_back(m);
        }
    }

    std::map<std::string, std::string> recordings_;
    std::map<std::string, std::string> entries_;
};

} // namespace

// Braille kana spelling and word spacing of whole sentences (examples of
// our own, read by the real dictionary).
TEST(Speller, SpellsSentencesAsTheManualDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"私は東京へ行きます", "ワタシワ トーキョーエ イキマス"},           // は ワ, へ エ, long o
        {"駅で本を読んでいる", "エキデ ホンヲ ヨンデ イル"},               // を stays, auxiliary verb spaced
        {"大きい氷が通る", "オオキイ コオリガ トオル"},                     // オ kept in native words
        {"先生と言う", "センセイト イウ"},                                 // e-row long vowel with イ, 言う with イ
        {"駅へ行こう", "エキエ イコー"},                                  // will: ー
        {"雨が降っていた。けれど", "アメガ フッテ イタ。ケレド"},           // no space after 。
        {"十八日に会う", "18ニチニ アウ"},                                 // kanji numerals as digits
        {"三日と二十日", "ミッカト ハツカ"},                               // native day readings
        {"二千三百円", "2300エン"},
        {"ＡＢＣ　１２３", "ABC 123"},                                    // full width to ASCII, spaces kept
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Compounds the dictionary keeps whole are split into the words they are
// made of; a voiced second part (連濁) or a word of the commonest kind
// keeps them whole.
TEST(Speller, SplitsCompoundsIntoWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"テレビゲームで遊ぶ", "テレビ ゲームデ アソブ"},   // loanword compound
        {"コントロールする", "コントロール スル"},           // a common loanword is not split into fragments
        {"パラメータを渡す", "パラメータヲ ワタス"},          // nor a word into short pieces
        {"プラグインを入れる", "プラグインヲ イレル"},
        {"エージェントが動く", "エージェントガ ウゴク"},
        {"ゴム手袋をはめる", "ゴム テブクロヲ ハメル"},      // a loanword of two morae is a word of its own
        {"三寒四温の季節", "3カン 4オンノ キセツ"},          // two numbered things
        {"一石二鳥だ", "1セキ 2チョーダ"},
        {"話し言葉", "ハナシ コトバ"},                       // verb stem + noun
        {"渡り鳥", "ワタリドリ"},                            // 連濁: one word
        {"心細い", "ココロボソイ"},
        {"癌治療", "ガン チリョー"},                          // one Chinese kanji before a word of its own
        {"株式会社に勤める", "カブシキガイシャニ ツトメル"},  // but not before a voiced suffix (ガイシャ)
        {"太平洋戦争の歴史", "タイヘイヨー センソーノ レキシ"}, // two whole words before a word and pieces
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Words inside compounds and set phrases: a verb's stem joined to a noun
// is a compound's part, joined when either part is short; ない after the
// noun it makes an adjective with is a word; 兼 and 対 stand between words.
TEST(Speller, SpacesStemsConjunctionsAndAdjectivalNai) {
    const std::pair<const char*, const char*> cases[] = {
        {"浜でごみ拾いをした", "ハマデ ゴミヒロイヲ シタ"},     // noun of two morae + stem: one word
        {"やせ我慢をする", "ヤセガマンヲ スル"},               // stem of two morae + noun
        {"玉転がしで遊ぶ", "タマコロガシデ アソブ"},
        {"山で恋患いになる", "ヤマデ コイワズライニ ナル"},     // a native word, not a Chinese one before it
        {"データを処理し、保存する", "データヲ ショリ シ、ホゾン スル"}, // する stays a verb
        {"申し訳ないと思う", "モーシワケ ナイト オモウ"},
        {"それに違いない", "ソレニ チガイ ナイ"},
        {"仕方なく帰った", "シカタ ナク カエッタ"},             // the same ない inside an adjective kept whole
        {"情けない話だ", "ナサケナイ ハナシダ"},
        {"首相兼外相が来日した", "シュショー ケン ガイショーガ ライニチ シタ"},
        {"日本対韓国の試合", "ニッポン タイ カンコクノ シアイ"},
        {"宝探しをする", "タカラ サガシヲ スル"},             // a word the dictionary keeps whole: both parts long
        {"嫁探しの旅", "ヨメサガシノ タビ"},                   // the first part short
        {"人助けをする", "ヒトダスケヲ スル"},                 // 連濁
        {"時間稼ぎをする", "ジカン カセギヲ スル"},
        {"隣合わせの部屋", "トナリアワセノ ヘヤ"},             // the stem of a compound verb
        {"世間知らずな人", "セケン シラズナ ヒト"},             // a verb denied with ず, used as a noun
        {"親知らずを抜く", "オヤシラズヲ ヌク"},
        {"とんでもない話だ", "トンデモナイ ハナシダ"},         // ない after a stem in kana: one word
        {"部屋がタバコ臭い", "ヘヤガ タバコクサイ"},           // くさい after a noun is its suffix
        {"旧三号館", "キュー 3ゴーカン"},                      // a separable prefix before a number
        {"この本は役に立つ", "コノ ホンワ ヤクニ タツ"},       // a verb kept whole with a particle inside
        {"色が気に入った", "イロガ キニ イッタ"},
        {"今回限りの特売", "コンカイカギリノ トクバイ"},       // 限り after a noun: its suffix
        {"力の限り走る", "チカラノ カギリ ハシル"},
        {"そういうふうに考える", "ソー イウ フーニ カンガエル"}, // ふう: a noun of form
        {"雨のようだ", "アメノヨーダ"},                         // よう: an auxiliary's stem
        {"三メートル弱の高さ", "3メートル ジャクノ タカサ"},     // 強, 弱 after an amount
        {"増強する", "ゾーキョー スル"},
        {"今日午後に会う", "キョー ゴゴニ アウ"},               // two nouns of time
        {"今年度の予算", "コンネンドノ ヨサン"},
        {"だってそうだもの", "ダッテ ソーダモノ"},               // もの ending a sentence
        {"大事なものだ", "ダイジナ モノダ"},
        {"温泉巡りの旅", "オンセン メグリノ タビ"},             // a suffix of kanji and kana of three morae
        {"銀座通りを歩く", "ギンザドオリヲ アルク"},           // voiced: joined
        {"一人当たり十個", "ヒトリアタリ 10コ"},               // 当たり after an amount joins it
        {"パリ経由で帰る", "パリ ケイユデ カエル"},             // a place in katakana before a Chinese word
        {"パリ市", "パリシ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Words the dictionary keeps in one entry that are two words of the
// language: the division after a place name joins the name, the word after
// it is spaced; a determiner (我が) is a word before its noun, and so is
// a form of する after こう or そう, the words of a greeting and two
// adverbs.
TEST(Speller, SpacesWordsInsideDictionaryEntries) {
    const std::pair<const char*, const char*> cases[] = {
        {"長野県知事が話す", "ナガノケン チジガ ハナス"},     // a division and a word of two kanji
        {"福岡市議会の議決", "フクオカシ ギカイノ ギケツ"},
        {"新宿区長が話す", "シンジュク クチョーガ ハナス"},   // the rest one kanji: one word
        {"県知事選挙", "ケンチジ センキョ"},                   // no place before it
        {"我が国の歴史", "ワガ クニノ レキシ"},               // a determiner and a noun of two morae
        {"我が家に帰る", "ワガヤニ カエル"},                   // of one mora: one word
        {"その後の話", "ソノゴノ ハナシ"},                     // この, その … keep theirs
        {"こうして作った", "コー シテ ツクッタ"},               // こう, そう and a form of する
        {"そうした考えもある", "ソー シタ カンガエモ アル"},
        {"どうして来ないの", "ドーシテ コナイノ"},              // an adverb of its own
        {"そして帰った", "ソシテ カエッタ"},
        {"皆様よろしくお願いします", "ミナサマ ヨロシク オネガイ シマス"}, // a greeting kept whole
        {"ごめんください", "ゴメンクダサイ"},                              // its rest one word
        {"ありがとうございます", "アリガトー ゴザイマス"},
        {"春はもうすぐ来る", "ハルワ モー スグ クル"},          // two adverbs kept whole
        {"部屋がさっぱりした", "ヘヤガ サッパリ シタ"},
        {"またまた負けた", "マタマタ マケタ"},                   // a word said twice
        {"主として使う", "シュト シテ ツカウ"},                 // a word and して, the verb
        {"時として起こる", "トキト シテ オコル"},
        {"決して忘れない", "ケッシテ ワスレナイ"},               // an adverb of its own
        {"概して良い", "ガイシテ ヨイ"},
        {"ご都合主義の話", "ゴツゴー シュギノ ハナシ"},         // a prefixed noun and a Chinese word of two kanji
        {"桜吹雪が舞う", "サクラ フブキガ マウ"},               // a native word of one kanji and three morae
        {"柱時計が鳴る", "ハシラドケイガ ナル"},                // 連濁
        {"郵便局へ行く", "ユービンキョクエ イク"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// The parts of an address are words however short (キタク after a city);
// a division heads the one kanji it makes a title with (クギ); 初 and 現
// after a noun stand for words of their own. What only looks alike stays.
TEST(Speller, SpacesAddressPartsAndOneKanjiWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"大阪市北区に住む", "オオサカシ キタクニ スム"},            // a ward of one kanji after its city
        {"京都府京都市北区の寺", "キョートフ キョートシ キタクノ テラ"},
        {"岐阜県関市の刃物", "ギフケン セキシノ ハモノ"},
        {"八幡西区の図書館", "ヤハタ ニシクノ トショカン"},          // a city and its ward kept whole
        {"渋谷区議が話す", "シブヤ クギガ ハナス"},                  // a title of a division and one kanji
        {"静岡県東の町", "シズオカケン ヒガシノ マチ"},              // a native word after it: no title
        {"千葉県側の岸", "チバケンガワノ キシ"},                     // a suffix after it
        {"日本初の試み", "ニッポン ハツノ ココロミ"},                // first (in): a word
        {"業界初となる製品", "ギョーカイ ハツト ナル セイヒン"},
        {"国内初演の舞台", "コクナイ ショエンノ ブタイ"},            // 初 heading a noun
        {"碓氷峠を越える", "ウスイ トーゲヲ コエル"},                // a name kept whole with a long suffix
        {"室戸岬の灯台", "ムロト ミサキノ トーダイ"},                // and with a noun of three morae
        {"利根川の水", "トネガワノ ミズ"},                            // voiced: one word
        {"清水港に着く", "シミズコーニ ツク"},                        // read the Chinese way
        {"後鳥羽院の歌", "ゴトバインノ ウタ"},                        // a title after a name
        {"西園寺卿の屋敷", "サイオンジキョーノ ヤシキ"},
        {"鈴木画の掛け軸", "スズキ ガノ カケジク"},                  // a work of the person: a word
        {"田中殿へ", "タナカ ドノエ"},                                // a form of address: spaced
        {"自民現が勝つ", "ジミン ゲンガ カツ"},                      // the sitting member
        {"表現する", "ヒョーゲン スル"},
        {"最初の日", "サイショノ ヒ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A noun the dictionary keeps whole ending in 初 read ハツ is the noun and
// 初 as a word; one that ends in another reading of it is one word.
TEST(Speller, SpacesFirstOffANounKeptWholeFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"人類初", "人類初\t名詞,一般,*,*,*,*,人類初,ジンルイハツ,ジンルイハツ"},
        {"年度初", "年度初\t名詞,一般,*,*,*,*,年度初,ネンドショ,ネンドショ"},
    });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("人類初");
    EXPECT_EQ(s.text, "ジンルイ ハツ");
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("年度初").text, "ネンドショ");
}

// A name of the sixty-year cycle read the native way is its stem and its
// branch; read the Chinese way, or inside a longer name, one word.
TEST(Speller, SpacesTheStemAndBranchOfACycleName) {
    const std::pair<const char*, const char*> cases[] = {
        {"丙午の年", "ヒノエ ウマノ トシ"},
        {"戊辰戦争", "ボシン センソー"},
        {"甲子園", "コーシエン"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// ものの is the noun of form もの and の, a word, whether MeCab takes it
// for the particle (although) or not.
TEST(Speller, SpacesMononoAsANounOfForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"雨は降ったものの試合は続いた", "アメワ フッタ モノノ シアイワ ツヅイタ"},
        {"選んだものの一覧", "エランダ モノノ イチラン"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A suffix or the voiced form a compound gives its second part, where
// nothing binds it (the start of a text, after a particle), is the free
// word of the same letters; a verb's stem after の with no ending is its
// noun; 数 counting nothing is カズ. Bound where they stand, they stay.
TEST(Speller, ReadsFreeFormsWhereAWordStarts) {
    const std::pair<const char*, const char*> cases[] = {
        {"返り値は整数", "カエリチワ セイスー"},
        {"引き数が多い", "ヒキスーガ オオイ"},
        {"囲いを作る", "カコイヲ ツクル"},
        {"私は時の流れに", "ワタシワ トキノ ナガレニ"},
        {"月の入り", "ツキノ イリ"},
        {"数間違いないね", "カズ マチガイ ナイネ"},   // 間違いない: an adjective of its own
        {"部屋に入り、座った", "ヘヤニ ハイリ、スワッタ"}, // the verb
        {"段組みを変える", "ダングミヲ カエル"},       // ダン is no voiced タン
        {"土砂降りの雨", "ドシャブリノ アメ"},
        {"人殺しの罪", "ヒトゴロシノ ツミ"},
        {"数人が来た", "スーニンガ キタ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A word of kanji said twice over is read alike both times, whatever
// MeCab makes of the second from what follows it.
TEST(Speller, ReadsAWordSaidTwiceAlike) {
    const std::pair<const char*, const char*> cases[] = {
        {"捲れ捲れ、急げ", "マクレ マクレ、イソゲ"},
        {"袖を捲れ捲れと言う", "ソデヲ マクレ マクレト イウ"},
        {"生き生きと話す", "イキイキト ハナス"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A loanword said again after バイ is three words, whether the dictionary
// keeps the run whole or cuts it elsewhere (サイドバイ + サイド).
TEST(Speller, SpacesAWordSaidAgainAfterBy) {
    const std::pair<const char*, const char*> cases[] = {
        {"ワンバイワンで教える", "ワン バイ ワンデ オシエル"},
        {"サイドバイサイドで比べる", "サイド バイ サイドデ クラベル"},
        {"ステップバイステップで学ぶ", "ステップ バイ ステップデ マナブ"},
        {"バイバイと手を振る", "バイバイト テヲ フル"}, // no word around it
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// お, 御 and ご make one unit with the noun after them: a compound's
// first part counts them (オクニ ナマリ); other prefixes do not.
TEST(Speller, CountsAPrefixOfRespectWithACompoundsFirstPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"お国訛りで話す", "オクニ ナマリデ ハナス"},
        {"お年寄りを敬う", "オトシヨリヲ ウヤマウ"},   // the second part of two morae
        {"お手洗いはどこ", "オテアライワ ドコ"},       // the first of one
        {"高可用性の構成", "コーカヨーセイノ コーセイ"}, // another prefix
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A compound's last part that the dictionary reads otherwise alone is read
// as the whole ends, by another of its entries (市場 イチバ, not シジョウ);
// an entry starting voiced is not taken (連濁 keeps the whole).
TEST(Speller, ReadsACompoundsLastPartAsTheWholeEndsFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(
        std::map<std::string, std::string>{
            {"青物市場", "青物市場\t名詞,一般,*,*,*,*,青物市場,アオモノイチバ,アオモノイチバ"},
            {"青物", "青物\t名詞,一般,*,*,*,*,青物,アオモノ,アオモノ"},
            {"市場", "市場\t名詞,一般,*,*,*,*,市場,シジョウ,シジョー"},
            {"木造小屋", "木造小屋\t名詞,一般,*,*,*,*,木造小屋,モクゾウゴヤ,モクゾーゴヤ"},
            {"木造", "木造\t名詞,一般,*,*,*,*,木造,モクゾウ,モクゾー"},
            {"小屋", "小屋\t名詞,一般,*,*,*,*,小屋,コヤ,コヤ"},
            {"岩穴潜り", "岩穴潜り\t名詞,一般,*,*,*,*,岩穴潜り,イワアナクグリ,イワアナクグリ"},
            {"岩穴", "岩穴\t名詞,一般,*,*,*,*,岩穴,イワアナ,イワアナ"},
            {"潜り", "潜り\t名詞,一般,*,*,*,*,潜り,モグリ,モグリ"},
        },
        std::map<std::string, std::string>{
            {"市場", "市場\t名詞,一般,*,*,*,*,市場,シジョウ,シジョー\t3000\n"
                     "市場\t名詞,一般,*,*,*,*,市場,イチバ,イチバ\t4000"},
            {"小屋", "小屋\t名詞,一般,*,*,*,*,小屋,コヤ,コヤ\t3000\n"
                     "小屋\t名詞,一般,*,*,*,*,小屋,ゴヤ,ゴヤ\t9000"},
            {"潜り", "潜り\t名詞,一般,*,*,*,*,潜り,モグリ,モグリ\t5000\n"
                     "潜り\t動詞,自立,*,*,五段・ラ行,連用形,潜る,クグリ,クグリ\t6000"},
        });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("青物市場");
    EXPECT_EQ(s.text, "アオモノ イチバ");
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("木造小屋").text, "モクゾーゴヤ");
    EXPECT_EQ(speller.spell("岩穴潜り").text, "イワアナ クグリ"); // a verb's stem, in a word of kanji and kana
}

// A word of two kana said twice is one word when the dictionary has it,
// whatever pieces MeCab found in it (い + よい + よ).
TEST(Speller, KeepsAWordOfKanaSaidTwiceWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"いよいよ。", "イヨイヨ。"},
        {"少なからずほどほどの量", "スクナカラズ ホドホドノ リョー"},
        {"いよいよ春だ", "イヨイヨ ハルダ"},         // cut right already
        {"そろそろ帰ろう", "ソロソロ カエロー"},
        {"かわいいいい", "カワイイ イイ"},           // no word いいいい: MeCab's cut stays
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// か after a question word is its particle, not the start of a verb in
// kana (誰 + かい + ます); other words keep MeCab's reading.
TEST(Speller, ReadsKaAfterAQuestionWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"誰かいますか", "ダレカ イマスカ"},
        {"どこかいますか", "ドコカ イマスカ"},
        {"誰かきた", "ダレカ キタ"},                 // read right already
        {"これかいますか", "コレ カイマスカ"},       // not a question word: 買います may be meant
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A filler glued to a noun in kana is the start of a longer noun (え + き
// is えき); a filler standing apart stays one.
TEST(Speller, JoinsAFillerGluedToANoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"えきでまつ", "エキデ マツ"},
        {"えきまで歩く", "エキマデ アルク"},
        {"えっと、それは", "エット、ソレワ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Two pronouns of こ, そ, あ, ど side by side are one word; apart, each
// stays a word.
TEST(Speller, JoinsTwoDemonstrativesSideBySide) {
    const std::pair<const char*, const char*> cases[] = {
        {"そこここに咲く", "ソコココニ サク"},
        {"どこそこで会う", "ドコソコデ アウ"},
        {"そこ、ここ", "ソコ、ココ"},
        {"これは誰", "コレワ ダレ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A verb in its plain form that the dictionary keeps whole with the noun
// it qualifies is a word of its own, however short the noun; a word read
// otherwise than its parts (寄る辺) stays whole.
TEST(Speller, SpacesAPlainVerbKeptWholeWithItsNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"やる気を出す", "ヤル キヲ ダス"},
        {"寄る辺のない身", "ヨルベノ ナイ ミ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A verb's stem taken as a noun after a noun of one kanji and を, with の
// after it, is a phrase used as one noun; the verb itself and a count
// after を stay words.
TEST(Speller, JoinsAPhraseWithAParticleUsedAsANoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"気を付けの姿勢で立つ", "キヲツケノ シセイデ タツ"},
        {"気を付けて帰る", "キヲ ツケテ カエル"},
        {"箱を一つの袋に入れる", "ハコヲ ヒトツノ フクロニ イレル"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A compound of loanwords is divided between its words, two-mora words
// included where they stand beside a long word; a single loanword is never
// cut into the pieces the dictionary happens to know.
TEST(Speller, DividesLoanwordCompoundsBetweenWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"シェルスクリプトを書く", "シェル スクリプトヲ カク"},          // two morae beside five
        {"コアメンバーが集まる", "コア メンバーガ アツマル"},
        {"トータルケアを受ける", "トータル ケアヲ ウケル"},              // a word the dictionary keeps whole
        {"データベースフォーマットを選ぶ", "データ ベース フォーマットヲ エラブ"}, // three words
        {"ケアマネージャーに聞く", "ケア マネージャーニ キク"},          // not マネー ジャー
        {"フォーマットする", "フォーマット スル"},                        // not フォー マット: a rare piece
        {"アスタリスクを付ける", "アスタリスクヲ ツケル"},
        {"セミコロンで区切る", "セミコロンデ クギル"},                    // two morae starting a word
        {"エンコーディングを指定する", "エンコーディングヲ シテイ スル"},
        {"ドライバーを回す", "ドライバーヲ マワス"},                      // two morae beside a rare word
        {"グッドバイと言って別れた", "グッドバイト イッテ ワカレタ"},      // MeCab's pieces: an adverb and a name
        {"トークンを渡す", "トークンヲ ワタス"},                          // a name and a suffix
        {"ファイルをアタッチする", "ファイルヲ アタッチ スル"},            // a lone kana starting the word
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A speller remembers what it found of loanword parts from text to text: a
// compound spelled again, or one sharing parts with those before it, is
// spelled as a fresh speller spells it.
TEST(Speller, SpellsLoanwordCompoundsAlikeFromTextToText) {
    auto d = dictionary();
    if (!d) return;
    Speller speller(d->newAnalyzer());
    const char* texts[] = {"データベースフォーマットを選ぶ", "フォーマットデータベース", "ケアマネージャーとコアメンバー",
                           "マネージャーデータ", "シェルスクリプトとスクリプトシェル"};
    for (int round = 0; round < 2; ++round)
        for (const char* text : texts) EXPECT_EQ(speller.spell(text).text, spell(text)) << text << ", round " << round;
}

// Words around names, numbers and prefixes.
TEST(Speller, SpellsNamesCountersAndPrefixes) {
    const std::pair<const char*, const char*> cases[] = {
        {"佐藤さんと話す", "サトー サント ハナス"},      // さん after a name: spaced
        {"お母さんが呼ぶ", "オカアサンガ ヨブ"},        // after a common word: joined
        {"二本の鉛筆", "2ホンノ エンピツ"},             // counters keep their sound after 2
        {"三杯のご飯", "3バイノ ゴハン"},               // and change it after 3, 1, 6, 8
        {"六分待つ", "6プン マツ"},
        {"一泊二日", "1パク フツカ"},
        {"複々線", "フクフクセン"},                      // 々 repeats the kanji's reading
        {"相並ぶ", "アイナラブ"},                        // 相 before a verb
        {"この際言っておく", "コノサイ イッテ オク"},
        {"おはようございます", "オハヨー ゴザイマス"},
        {"四十肩", "40カタ"},                            // a numeral with a place in a word
        {"元大臣", "モト ダイジン"},                     // a separable prefix
        {"数ページ", "スーページ"},                       // the prefix 数 is said スー
        {"名前はИванです", "ナマエワ Иван デス"},        // a Cyrillic word is a foreign word
        {"記号\\だけ", "キゴー ⠠⠦\\⠠⠴ ダケ"},          // a lone backslash is a computer sign
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A name of old said with a の between family and given name that the
// writing leaves out has the の end the family name, as where it is
// written; a の that one of the name's kanji spells is no such break.
TEST(Speller, SpacesAfterAnUnwrittenNoInAPersonsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"平清盛の時代", "タイラノ キヨモリノ ジダイ"},
        {"紀貫之が書いた", "キノ ツラユキガ カイタ"}, // 之 is the given name's, not the の
        {"源頼朝と会う", "ミナモトノ ヨリトモト アウ"}, // spaced already by the names' table
        {"蘇我馬子", "ソガノウマコ"}, // 馬子 is no word read ウマコ: kept whole (and its parts' readings tried)
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A numeral that counts or orders is written in digits; one fused into a
// word that no longer means a quantity keeps its kana.
TEST(Speller, WritesNumeralsInWordsAsTheyMean) {
    const std::pair<const char*, const char*> cases[] = {
        {"荷物の一部を送る", "ニモツノ イチブヲ オクル"},   // an adverb of the dictionary: no quantity
        {"二月に雪が降る", "2ガツニ ユキガ フル"},         // a month still counts
        {"一年中暑い", "1ネンジュー アツイ"},              // and so does a span of time
        {"第三者に渡す", "ダイ3シャニ ワタス"},            // an ordinal inside a word
        {"第一線で働く", "ダイ1センデ ハタラク"},
        {"第一回の会議", "ダイ1カイノ カイギ"},
        {"第一、時間がない", "ダイイチ、ジカンガ ナイ"},   // "above all": no place in an order
        {"健康が第一だ", "ケンコーガ ダイイチダ"},
        {"七五調の歌", "7⠼5チョーノ ウタ"},               // digits counted one by one inside a word
        {"一瞬間の出来事", "イッシュンカンノ デキゴト"},   // 一 before a noun of time: a whole, no count
        {"一時間待つ", "1ジカン マツ"},                    // but a unit of time counts
        {"十の位の数字", "ジューノ クライノ スージ"},       // a place named by its numeral
        {"一一数え上げる", "イチイチ カゾエアゲル"},       // one by one
        {"万一に備える", "マンイチニ ソナエル"},           // should it happen
        {"四方八方に散る", "シホー ハッポーニ チル"},       // a pair of words that no longer count
        {"九九を覚える", "ククヲ オボエル"},               // a word of numerals only: no number
        {"人で一杯だ", "ヒトデ イッパイダ"},               // full: no cup counted
        {"一杯の水", "1パイノ ミズ"},
        {"一覧を表示する", "イチランヲ ヒョージ スル"},   // an action done at once: nothing counted
        {"本を一読する", "ホンヲ イチドク スル"},
        {"公園を一周する", "コーエンヲ 1シュー スル"},     // but a lap is counted
        {"赤一色に染まる", "アカ 1ショクニ ソマル"},       // a noun, then a word led by 一
        {"紅一点の存在", "コー 1テンノ ソンザイ"},         // each read as in the whole (not ベニ)
        {"同一性を保つ", "ドーイツセイヲ タモツ"},         // but 同一 is a word: no split
        {"一意な名前を付ける", "イチイナ ナマエヲ ツケル"}, // a quality, no quantity
        {"一行ずつ読む", "1ギョーズツ ヨム"},             // counted: the kanji is the counter it is too
        {"三行目を消す", "3ギョーメヲ ケス"},
        {"使節団の一行が着いた", "シセツダンノ イッコーガ ツイタ"}, // a party: the word
        {"説明を一通り聞く", "セツメイヲ ヒトトオリ キク"},   // 一 read ヒト with a native word: no number
        {"荷物を一まとめにする", "ニモツヲ ヒトマトメニ スル"},
        {"パンを一かけら残す", "パンヲ ヒトカケラ ノコス"},   // 一 and a noun in hiragana
        {"二つめの駅で降りる", "フタツメノ エキデ オリル"},   // a native count MeCab took apart
        {"一度だけ読む", "1ドダケ ヨム"},                   // a counter of kanji alone counts
        {"話の一部分を聞く", "ハナシノ イチブブンヲ キク"}, // led by a word that no longer counts
        {"一方的に決める", "イッポーテキニ キメル"},
        {"何文字か打つ", "ナンモジカ ウツ"},               // 何 joins the noun it counts
        {"何時でも来てよい", "イツデモ キテ ヨイ"},         // no hour asked
        {"何時に会うか", "ナンジニ アウカ"},
        {"一日に三回飲む", "1ニチニ 3カイ ノム"},           // a span of one day, a rate
        {"一日あたりの量", "1ニチアタリノ リョー"},
        {"一日までに払う", "ツイタチマデニ ハラウ"},       // the first of a month
        {"今日の一日は長い", "キョーノ 1ニチワ ナガイ"},   // one day of what is named before の
        {"来月の一日に会う", "ライゲツノ ツイタチニ アウ"}, // but the first of a month named there
        {"数十人が集まる", "スージューニンガ アツマル"},   // a place after 数 as it is said
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Digits and what they count: a katakana counter joins them and the noun
// after it is a word again; kanji digits in falling order are one number,
// in rising order a rough one.
TEST(Speller, JoinsCountersToDigitsAndReadsKanjiDigitsInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"5レベルまで上がる", "5レベルマデ アガル"},         // a katakana word counted by the digit
        {"1ターン休む", "1ターン ヤスム"},                  // and the word after it spaced
        {"2ゴール決めた", "2ゴール キメタ"},
        {"3人家族", "3ニン カゾク"},                        // as after a counter of kanji
        {"2つ目の信号で止まる", "フタツメノ シンゴーデ トマル"}, // 目 after a native count: its ordinal
        {"番号は八一だ", "バンゴーワ 81ダ"},               // falling: a number written digit by digit
        {"九五番の札", "95バンノ サツ"},
        {"二三人で行く", "2⠼3ニンデ イク"},                // rising: two or three
        {"三三九度を交わす", "3⠼3⠼9ドヲ カワス"},          // a longer run: each digit
        {"九八七六五四三二一〇九八七六五四三二一〇九八七六五四三二一〇", // longer than any number: every digit kept
         "987654321098765432109876543210"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// 分 between two numbers joined by の is a fraction's ブン; digits before
// 千, 百 or 十 count them.
TEST(Speller, ReadsFractionsAndDigitsBeforeKanjiPlaces) {
    const std::pair<const char*, const char*> cases[] = {
        {"ケーキの3分の1を食べる", "ケーキノ 3ブンノ 1ヲ タベル"},
        {"三分の二が残る", "3ブンノ 2ガ ノコル"},
        {"20分待つ", "20プン マツ"},                 // minutes stay minutes
        {"1万2千円の本", "1マン2000エンノ ホン"},
        {"3千人が来た", "3000ニンガ キタ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// An adverb the dictionary keeps whole of an adverb in kana and a word of
// kanji is the two words it is made of.
TEST(Speller, SplitsAnAdverbInKanaOffTheWordOfKanjiAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"たった今着いた", "タッタ イマ ツイタ"},
        {"もう少し待つ", "モー スコシ マツ"},
        {"まだまだ続く", "マダマダ ツヅク"},     // kana only: as before
        {"少しずつ進む", "スコシズツ ススム"},   // led by kanji: as before
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Each kanji of 善知鳥 reads one mora, so its ウ is a kanji's reading and
// written ウ; ください after お and a verb's stem joins it, as after no
// other word.
TEST(Speller, WritesOneMoraKanjiReadingsAndRequestsWithO) {
    const std::pair<const char*, const char*> cases[] = {
        {"善知鳥が飛ぶ", "ウトウガ トブ"},
        {"今日は晴れ", "キョーワ ハレ"},                    // two kanji read as one word: long vowel
        {"模様を描く", "モヨーヲ エガク"},                  // ウ of a kanji's own long reading
        {"お掛けください", "オカケクダサイ"},
        {"どうぞお読みください", "ドーゾ オヨミクダサイ"},
        {"ここに座ってください", "ココニ スワッテ クダサイ"}, // after て: a word of its own
        {"ご覧ください", "ゴラン クダサイ"},                 // after a noun too
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// A verb after another's stem is one compound verb with it; できる and
// ある after a stem used as a noun, and a verb said twice, stay apart.
TEST(Speller, JoinsCompoundVerbs) {
    const std::pair<const char*, const char*> cases[] = {
        {"日記を書き始める", "ニッキヲ カキハジメル"},
        {"雨が降り続ける", "アメガ フリツヅケル"},
        {"菓子を食べ過ぎた", "カシヲ タベスギタ"},
        {"誤りが起こり得る", "アヤマリガ オコリエル"},
        {"練習し直す", "レンシュー シナオス"},       // after する's stem too
        {"書き込みできない", "カキコミ デキナイ"},
        {"差し支えありません", "サシツカエ アリマセン"},
        {"読んでみる", "ヨンデ ミル"},                 // after て: a word of its own
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// いる, おく, しまう and いく said short after て are one word with the
// verb, and so is ない after them; said in full they are spaced.
TEST(Speller, JoinsAuxiliaryVerbsSaidShort) {
    const std::pair<const char*, const char*> cases[] = {
        {"まだ寝てる", "マダ ネテル"},
        {"手紙を読んでた", "テガミヲ ヨンデタ"},
        {"設定されてない", "セッテイ サレテナイ"},
        {"先に見とく", "サキニ ミトク"},
        {"全部食べちゃう", "ゼンブ タベチャウ"},
        {"傘を持ってく", "カサヲ モッテク"},
        {"まだ寝ている", "マダ ネテ イル"},            // said in full: a word of its own
        {"先に見ておく", "サキニ ミテ オク"},
        {"外にでる", "ソトニ デル"},                   // a verb of its own
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// One kanji that the dictionary reads the native way after a Chinese word
// of the same compound takes its Chinese reading, when the dictionary has
// one for it as a noun.
TEST(Speller, ReadsTheLastKanjiOfAChineseCompoundTheChineseWay) {
    const std::pair<const char*, const char*> cases[] = {
        {"炭酸塩を溶かす", "タンサンエンヲ トカス"},       // 塩: シオ -> エン
        {"鉱物泉に入る", "コーブッセンニ ハイル"},         // 泉: イズミ -> セン, ツ said short before it
        {"最終行を消す", "サイシューギョーヲ ケス"},       // 行: クダリ -> ギョー
        {"構造体を返す", "コーゾータイヲ カエス"},         // 体: カラダ -> タイ
        {"優勝男", "ユーショー オトコ"},                   // no Chinese reading of 男 as a noun
        {"通常上書き", "ツージョー ウワガキ"},             // a native word of its own
        {"御手紙を書く", "オテガミヲ カク"},               // a prefix agrees with a native word
        {"御話を聞く", "オハナシヲ キク"},
        {"大仕事だ", "オオシゴトダ"},
        {"御家族の皆様", "ゴカゾクノ ミナサマ"},           // and with a Chinese one
        {"御二人で行く", "オフタリデ イク"},               // 御 before a count of people
        {"お二方にお願いする", "オ2カタニ オネガイ スル"},   // 方 counting people after お
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

TEST(Speller, ReadsNakaAfterANativeNounAsThroughout) {
    const std::pair<const char*, const char*> cases[] = {
        {"体中が痛む", "カラダジューガ イタム"},           // throughout the body
        {"顔中に泥が付いた", "カオジューニ ドロガ ツイタ"},
        {"日本中が沸いた", "ニッポンジューガ ワイタ"},     // throughout a place
        {"東京中の店", "トーキョージューノ ミセ"},
        {"日本中学校", "ニッポン チューガッコー"},        // a school: 中 heads the noun after it
        {"町立二中に通う", "チョーリツ 2チューニ カヨウ"}, // after a number: チュー, never ナカ
        {"第三中の校庭", "ダイ3チューノ コーテイ"},
        {"会議中に眠る", "カイギチューニ ネムル"},         // during: after a Chinese word
        {"話中の電話", "ハナシチューノ デンワ"},           // during: after a verb's stem
        {"左中括弧を打つ", "ヒダリチュー カッコヲ ウツ"},  // heading the noun after it
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

TEST(Speller, WritesARegnalNumberAfterAForeignNameAsANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"ジョージ一世の治世", "ジョージ 1セイノ チセイ"},  // not the given name カズヨ
        {"ナポレオン三世が退位した", "ナポレオン 3セイガ タイイ シタ"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// The same from recorded analyses: only a noun's or a suffix's Chinese
// reading is taken, the commonest of them; names and counters are not.
TEST(Speller, ReadsTheLastKanjiTheChineseWayFromEntries) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(
        std::map<std::string, std::string>{
            {"亜硫酸塩", "亜硫酸\t名詞,一般,*,*,*,*,亜硫酸,アリュウサン,アリューサン\n"
                         "塩\t名詞,一般,*,*,*,*,塩,シオ,シオ"},
            {"決勝男", "決勝\t名詞,一般,*,*,*,*,決勝,ケッショウ,ケッショー\n"
                       "男\t名詞,一般,*,*,*,*,男,オトコ,オトコ"},
            {"花嫁塩", "花嫁\t名詞,一般,*,*,*,*,花嫁,ハナヨメ,ハナヨメ\n"
                       "塩\t名詞,一般,*,*,*,*,塩,シオ,シオ"},
        },
        std::map<std::string, std::string>{
            {"塩", "塩\t名詞,一般,*,*,*,*,塩,シオ,シオ\t4396\n"
                   "塩\t名詞,一般,*,*,*,*,塩,ジオ,ジオ\t8153\n"
                   "塩\t名詞,一般,*,*,*,*,塩,エン,エン\t7585\n"
                   "塩\t名詞,接尾,一般,*,*,*,塩,ゼン,ゼン\t9000"},
            {"男", "男\t名詞,一般,*,*,*,*,男,オトコ,オトコ\t5860\n"
                   "男\t名詞,固有名詞,人名,名,*,*,男,ダン,ダン\t10985\n"
                   "男\t名詞,接尾,助数詞,*,*,*,男,ナン,ナン\t11946"},
        });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("亜硫酸塩");
    EXPECT_EQ(s.text, "アリューサンエン");
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("決勝男").text, "ケッショー オトコ");
    EXPECT_EQ(speller.spell("花嫁塩").text, "ハナヨメシオ"); // after a native word, native
}

// Old and spoken forms written as they are said.
TEST(Speller, WritesSoundsAsSaid) {
    const std::pair<const char*, const char*> cases[] = {
        {"言うたとおり", "ユータ トオリ"},                // ウ音便 of a verb: イウ -> ユー
        {"酒を買うた", "サケヲ コータ"},                  // カウ -> コー
        {"寒うございます", "サムー ゴザイマス"},          // of an adjective
        {"よろしゅう", "ヨロシュー"},
        {"見事な花だこと", "ミゴトナ ハナダコト"},        // こと ending a sentence
        {"三条通り", "3ジョードオリ"},                    // a street number
        {"旧市街地", "キュー シガイチ"},                  // a compound's part read in pieces
        {"ヴォーカル", "ヴォーカル"},                     // a special sound Braille writes
        {"スェード", "スエード"},                         // and one it does not
        {"おみやぁも来い", "オミャアモ コイ"},            // a glide and its small vowel: a contracted sound
        {"ぎゃあーと叫んだ", "ギャアート サケンダ"},      // a cry drawn out with its own vowel is one word
        {"仝", "ドージョー"},                             // a mark read by its name
        {"何のために", "ナンノ タメニ"},                  // 何 before の is said ナン
        {"ゆらりゆらり", "ユラリ ユラリ"},                // a word of three morae said twice: two words
        {"ぶうぶう", "ブーブー"},                         // of two: one word
        {"見ていらっしゃる", "ミテ イラッシャル"},        // one word, however the dictionary cuts it
        {"三人して運ぶ", "3ニンシテ ハコブ"},             // して of means after a count of people
        {"勝てっこない", "カテッコ ナイ"},                 // っこ ends the word, ない is spaced
        {"眠くなくなる", "ネムク ナク ナル"},              // ない + なる after a ～く form
        {"今日は寒くない", "キョーワ サムク ナイ"},        // ない after an adjective's ～く is spaced
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Kana of the historical spelling among modern text are written in the
// modern one; what is modern already (a repeated sound, a compound's
// voicing, a name) stays as printed. Iteration marks repeat the kanji.
TEST(Speller, WritesHistoricalKanaAndIterationMarksAsModernText) {
    const std::pair<const char*, const char*> cases[] = {
        {"人を思ふ心", "ヒトヲ オモウ ココロ"},             // ふ said ウ
        {"あはれな話", "アワレナ ハナシ"},                   // は said ワ inside a word
        {"みづの流れ", "ミズノ ナガレ"},                     // the dictionary reads づ ズ
        {"一人づつ入る", "ヒトリズツ ハイル"},               // づつ is the particle ずつ
        {"一枚づつ配る", "1マイズツ クバル"},
        {"みかづきがつづく", "ミカヅキガ ツヅク"},           // voicing and a repeated sound keep ヅ
        {"読みづらい字", "ヨミヅライ ジ"},
        {"さをりさんが来た", "サヲリ サンガ キタ"},          // a name keeps its spelling
        {"けふは晴れ", "キョーワ ハレ"},                     // a kana word read as the dictionary reads it
        {"このやうにする", "コノヨーニ スル"},               // ヤウ said ヨー
        {"道を問ふ", "ミチヲ トウ"},                         // a verb MeCab knows only as 問う
        {"ゐなかへ帰る", "イナカエ カエル"},                 // a word MeCab knows only as いなか
        {"水があふれる", "ミズガ アフレル"},                 // modern words with ふ and う stay
        {"本をかう", "ホンヲ カウ"},
        {"ううん、違うよ", "ウウン、チガウヨ"},              // ウウ is two syllables
        {"うるう秒を足す", "ウルウビョーヲ タス"},           // and so is ルウ
        {"呉々も気をつけて", "クレグレモ キヲ ツケテ"},      // 々: the word with the kanji twice
        {"屡〻訪れる", "シバシバ オトズレル"},               // 〻 after a kanji is 々
        {"紙や布等々", "カミヤヌノトートー"},
        {"小々支流", "ショーショーシリュー"},                // a prefix repeated stays a prefix
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Signs inside Latin words that only English Braille writes put the word
// between foreign quotation indicators; a path from a drive keeps its
// folder names with spaces; a long vowel printed as a vowel kana is read
// as the word it is.
TEST(Speller, QuotesEnglishSignsAndKeepsLatinWordsWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"これはIt'sです", "コレワ ⠦It's⠴ デス"},                                    // an apostrophe between letters
        {"90's の音楽", "⠦90's⠴ ノ オンガク"},                                      // and after digits
        {"D:\\Program Files\\Tool を開く", "⠠⠦D:\\Program Files\\Tool⠠⠴ ヲ ヒラク"}, // one path across the space
        {"コンピュウタアを使う", "コンピューターヲ ツカウ"},                        // ウ and ア for ー
        {"A4判の紙", "A4ハンノ カミ"},                                               // a paper size's 判
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// Print writes the same sound many ways; the spelling writes it once.
TEST(Speller, NormalisesPrintForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"ﾃﾞｰﾀﾉ", "データノ"},      // half-width kana with a voiced mark
        {"すゝき", "ススキ"},          // kana iteration mark
        {"いすゞ", "イスズ"},          // voiced iteration mark
        {"ヲ゛", "ヴォ"},              // a voiced mark typed after the kana
        {"クヮ", "クァ"},
        {"café", "cafe"},              // accents are not written
        {"Ⅻ", "XII"},                  // Roman numerals as letters
        {"'99", "'99"},                // the year's apostrophe stays with its digits
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(spell(text), expected) << text;
}

// The rules on analyses that do not depend on a dictionary's version.
TEST(Speller, LongVowelsParticlesAndSpacingFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"東京へは行こう",
         "東京\t名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n"
         "へ\t助詞,格助詞,一般,*,*,*,へ,ヘ,エ\n"
         "は\t助詞,係助詞,*,*,*,*,は,ハ,ワ\n"
         "行こ\t動詞,自立,*,*,五段・カ行促音便,未然ウ接続,行く,イコ,イコ\n"
         "う\t助動詞,*,*,*,不変化型,基本形,う,ウ,ウ"},
        {"お姉さんを呼ぶ",
         "お姉さん\t名詞,一般,*,*,*,*,お姉さん,オネエサン,オネーサン\n"
         "を\t助詞,格助詞,一般,*,*,*,を,ヲ,オ\n"
         "呼ぶ\t動詞,自立,*,*,五段・バ行,基本形,呼ぶ,ヨブ,ヨブ"},
        {"花嫁姿と蝉時雨",
         "花嫁\t名詞,一般,*,*,*,*,花嫁,ハナヨメ,ハナヨメ\n"
         "姿\t名詞,一般,*,*,*,*,姿,スガタ,スガタ\n"
         "と\t助詞,並立助詞,*,*,*,*,と,ト,ト\n"
         "蝉\t名詞,一般,*,*,*,*,蝉,セミ,セミ\n"
         "時雨\t名詞,一般,*,*,*,*,時雨,シグレ,シグレ"},
    });
    Speller speller(std::move(analyzer));
    EXPECT_EQ(speller.spell("東京へは行こう").text, "トーキョーエワ イコー");
    EXPECT_EQ(speller.spell("お姉さんを呼ぶ").text, "オネエサンヲ ヨブ"); // e-row: エ kept
    EXPECT_EQ(speller.spell("花嫁姿と蝉時雨").text, "ハナヨメ スガタト セミシグレ"); // 3+3 split, 2+3 joined
}

// A noun the dictionary keeps whole, of a Chinese word and a loanword,
// splits where the script changes; a short loanword part keeps it whole.
// A saying the dictionary keeps whole as a noun, of a noun and a verb in
// its plain form, is two words; a light verb does not split it.
TEST(Speller, SplitsASayingOfNounAndVerbFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"大勢決す", "大勢決す\t名詞,一般,*,*,*,*,大勢決す,タイセイケッス,タイセイケッス"},
        {"決す", "決す\t動詞,自立,*,*,サ変・−スル,文語基本形,決する,ケッス,ケッス"},
        {"大勢", "大勢\t名詞,一般,*,*,*,*,大勢,タイセイ,タイセイ"},
        {"大勢出来る", "大勢出来る\t名詞,一般,*,*,*,*,大勢出来る,タイセイデキル,タイセイデキル"},
        {"出来る", "出来る\t動詞,自立,*,*,一段,基本形,出来る,デキル,デキル"},
    });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("大勢決す");
    EXPECT_EQ(s.text, "タイセイ ケッス");
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("大勢出来る").text, "タイセイデキル");
}

// One kanji that is a noun of its own starts a compound kept whole of a
// word of three kanji; a prefix does not.
TEST(Speller, SplitsOneKanjiNounOffACompoundFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"骨多孔症", "骨多孔症\t名詞,一般,*,*,*,*,骨多孔症,コツタコウショウ,コツタコーショー"},
        {"骨", "骨\t名詞,一般,*,*,*,*,骨,ホネ,ホネ"},
        {"多孔症", "多孔\t名詞,一般,*,*,*,*,多孔,タコウ,タコー\n症\t名詞,接尾,一般,*,*,*,症,ショウ,ショー"},
        {"超多孔症", "超多孔症\t名詞,一般,*,*,*,*,超多孔症,チョウタコウショウ,チョータコーショー"},
        {"超", "超\t接頭詞,名詞接続,*,*,*,*,超,チョウ,チョー"},
    });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("骨多孔症");
    EXPECT_EQ(s.text, "コツ タコーショー"); // the first kanji read as the whole reads it
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("超多孔症").text, "チョータコーショー");
}

TEST(Speller, SplitsMixedScriptNounsFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"硫酸アンモニウム", "硫酸アンモニウム\t名詞,一般,*,*,*,*,硫酸アンモニウム,リュウサンアンモニウム,リューサンアンモニウム"},
        {"ネオン街", "ネオン街\t名詞,一般,*,*,*,*,ネオン街,ネオンガイ,ネオンガイ"},
    });
    Speller speller(std::move(analyzer));
    Spelling s = speller.spell("硫酸アンモニウム");
    EXPECT_EQ(s.text, "リューサン アンモニウム");
    for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]);
    EXPECT_EQ(speller.spell("ネオン街").text, "ネオンガイ"); // one kanji after the loanword
}

// Katakana nouns on MeCab's path: a two-mora word is set apart beside a
// word of four morae, not of three; a run with a piece that is no noun is
// one word the dictionary does not know.
TEST(Speller, SpacesLoanwordPiecesFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"ミニキッチンとミニバス", "ミニ\t名詞,一般,*,*,*,*,ミニ,ミニ,ミニ\n"
                                   "キッチン\t名詞,一般,*,*,*,*,キッチン,キッチン,キッチン\n"
                                   "と\t助詞,並立助詞,*,*,*,*,と,ト,ト\n"
                                   "ミニ\t名詞,一般,*,*,*,*,ミニ,ミニ,ミニ\n"
                                   "バス\t名詞,一般,*,*,*,*,バス,バス,バス"},
        {"ピタリポーズ", "ピタリ\t副詞,一般,*,*,*,*,ピタリ,ピタリ,ピタリ\n"
                         "ポーズ\t名詞,一般,*,*,*,*,ポーズ,ポーズ,ポーズ"},
    });
    Speller speller(std::move(analyzer));
    EXPECT_EQ(speller.spell("ミニキッチンとミニバス").text, "ミニ キッチント ミニバス");
    EXPECT_EQ(speller.spell("ピタリポーズ").text, "ピタリポーズ");
}

// A suffix of three morae in kanji is a word of its own, unless its
// first sound is voiced by the compound (連濁).
TEST(Speller, SpacesLongSuffixesFromAnalyses) {
    auto analyzer = std::make_unique<RecordedAnalyzer>(std::map<std::string, std::string>{
        {"野辺山峠", "野辺山\t名詞,固有名詞,地域,一般,*,*,野辺山,ノベヤマ,ノベヤマ\n"
                     "峠\t名詞,接尾,一般,*,*,*,峠,トウゲ,トーゲ"},
        {"大原畑", "大原\t名詞,固有名詞,地域,一般,*,*,大原,オオハラ,オーハラ\n"
                   "畑\t名詞,接尾,一般,*,*,*,畑,バタケ,バタケ"},
    });
    Speller speller(std::move(analyzer));
    EXPECT_EQ(speller.spell("野辺山峠").text, "ノベヤマ トーゲ");
    EXPECT_EQ(speller.spell("大原畑").text, "オオハラバタケ");
}

// Every character of the spelling points at the input character it comes
// from, in order; spaces added between words point at the next word.
TEST(Speller, PositionMapCoversEveryCharacter) {
    auto d = dictionary();
    ASSERT_TRUE(d);
    Speller speller(d->newAnalyzer());
    const std::string text = "私は　東京へ12日に行く。";
    Spelling s = speller.spell(text);
    std::size_t characters = 0;
    for (unsigned char c : s.text) characters += (c & 0xC0) != 0x80;
    ASSERT_EQ(s.sources.size(), characters);
    for (std::size_t i = 0; i < s.sources.size(); ++i) {
        EXPECT_LT(s.sources[i], text.size());
        if (i) {
            EXPECT_LE(s.sources[i - 1], s.sources[i]);
        }
    }
    // "ワタシワ トーキョーエ ...": ト comes from 東 (byte 9), the space from the ideographic space (byte 6).
    EXPECT_EQ(s.sources[0], 0u);
    EXPECT_EQ(s.sources[4], 6u);
    EXPECT_EQ(s.sources[5], 9u);
}

// A foreign phrase holding a word with its own full stops (e.jp, U.S.A.)
// is one phrase: opened once, closed once, the map still going forward.
TEST(Speller, PhraseInsidePhraseIsOnePhrase) {
    auto d = dictionary();
    ASSERT_TRUE(d);
    Speller speller(d->newAnalyzer());
    const std::pair<const char*, const char*> cases[] = {
        {"mail to exampl e.jp now", "⠦mail to exampl e.jp now⠴"},
        {"we met in the U.S.A. last year", "⠦we met in the U.S.A. last year⠴"},
        {"“e.jp”", "⠦e.jp⠴"},
        {"see U.S.A. と", "⠦see U.S.A.⠴ ト"},
    };
    for (const auto& [text, expected] : cases) {
        Spelling s = speller.spell(text);
        EXPECT_EQ(s.text, expected) << text;
        for (std::size_t i = 1; i < s.sources.size(); ++i) EXPECT_LE(s.sources[i - 1], s.sources[i]) << text;
    }
}

// Text the dictionary cannot read is never dropped and never crashes.
TEST(Speller, UnreadableTextIsKept) {
    auto d = dictionary();
    ASSERT_TRUE(d);
    Speller speller(d->newAnalyzer());
    Spelling s = speller.spell(std::string("あ\xE3\x81い\xFF😀"));
    EXPECT_EQ(s.text, "ア〓イ〓😀");
    ASSERT_EQ(s.diagnostics.size(), 2u);
    EXPECT_EQ(s.diagnostics[0].offset, 3u);
    EXPECT_NE(s.diagnostics[0].message.find("E3 81"), std::string::npos);

    std::string longLine;
    for (int i = 0; i < 3000; ++i) longLine += "点字の本を読む。";
    Spelling long_ = speller.spell(longLine);
    EXPECT_EQ(long_.text.rfind("テンジノ ホンヲ ヨム。テンジノ", 0), 0u);
    EXPECT_EQ(long_.sources.size(), long_.sources.size());
    EXPECT_GT(long_.text.size(), longLine.size() / 2);
}

// A kanji the dictionary has no word for (here the end of a word cut at a
// line's end) is read by its own reading from the table of readings, said
// as such readings are (ソウ: ソー), with a note that is no 〓; a kanji
// the table lacks too stays 〓 and is reported.
TEST(Speller, AKanjiWithoutAWordIsReadByItsOwnReading) {
    auto d = dictionary();
    ASSERT_TRUE(d);
    CompoundReadingsOpening table = CompoundReadings::fromText("争\tソウ\n以\tイ\n");
    ASSERT_TRUE(table) << table.error;
    Speller speller(d->newAnalyzer(), nullptr, table.readings);
    struct Case {
        const char* text;
        const char* spelled;
        std::vector<std::size_t> sources;
        std::size_t reported; // byte offset of the kanji noted
        bool substituted;
    };
    const Case cases[] = {
        {"結果は以", "ケッカワ イ", {0, 0, 3, 6, 9, 9}, 9, false},
        {"争", "ソー", {0, 0}, 0, false},
        {"この値を推", "コノ ネヲ 〓", {0, 3, 6, 6, 9, 12, 12}, 12, true},
    };
    for (const Case& c : cases) {
        Spelling s = speller.spell(c.text);
        EXPECT_EQ(s.text, c.spelled) << c.text;
        EXPECT_EQ(s.sources, c.sources) << c.text;
        ASSERT_EQ(s.diagnostics.size(), 1u) << c.text;
        EXPECT_EQ(s.diagnostics[0].offset, c.reported) << c.text;
        EXPECT_EQ(s.diagnostics[0].length, 3u) << c.text;
        EXPECT_EQ(s.diagnostics[0].substituted, c.substituted) << c.text;
    }
    // Without the table the kanji is 〓, as before.
    Speller plain(d->newAnalyzer());
    EXPECT_EQ(plain.spell("結果は以").text, "ケッカワ 〓");
}

TEST(UserDictionary, OverridesReadingsAndReportsBadLines) {
    UserDictionary user = UserDictionary::parse(
        "# corrections\n"
        "日馬富士\tハルマフジ\n"
        "no tab here\n"
        "関\tゼキ\t接尾\n"
        "点字\tてんじ\n"
        "\tアイウ\n"
        "日本\tニッポン\t形容動詞\n");
    ASSERT_EQ(user.problems().size(), 4u);
    EXPECT_EQ(user.problems()[0].line, 3u);
    EXPECT_EQ(user.problems()[1].line, 5u);
    EXPECT_NE(user.problems()[1].reason.find("katakana"), std::string::npos);
    EXPECT_EQ(user.problems()[2].line, 6u);
    EXPECT_EQ(user.problems()[3].line, 7u);
    EXPECT_EQ(user.size(), 2u);
    auto shared = std::make_shared<const UserDictionary>(std::move(user));
    EXPECT_EQ(spell("日馬富士関が勝つ", shared), "ハルマフジゼキガ カツ");
}

// UTF-8 is decoded as the standard says: a byte that starts no valid
// sequence (cut short, a bad continuation, too long a form, a surrogate,
// beyond U+10FFFF) is one invalid character.
TEST(Kana, DecodesUtf8AndRejectsWhatIsNotUtf8) {
    struct Case {
        std::string bytes;
        char32_t character;
        std::size_t length;
    };
    const Case cases[] = {
        {"a", U'a', 1},
        {"\xC3\xA9", 0xE9, 2},              // é
        {"\xE3\x81\x82", 0x3042, 3},        // あ
        {"\xE0\xA0\x80", 0x800, 3},         // the first three-byte character
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\xA0\xAE\xB7", 0x20BB7, 4},  // 𠮷
        {"\xE3\x81", kInvalid, 1},          // cut short at the end
        {"\xE3\x41\x82", kInvalid, 1},      // not a continuation byte
        {"\xE3\x81\x41", kInvalid, 1},
        {"\xE0\x81\xBF", kInvalid, 1},      // too long a form of U+007F
        {"\xED\xA0\x80", kInvalid, 1},      // a surrogate
        {"\xF4\x90\x80\x80", kInvalid, 1}, // beyond U+10FFFF
        {"\x82", kInvalid, 1},              // a continuation byte alone
    };
    for (const Case& c : cases) {
        for (const std::string before : {"", "x"}) {
            const std::string text = before + c.bytes;
            std::size_t length = 99;
            EXPECT_EQ(decodeUtf8(text, before.size(), length), c.character) << text;
            EXPECT_EQ(length, c.length) << text;
        }
    }
}

// The speller analyses only the parts of a compound that findWords lists:
// every part that analyses alone as one known word must be among them,
// wherever the dictionary was asked.
TEST(MecabDictionary, FindsEveryPartThatIsAKnownWord) {
    auto d = dictionary();
    if (!d) return;
    std::unique_ptr<Analyzer> analyzer = d->newAnalyzer();
    std::vector<DictionaryWord> words;
    std::vector<char> lookedUp;
    std::vector<Morpheme> alone;
    for (const std::string text : {"データベースフォーマット", "アイスクリームパーラー", "東京都に住む"}) {
        ASSERT_TRUE(analyzer->findWords(text, words, lookedUp)) << text;
        ASSERT_EQ(lookedUp.size(), text.size());
        std::vector<std::size_t> starts;
        for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
            decodeUtf8(text, i, n);
            starts.push_back(i);
        }
        starts.push_back(text.size());
        EXPECT_TRUE(lookedUp[0]) << text;
        for (std::size_t from = 0; from + 1 < starts.size(); ++from) {
            if (!lookedUp[starts[from]]) continue;
            for (std::size_t to = from + 1; to < starts.size(); ++to) {
                const std::string part = text.substr(starts[from], starts[to] - starts[from]);
                analyzer->analyze(part, alone);
                if (alone.size() != 1 || !alone[0].known) continue;
                bool listed = false;
                for (const DictionaryWord& word : words)
                    listed = listed || (word.offset == starts[from] && word.length == part.size());
                EXPECT_TRUE(listed) << part << " in " << text;
            }
        }
    }
    // The parts of データベース the speller needs are there.
    ASSERT_TRUE(analyzer->findWords("データベース", words, lookedUp));
    auto has = [&](std::size_t offset, std::size_t length) {
        for (const DictionaryWord& word : words)
            if (word.offset == offset && word.length == length) return true;
        return false;
    };
    EXPECT_TRUE(has(0, 9));  // データ
    EXPECT_TRUE(has(9, 9));  // ベース
    EXPECT_FALSE(has(3, 6)); // ータ
}

TEST(MecabDictionary, MissingFolderNamesThePackage) {
    DictionaryOpening opening = MecabDictionary::open("/nonexistent/naist-jdic");
    EXPECT_FALSE(opening);
    EXPECT_NE(opening.error.find("mecab-naist-jdic"), std::string::npos) << opening.error;
    DictionaryOpening ipa = MecabDictionary::open("/nonexistent/ipadic-utf8");
    EXPECT_NE(ipa.error.find("mecab-ipadic-utf8"), std::string::npos) << ipa.error;
}

// The table of compound readings: found by binary search from the first
// line to the last, nothing for what it lacks, and a file that is not
// sorted or not compound<TAB>reading refused rather than half searched.
TEST(CompoundReadings, FindsEveryEntryAndRefusesBrokenFiles) {
    const std::string text = "山桜\tヤマザクラ\n弓道場\tキュウドウジョウ\n湯豆腐\tユドウフ\n草野球\tクサヤキュウ";
    CompoundReadingsOpening opened = CompoundReadings::fromText(text);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.readings->size(), 4u);
    const std::pair<const char*, const char*> cases[] = {
        {"山桜", "ヤマザクラ"}, {"弓道場", "キュウドウジョウ"}, {"湯豆腐", "ユドウフ"}, {"草野球", "クサヤキュウ"},
        {"山", ""}, {"山桜桃", ""}, {"", ""}, {"草野", ""}, {"野球", ""},
    };
    for (const auto& [compound, reading] : cases) EXPECT_EQ(opened.readings->reading(compound), reading) << compound;
    // Whether a longer compound starts with a text: the search of a run
    // stops where none does.
    const std::pair<const char*, bool> starts[] = {
        {"山", true}, {"山桜", false}, {"草", true}, {"草野", true}, {"草野球", false}, {"湯豆", true},
        {"弓道", true}, {"野", false}, {"", true}, {"龍", false},
    };
    for (const auto& [start, longer] : starts) EXPECT_EQ(opened.readings->probe(start).startsLonger, longer) << start;

    for (const char* broken : {"草野球\tクサヤキュウ\n山桜\tヤマザクラ\n", "山桜 ヤマザクラ\n", "\tヤマザクラ\n", "山桜\t\n"}) {
        CompoundReadingsOpening refused = CompoundReadings::fromText(broken);
        EXPECT_FALSE(refused) << broken;
        EXPECT_NE(refused.error.find("line "), std::string::npos) << refused.error;
    }
    CompoundReadingsOpening missing = CompoundReadings::load("/nonexistent/compound-readings.tsv");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("/nonexistent/compound-readings.tsv"), std::string::npos) << missing.error;
}

// The cheap hint a caller asks before the block about compounds written
// with kana inside: true for each of them and for every start of one that
// is two characters or longer, grown in any pieces; false for kanji-only
// compounds and for texts no compound starts with.
TEST(CompoundReadings, HintsAtCompoundsWithKanaAndTheirStarts) {
    CompoundReadingsOpening opened =
        CompoundReadings::fromText("弓道場\tキュウドウジョウ\n引き出し\tヒキダシ\n引き数\tヒキスウ\n足の裏\tアシノウラ\n");
    ASSERT_TRUE(opened) << opened.error;
    auto hintAt = [&](std::initializer_list<std::string_view> pieces) {
        std::uint64_t hash = CompoundReadings::kTextHashStart;
        for (std::string_view piece : pieces) hash = CompoundReadings::growTextHash(hash, piece);
        return opened.readings->hintKanaCompound(hash);
    };
    const auto expect = [&](std::initializer_list<std::string_view> pieces, bool compound, bool longer) {
        const CompoundReadings::KanaCompoundHint hint = hintAt(pieces);
        std::string text;
        for (std::string_view piece : pieces) text += piece;
        EXPECT_EQ(hint.compound, compound) << text;
        EXPECT_EQ(hint.longer, longer) << text;
    };
    expect({"引き", "数"}, true, false);
    expect({"引", "き", "数"}, true, false);
    expect({"引き"}, false, true);
    expect({"引き出", "し"}, true, false);
    expect({"足", "の"}, false, true);
    expect({"足", "の", "裏"}, true, false);
    expect({"足の裏"}, true, false);
    expect({"弓道", "場"}, false, false);
    expect({"足", "が"}, false, false);
    expect({"手", "の", "甲"}, false, false);
}

// A compound MeCab reads in pieces is read as the table of compound
// readings says: the pieces keep their places where the dictionary has
// each piece in that reading (the spacing rules then see the words they
// know), a one-kanji piece read anew at an end becomes an element of the
// compound, a run that divides otherwise is cut again into the
// dictionary's words, and one that does not divide at all is one noun
// said as Chinese readings are. Runs with numerals and names are left to
// their own rules; the same analyses without the table read as MeCab does.
TEST(Speller, ReadsCompoundsMecabCutsFromTheTable) {
    const std::map<std::string, std::string> recordings{
        {"秋雨前線が来る", "秋雨\t名詞,一般,*,*,*,*,秋雨,アキサメ,アキサメ\n"
                           "前線\t名詞,一般,*,*,*,*,前線,ゼンセン,ゼンセン\n"
                           "が\t助詞,格助詞,一般,*,*,*,が,ガ,ガ\n"
                           "来る\t動詞,自立,*,*,カ変・来ル,基本形,来る,クル,クル"},
        {"表作成", "表\t名詞,一般,*,*,*,*,表,オモテ,オモテ\n"
                   "作成\t名詞,サ変接続,*,*,*,*,作成,サクセイ,サクセイ"},
        {"家屋根", "家屋\t名詞,一般,*,*,*,*,家屋,カオク,カオク\n"
                   "根\t名詞,一般,*,*,*,*,根,ネ,ネ"},
        {"弓道場", "弓\t名詞,一般,*,*,*,*,弓,ユミ,ユミ\n"
                   "道場\t名詞,一般,*,*,*,*,道場,ドウジョウ,ドージョー"},
        {"誤認識する", "誤\t動詞,自立,*,*,五段・ラ行,連用形,誤る,アヤマ,アヤマ\n"
                       "認識\t名詞,サ変接続,*,*,*,*,認識,ニンシキ,ニンシキ\n"
                       "する\t動詞,自立,*,*,サ変・スル,基本形,する,スル,スル"},
        {"三分間", "三\t名詞,数,*,*,*,*,三,サン,サン\n"
                   "分\t名詞,接尾,助数詞,*,*,*,分,フン,フン\n"
                   "間\t名詞,接尾,一般,*,*,*,間,カン,カン"},
        {"田中医院", "田中\t名詞,固有名詞,人名,姓,*,*,田中,タナカ,タナカ\n"
                     "医院\t名詞,一般,*,*,*,*,医院,イイン,イイン"},
        {"A音域", "A\t名詞,固有名詞,組織,*,*,*,*\n"
                  "音\t名詞,一般,*,*,*,*,音,オト,オト\n"
                  "域\t名詞,接尾,一般,*,*,*,域,イキ,イキ"},
    };
    const std::map<std::string, std::string> entries{
        {"秋雨", "秋雨\t名詞,一般,*,*,*,*,秋雨,アキサメ,アキサメ\t5000\n"
                 "秋雨\t名詞,一般,*,*,*,*,秋雨,シュウウ,シューウ\t7000"},
        {"前線", "前線\t名詞,一般,*,*,*,*,前線,ゼンセン,ゼンセン\t4000"},
        {"表", "表\t名詞,一般,*,*,*,*,表,オモテ,オモテ\t4000\n"
               "表\t名詞,一般,*,*,*,*,表,ヒョウ,ヒョー\t4500"},
        {"作成", "作成\t名詞,サ変接続,*,*,*,*,作成,サクセイ,サクセイ\t3000"},
        {"家屋", "家屋\t名詞,一般,*,*,*,*,家屋,カオク,カオク\t5000"},
        {"家", "家\t名詞,一般,*,*,*,*,家,イエ,イエ\t3000"},
        {"屋根", "屋根\t名詞,一般,*,*,*,*,屋根,ヤネ,ヤネ\t3500"},
        {"根", "根\t名詞,一般,*,*,*,*,根,ネ,ネ\t4000"},
        {"弓", "弓\t名詞,一般,*,*,*,*,弓,ユミ,ユミ\t4000"},
        {"認識", "認識\t名詞,サ変接続,*,*,*,*,認識,ニンシキ,ニンシキ\t3000"},
        {"誤認", "誤認\t名詞,サ変接続,*,*,*,*,誤認,ゴニン,ゴニン\t5000"},
        {"識", "識\t名詞,一般,*,*,*,*,識,シキ,シキ\t9000"},
        {"道場", "道場\t名詞,一般,*,*,*,*,道場,ドウジョウ,ドージョー\t4000"},
        {"音", "音\t名詞,一般,*,*,*,*,音,オト,オト\t3000\n"
               "音\t名詞,一般,*,*,*,*,音,オン,オン\t4000"},
        {"域", "域\t名詞,接尾,一般,*,*,*,域,イキ,イキ\t5000"},
    };
    CompoundReadingsOpening table = CompoundReadings::fromText("三分間\tサンプンカン\n家屋根\tイエヤネ\n"
                                                               "弓道場\tキュウドウジョウ\n田中医院\tデンチュウイイン\n"
                                                               "秋雨前線\tシュウウゼンセン\n表作成\tヒョウサクセイ\n"
                                                               "誤認識\tゴニンシキ\n音域\tオンイキ\n");
    ASSERT_TRUE(table) << table.error;
    const std::pair<const char*, const char*> cases[] = {
        {"秋雨前線が来る", "シューウ ゼンセンガ クル"}, // pieces keep their places
        {"表作成", "ヒョーサクセイ"},                // an element, not the noun 表
        {"家屋根", "イエヤネ"},                      // cut again: 家|屋根
        {"弓道場", "キュードージョー"},              // one noun, Chinese long vowels
        {"誤認識する", "ゴニンシキ スル"},           // not cut at a rare noun (誤認|識)
        {"三分間", "3プンカン"},                     // numerals: the numbers' rules
        {"田中医院", "タナカ イイン"},               // a name stays as MeCab reads it
        {"A音域", "A オンイキ"},                     // kanji of one each: a word of two kanji
    };
    Speller speller(std::make_unique<RecordedAnalyzer>(recordings, entries), nullptr, table.readings);
    expectSpellingsWithOrderedSources(speller, cases);
    Speller withoutTable(std::make_unique<RecordedAnalyzer>(recordings, entries));
    EXPECT_EQ(withoutTable.spell("秋雨前線が来る").text, "アキサメ ゼンセンガ クル");
    EXPECT_EQ(withoutTable.spell("家屋根").text, "カオクネ");
}

// Compounds written with kana inside that MeCab cuts and reads a piece of
// otherwise: the pieces keep their places and take the table's reading
// (a piece the dictionary does not know takes what is left), a run cut
// across the table's words is cut again, a run ending in a particle is a
// phrase the table converts, left as MeCab reads it, and a run ending in
// the hiragana of a bound ending is one word unless a name leads it.
// Without the table MeCab's readings stay.
TEST(Speller, ReadsCompoundsWithKanaInsideFromTheTable) {
    const std::map<std::string, std::string> recordings{
        {"送り手が来た", "送り\t名詞,一般,*,*,*,*,送り,オクリ,オクリ\n"
                         "手\t名詞,接尾,一般,*,*,*,手,シュ,シュ\n"
                         "が\t助詞,格助詞,一般,*,*,*,が,ガ,ガ\n"
                         "来\t動詞,自立,*,*,カ変・来ル,連用形,来る,キ,キ\n"
                         "た\t助動詞,*,*,*,特殊・タ,基本形,た,タ,タ"},
        {"、送り手は", "、\t記号,読点,*,*,*,*,、,、,、\n"
                       "送り\t名詞,一般,*,*,*,*,送り,オクリ,オクリ\n"
                       "手\t名詞,接尾,一般,*,*,*,手,シュ,シュ\n"
                       "は\t助詞,係助詞,*,*,*,*,は,ハ,ワ"},
        {"負の値", "負\t名詞,一般,*,*,*,*,負,マケ,マケ\n"
                   "の\t助詞,連体化,*,*,*,*,の,ノ,ノ\n"
                   "値\t名詞,一般,*,*,*,*,*"},
        {"夜更かし", "夜更\t名詞,一般,*,*,*,*,夜更,ヨフケ,ヨフケ\n"
                     "か\t助詞,副助詞／並立助詞／終助詞,*,*,*,*,か,カ,カ\n"
                     "し\t動詞,自立,*,*,サ変・スル,連用形,する,シ,シ"},
        {"彼の家", "彼\t名詞,代名詞,一般,*,*,*,彼,カレ,カレ\n"
                   "の\t助詞,連体化,*,*,*,*,の,ノ,ノ\n"
                   "家\t名詞,一般,*,*,*,*,家,イエ,イエ"},
        {"底なしの沼", "底\t名詞,一般,*,*,*,*,底,ソコ,ソコ\n"
                       "なし\t形容詞,自立,*,*,形容詞・アウオ段,基本形,ない,ナシ,ナシ\n"
                       "の\t助詞,連体化,*,*,*,*,の,ノ,ノ\n"
                       "沼\t名詞,一般,*,*,*,*,沼,ヌマ,ヌマ"},
        {"江戸ことば", "江戸\t名詞,固有名詞,地域,一般,*,*,江戸,エド,エド\n"
                       "ことば\t名詞,一般,*,*,*,*,ことば,コトバ,コトバ"},
        {"悪ガキが来た", "悪\t接頭詞,名詞接続,*,*,*,*,悪,アク,アク\n"
                         "ガキ\t名詞,一般,*,*,*,*,ガキ,ガキ,ガキ\n"
                         "が\t助詞,格助詞,一般,*,*,*,が,ガ,ガ\n"
                         "来\t動詞,自立,*,*,カ変・来ル,連用形,来る,キ,キ\n"
                         "た\t助動詞,*,*,*,特殊・タ,基本形,た,タ,タ"},
    };
    const std::map<std::string, std::string> entries{
        {"手", "手\t名詞,接尾,一般,*,*,*,手,シュ,シュ\t6000\n"
               "手\t名詞,一般,*,*,*,*,手,テ,テ\t3000"},
        {"送り", "送り\t名詞,一般,*,*,*,*,送り,オクリ,オクリ\t4000"},
        {"負", "負\t名詞,一般,*,*,*,*,負,マケ,マケ\t5000\n"
               "負\t名詞,一般,*,*,*,*,負,フ,フ\t6000"},
        {"夜", "夜\t名詞,一般,*,*,*,*,夜,ヨル,ヨル\t3000\n"
               "夜\t名詞,一般,*,*,*,*,夜,ヨ,ヨ\t5000"},
        {"夜更", "夜更\t名詞,一般,*,*,*,*,夜更,ヨフケ,ヨフケ\t6000"},
        {"更かし", "更かし\t名詞,一般,*,*,*,*,更かし,フカシ,フカシ\t6000"},
        // The adjective's stem first, as the dictionary may list it.
        {"悪", "悪\t形容詞,自立,*,*,形容詞・アウオ段,ガル接続,悪い,ワル,ワル\t5000\n"
               "悪\t接頭詞,名詞接続,*,*,*,*,悪,ワル,ワル\t6000\n"
               "悪\t接頭詞,名詞接続,*,*,*,*,悪,アク,アク\t6000"},
    };
    CompoundReadingsOpening table =
        CompoundReadings::fromText("夜更かし\tヨフカシ\n底なし\tソコナシ\n彼の\tカノ\n悪ガキ\tワルガキ\n江戸ことば\tエドコトバ\n"
                                   "負の値\tフノアタイ\n送り手\tオクリテ\n");
    ASSERT_TRUE(table) << table.error;
    const std::pair<const char*, const char*> cases[] = {
        {"送り手が来た", "オクリテガ キタ"}, // 手 read テ in its place
        {"、送り手は", "、オクリテワ"},      // an element after a word
        {"負の値", "フノ アタイ"},           // 値, unknown, takes what is left
        {"夜更かし", "ヨフカシ"},            // cut again: 夜|更かし
        {"彼の家", "カレノ イエ"},           // a phrase ending in の: MeCab's
        {"底なしの沼", "ソコナシノ ヌマ"},   // a bound ending: one word
        {"江戸ことば", "エド コトバ"},       // a name and a word: two
        {"悪ガキが来た", "ワルガキガ キタ"}, // a prefix read anew: still a prefix
    };
    Speller speller(std::make_unique<RecordedAnalyzer>(recordings, entries), nullptr, table.readings);
    expectSpellingsWithOrderedSources(speller, cases);
    Speller withoutTable(std::make_unique<RecordedAnalyzer>(recordings, entries));
    EXPECT_EQ(withoutTable.spell("送り手が来た").text, "オクリシュガ キタ");
    EXPECT_EQ(withoutTable.spell("負の値").text, "マケノ 〓");
}

// A person's full name the table of names holds is read as the table
// says and spaced between the family and the given name, where MeCab
// reads it otherwise (a family name taken for a time of day); a part
// MeCab knows whole as a name keeps MeCab's reading; a name inside a
// longer run of kanji is no name.
TEST(Speller, ReadsFullNamesFromTheTable) {
    auto d = dictionary();
    ASSERT_TRUE(d);
    CompoundReadingsOpening names = CompoundReadings::fromText("十時花子\t2\tトトキ ハナコ\n"
                                                               "小俣奈三香\t2\tオマタ ナミカ\n"
                                                               "田中一郎\t2\tタナカ カズオ\n");
    ASSERT_TRUE(names) << names.error;
    Speller speller(d->newAnalyzer(), nullptr, nullptr, names.readings);
    const std::pair<const char*, const char*> cases[] = {
        {"十時花子さんが来た", "トトキ ハナコ サンガ キタ"},
        {"小俣 奈三香の本", "オマタ ナミカノ ホン"}, // a space between the names
        {"田中一郎と話す", "タナカ イチロート ハナス"}, // both parts MeCab's own names
        {"東十時花子", "ヒガシ 10ジ ハナコ"},         // part of a longer run
    };
    expectSpellingsWithOrderedSources(speller, cases);
    Speller withoutNames(d->newAnalyzer());
    EXPECT_EQ(withoutNames.spell("十時花子さんが来た").text, "10ジ ハナコ サンガ キタ");
}

// The generator of the compound readings on a small dictionary of its
// source's form (EUC-JIS-2004): entries without okurigana only, kana
// readings, candidates of two kanji or more or of a kanji and then kanji
// and kana whose kana stand in the reading (not 本だな ほんや, not お菓子),
// without their annotations,
// a compound with two readings left out, the lines sorted by bytes; a
// kanji alone by the reading it stands nearest the front under, as a share
// of the candidates (火: カ, third of six, not ヒ, second of two), on equal
// shares the shorter (日: ヒ, not ニチ); a missing source fails without
// leaving a file.
TEST(CompoundReadingsFile, IsMadeFromTheSkkDictionary) {
    const std::string utf8 = ";; okuri-ari entries.\n"
                             "あるk /歩/\n"
                             ";; okuri-nasi entries.\n"
                             "ぎょうばんごう /行番号/\n"
                             "くさやきゅう /草野球;野原でする野球/\n"
                             "こうしょう /交渉/口承/高尚/\n"
                             "たかね /高値/高嶺/\n"
                             "こうね /高値/\n"
                             "ひ /日/火/\n"
                             "にち /日/\n"
                             "か /可/下/火/化/花/歌/\n"
                             "だいにじ /第2次/\n"
                             "さくらがい /桜貝/\n"
                             "だい> /第一/\n"
                             "ねこのひたい /猫の額/\n"
                             "てすり /手摺/手すり/\n"
                             "おかし /お菓子/\n"
                             "かの /彼の/\n"
                             "たけのこ /竹の子/筍/\n"
                             "ちくのこ /竹の子/\n"
                             "ほんや /本だな/\n";
    iconv_t toEuc = iconv_open("EUC-JISX0213", "UTF-8");
    ASSERT_NE(toEuc, reinterpret_cast<iconv_t>(-1));
    std::string euc(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = euc.data();
    std::size_t inLeft = utf8.size(), outLeft = euc.size();
    ASSERT_NE(iconv(toEuc, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
    euc.resize(euc.size() - outLeft);
    iconv_close(toEuc);

    const std::string source = ::testing::TempDir() + "sorelume-SKK-JISYO.test";
    const std::string made = ::testing::TempDir() + "sorelume-compound-readings.tsv";
    std::ofstream(source, std::ios::binary) << euc;
    std::remove(made.c_str());
    const std::string command = std::string(MAKE_COMPOUND_READINGS) + " '" + source + "' '" + made + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(made, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "下\tカ\n交渉\tコウショウ\n化\tカ\n口承\tコウショウ\n可\tカ\n彼の\tカノ\n手すり\tテスリ\n"
                    "手摺\tテスリ\n日\tヒ\n桜貝\tサクラガイ\n歌\tカ\n火\tカ\n猫の額\tネコノヒタイ\n筍\tタケノコ\n"
                    "花\tカ\n草野球\tクサヤキュウ\n行番号\tギョウバンゴウ\n高尚\tコウショウ\n高嶺\tタカネ\n");
    EXPECT_TRUE(CompoundReadings::fromText(text));

    std::remove(made.c_str());
    const std::string missing = std::string(MAKE_COMPOUND_READINGS) + " /nonexistent/SKK-JISYO.L '" + made + "' 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0);
    EXPECT_FALSE(std::ifstream(made).is_open());
    std::remove(source.c_str());
}

// The text in EUC-JIS-2004, the SKK dictionaries' encoding.
static std::string toEucJis2004(const std::string& utf8) {
    iconv_t toEuc = iconv_open("EUC-JISX0213", "UTF-8");
    if (toEuc == reinterpret_cast<iconv_t>(-1)) return {};
    std::string euc(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = euc.data();
    std::size_t inLeft = utf8.size(), outLeft = euc.size();
    const bool converted = iconv(toEuc, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(toEuc);
    euc.resize(converted ? euc.size() - outLeft : 0);
    return euc;
}

// The generator of the name readings on small dictionaries of its sources'
// form: a full name of one reading that the name parts divide one way
// only is kept, with the family name's characters and the reading spaced
// between the names; one read two ways, one the parts cannot divide, one
// they divide two ways and one the large dictionary holds as a word are
// left out; a missing source fails without leaving a file.
TEST(NameReadingsFile, IsMadeFromTheSkkNameDictionaries) {
    const std::string fullNames = ";; okuri-nasi entries.\n"
                                  "とときはなこ /十時花子;フルネーム,架空/\n"
                                  "おまたなみか /小俣奈三香/\n"
                                  "こまたなみか /小俣奈三香/\n"
                                  "やまだはなこ /山田花子/\n"
                                  "たかのまこと /高野誠/\n"
                                  "かざまつりこ /風祭子/\n";
    const std::string parts = ";; okuri-nasi entries.\n"
                              "とき /十時;姓/\n"
                              "ととき /十時;姓/\n"
                              "はなこ /花子;名/\n"
                              "おまた /小俣;姓/\n"
                              "なみか /奈三香;名/\n"
                              "たか /高;姓/\n"
                              "たかの /高野;姓/\n"
                              "のまこと /野誠;名/\n"
                              "まこと /誠;名/\n"
                              "かざ /風;姓/\n"
                              "まつりこ /祭子;名/\n";
    const std::string words = "かざまつりこ /風祭子/\n";
    const std::string folder = ::testing::TempDir();
    const std::string sources[3] = {folder + "sorelume-SKK-JISYO.fullname", folder + "sorelume-SKK-JISYO.jinmei",
                                    folder + "sorelume-SKK-JISYO.words"};
    const std::string texts[3] = {fullNames, parts, words};
    for (int k = 0; k < 3; ++k) {
        const std::string euc = toEucJis2004(texts[k]);
        ASSERT_FALSE(euc.empty());
        std::ofstream(sources[k], std::ios::binary) << euc;
    }
    const std::string made = folder + "sorelume-name-readings.tsv";
    std::remove(made.c_str());
    const std::string command = std::string(MAKE_NAME_READINGS) + " '" + sources[0] + "' '" + sources[1] + "' '" +
                                sources[2] + "' '" + made + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(made, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "十時花子\t2\tトトキ ハナコ\n");
    EXPECT_TRUE(CompoundReadings::fromText(text));

    std::remove(made.c_str());
    const std::string missing =
        std::string(MAKE_NAME_READINGS) + " /nonexistent/SKK-JISYO.fullname '" + sources[1] + "' '" + made + "' 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0);
    EXPECT_FALSE(std::ifstream(made).is_open());
    for (const std::string& source : sources) std::remove(source.c_str());
}
