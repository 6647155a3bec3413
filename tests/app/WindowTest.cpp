// SPDX-License-Identifier: LGPL-2.1-or-later
// The real window, offscreen: keys, focus, speech through the recording
// libSoundp.so, the settings file and the pin display calls.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/PinLink.h"
#include "app/WindowPresenter.h"
#include "app/ScreenReader.h"
#include "layout/Layout.h"
#include "settings/Settings.h"
#include "plugins/Recorder.h"
#include "speech/Speech.h"
#include "text/Codec.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sorelume;

namespace {

using Texts = std::vector<std::string>;

// Spoken texts, written here in UTF-8 and compared in Shift-JIS.
std::string sjis(const char* utf8)
{
    static Codec codec;
    return codec.toSjis(utf8);
}
const std::string kInputPrompt = sjis("テキスト文字を入力してください");
const std::string kModelPrompt = sjis("ピンディスの機種を選択してください");
const std::string kSpeedPrompt = sjis("通信速度を選択してください");
const std::string kPortPrompt = sjis("ポートを選択してください");
const std::string kClearButton = sjis("クリアボタン");
const std::string kExitButton = sjis("終了ボタン");
const std::string kSystemPrompt = sjis("点字の種類を選択してください");
const std::string kBraillePrompt = sjis("点字のテキストです。上下の矢印で行を読みます");
std::string lineCount(int lines) { return sjis(("点字" + std::to_string(lines) + "行").c_str()); }
const std::string kKeyHelp = sjis(
    "キーの説明。入力文字の再読み上げはコントロールK、ピンディスの機種設定はコントロールT、"
    "入力文字のクリアはコントロールX、終了はコントロールQです。"
    "テキストボックスに文字をいれて、エンターキーを押すと点字に変換されて、"
    "点字部分が黒丸とハイフンで表した４行のテキスト文字になり、クリップボードに入ります。");

// Stands for the desktop's accessibility status.
class FakeScreenReader final : public ScreenReaderStatus {
public:
    bool running() const override { return running_; }
    bool running_ = false;
};

// Records every pin display call with the number of texts spoken before it.
class RecordingPinLink final : public PinLink {
public:
    RecordingPinLink(std::vector<std::string>& log, test::Recorder& recorder) : log_(log), recorder_(recorder) {}

    void initPinDisplay(const Settings& s) override
    {
        note("init " + std::to_string(s.model) + " " + s.port + " " + s.speed + (s.kanaBraille ? " kana" : ""));
    }
    void sendCurrentLine(int model, Conversion&) override { note("send " + std::to_string(model)); }
    void panLeft(int model, Conversion&) override { note("panLeft " + std::to_string(model)); }
    void panRight(int model, Conversion&) override { note("panRight " + std::to_string(model)); }
    // The lines move as on a serial display.
    void lineUp(int model, Conversion& lines) override
    {
        lines.lineUp();
        note("lineUp " + std::to_string(model));
    }
    void lineDown(int model, Conversion& lines) override
    {
        lines.lineDown();
        note("lineDown " + std::to_string(model));
    }

private:
    void note(const std::string& call)
    {
        log_.push_back(call + " after " + std::to_string(recorder_.texts().size()) + " spoken");
    }
    std::vector<std::string>& log_;
    test::Recorder& recorder_;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

QString repeated(const QString& s, int n) { return s.repeated(n); }

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SoundLibrary> speech_;
    std::unique_ptr<test::Recorder> recorder_;
    std::unique_ptr<QTemporaryDir> settingsDir_;
    std::vector<std::string> pinLog_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WindowPresenter> presenter_;  // goes before the window
    FakeScreenReader* screenReader_ = nullptr;  // owned by the window
    KanaOptions kanaOptions_;  // where the kana system finds its dictionaries

    fs::path settingsFile() const { return fs::path(settingsDir_->path().toStdString()) / "Sorelume.ini"; }
    std::string settingsFolder() const { return settingsDir_->path().toStdString() + "/"; }

    // Creates the window as the program does; settings bytes, when given,
    // are the settings file found at start.
    void start(const std::string* settingsBytes = nullptr, const char* soundFolder = RECORDING_SOUNDP_DIR)
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        if (settingsBytes)
            writeFile(settingsFile(), *settingsBytes);
        speech_ = std::make_unique<SoundLibrary>(soundFolder);
        pinLog_.clear();
        auto screenReader = std::make_unique<FakeScreenReader>();
        screenReader_ = screenReader.get();
        presenter_.reset();
        window_ = std::make_unique<MainWindow>();
        presenter_ = std::make_unique<WindowPresenter>(*window_, *speech_, std::make_unique<RecordingPinLink>(pinLog_, *recorder_),
                                         SORELUME_DATA_DIR, settingsFolder(), std::move(screenReader));
        presenter_->setKanaOptions(kanaOptions_);
        QVERIFY(presenter_->start());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_COMPARE(QApplication::focusWidget(), edit("inputBox"));
    }

    // Starts the window anew on the given settings file, with no pin
    // display link, and without waiting for it to show: a message box that
    // the start opens is answered by the test.
    void restartWith(const std::string& settingsBytes)
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        writeFile(settingsFile(), settingsBytes);
        speech_ = std::make_unique<SoundLibrary>(RECORDING_SOUNDP_DIR);
        spoken();
        presenter_.reset();
        window_ = std::make_unique<MainWindow>();
        presenter_ = std::make_unique<WindowPresenter>(*window_, *speech_, nullptr, SORELUME_DATA_DIR, settingsFolder(),
                                                       std::make_unique<FakeScreenReader>());
        QVERIFY(presenter_->start());
    }

    // The window's controls, found by their names.
    QPlainTextEdit* edit(const char* name) const { return window_->findChild<QPlainTextEdit*>(name); }
    QComboBox* combo(const char* name) const { return window_->findChild<QComboBox*>(name); }
    QWidget* widget(const char* name) const { return window_->findChild<QWidget*>(name); }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k, modifiers);
    }

    Texts spoken() { return recorder_->take(); }

    // Notes the caption and text of the next modal message box and presses
    // its OK button.
    // Some boxes come from other threads (the pin display's writer) and
    // open a little later, so the box is looked for until it is there.
    static void acknowledgeNextMessageBox(QString& caption, QString& text, int triesLeft = 500)
    {
        QTimer::singleShot(triesLeft == 500 ? 0 : 10, [&caption, &text, triesLeft] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box && triesLeft > 0) {
                acknowledgeNextMessageBox(caption, text, triesLeft - 1);
                return;
            }
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }

    // Every control and label is visible, inside the window and over no
    // other; a wrapped label is as high as its text.
    void checkLaidOut()
    {
        QCoreApplication::processEvents();
        QList<QWidget*> parts;
        for (QWidget* part : window_->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                parts << part;
        }
        QVERIFY(parts.size() >= 20);
        const QRect inside = window_->centralWidget()->rect();
        QStringList faults;
        for (QWidget* part : parts) {
            const QRect r = part->geometry();
            if (!inside.contains(r))
                faults << part->objectName() + " outside";
            if (auto* label = qobject_cast<QLabel*>(part); label && label->wordWrap() && !label->text().isEmpty() &&
                                                            label->heightForWidth(r.width()) > r.height())
                faults << part->objectName() + " clipped";
            for (QWidget* other : parts) {
                if (other != part && other->geometry().intersects(r) && part->objectName() < other->objectName())
                    faults << part->objectName() + " over " + other->objectName() +
                             QStringLiteral(" (%1,%2 %3x%4 / %5,%6 %7x%8)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(other->x()).arg(other->y()).arg(other->width()).arg(other->height());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    static Texts inSjis(const QStringList& utf8)
    {
        Texts texts;
        for (const QString& text : utf8)
            texts.push_back(sjis(text.toUtf8().constData()));
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Loads the recording plug-in once, so that the recorder can bind to it.
        SoundLibrary library(RECORDING_SOUNDP_DIR);
        QVERIFY(library.available());
        recorder_ = std::make_unique<test::Recorder>(RECORDING_SOUNDP_DIR);
    }

    void cleanup()
    {
        kanaOptions_ = {};
        presenter_.reset();
        window_.reset();
        recorder_->take();
    }

    void firstStartWritesTheDefaultsAndPromptsForText()
    {
        start();
        QCOMPARE(readFile(settingsFile()), std::string("COM1\n9600\n0\n"));
        QCOMPARE(combo("modelSelector")->currentText(), QStringLiteral("使用せず"));
        QCOMPARE(combo("speedSelector")->currentText(), QStringLiteral("9600"));
        QCOMPARE(combo("portSelector")->currentText(), QStringLiteral("COM1"));
        QVERIFY(pinLog_.empty());
        QCOMPARE(spoken(), Texts{kInputPrompt});
        QCOMPARE(window_->windowTitle(), QStringLiteral("Sorelume"));
        // At least its designed size at the usual font, and resizable.
        QVERIFY(window_->width() >= 800 && window_->height() >= 552);
        QVERIFY(window_->minimumSize() != window_->maximumSize());
        window_->resize(1000, 700);
        QCOMPARE(window_->size(), QSize(1000, 700));
    }

    void settingsFileAtStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("speedIndex");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("modelIndex");
        QTest::addColumn<QString>("pinCalls");
        QTest::newRow("crlf") << QByteArray("COM2\r\n19200\r\n0\r\n") << -1 << -1 << 0 << "";
        QTest::newRow("19200") << QByteArray("COM3\n19200\n0\n") << 2 << 2 << 0 << "";
        QTest::newRow("model digit then letters")
            << QByteArray("COM1\n9600\n2abc\n") << 1 << 0 << 2 << "init 2 COM1 9600 after 0 spoken";
        QTest::newRow("model not numeric") << QByteArray("COM1\n9600\nabc\n") << 1 << 0 << 0 << "";
        QTest::newRow("model out of range") << QByteArray("COM1\n9600\n7\n") << 1 << 0 << -1
                                            << "init 7 COM1 9600 after 0 spoken";
    }

    void settingsFileAtStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, speedIndex);
        QFETCH(int, portIndex);
        QFETCH(int, modelIndex);
        QFETCH(QString, pinCalls);
        const std::string original = bytes.toStdString();
        start(&original);
        QCOMPARE(combo("speedSelector")->currentIndex(), speedIndex);
        QCOMPARE(combo("portSelector")->currentIndex(), portIndex);
        QCOMPARE(combo("modelSelector")->currentIndex(), modelIndex);
        QCOMPARE(QString::fromStdString(pinLog_.empty() ? "" : pinLog_.front()), pinCalls);
        QCOMPARE(readFile(settingsFile()), original);  // read, not rewritten
    }

    void typingAndEnterFillsBothViewsAndTheClipboard()
    {
        start();
        spoken();
        QTest::keyClicks(edit("inputBox"), QStringLiteral("4117"));
        key(Qt::Key_Return);

        // The cells 0x41 and 0x17 typed in hexadecimal: rows of 61
        // full-width characters, the recessed side mirrored.
        const QString sp = QStringLiteral("　");
        const QStringList rows = {QStringLiteral("　－－　－－　") + repeated(sp, 54),
                                  QStringLiteral("　●－　－●　") + repeated(sp, 54),
                                  QStringLiteral("　－－　－●　") + repeated(sp, 54),
                                  QStringLiteral("　－●　●●　") + repeated(sp, 54)};
        const QStringList mirrored = {repeated(sp, 55) + QStringLiteral("－－　－－　"),
                                      repeated(sp, 55) + QStringLiteral("○－　－○　"),
                                      repeated(sp, 55) + QStringLiteral("○－　－－　"),
                                      repeated(sp, 55) + QStringLiteral("○○　○－　")};
        QString clipboardFirst, clipboardSecond;
        for (const QString& row : rows) {
            clipboardFirst += row.left(39) + "\n";
            clipboardSecond += row.mid(39) + "\n";
        }
        QCOMPARE(edit("raisedView")->toPlainText(), rows.join("\n") + "\n\n");
        QCOMPARE(edit("recessedView")->toPlainText(), mirrored.join("\n") + "\n\n");
        QCOMPARE(QApplication::clipboard()->text(), clipboardFirst + "\n" + clipboardSecond + "\n");
        QCOMPARE(edit("inputBox")->toPlainText(), QStringLiteral("4117"));  // no line break
        QCOMPARE(spoken(), (Texts{"4117", lineCount(1)}));
        QCOMPARE(pinLog_, std::vector<std::string>{"send 0 after 1 spoken"});
        QCOMPARE(presenter_->conversion().shown, 1);
    }

    // Characters without Braille: one box each, in the order of the text,
    // once the translation is done and before the line goes to the display.
    void conversionErrorsAreShownInOrderAfterTheTranslation()
    {
        start();
        spoken();
        QStringList shown;
        std::vector<std::size_t> pinCallsAtBox;
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(0, answer);
                return;
            }
            shown << box->windowTitle() + " " + box->text();
            pinCallsAtBox.push_back(pinLog_.size());
            box->button(QMessageBox::Ok)->click();
            if (shown.size() < 2)
                QTimer::singleShot(0, answer);
        };
        QTimer::singleShot(0, answer);
        edit("inputBox")->setPlainText(QStringLiteral("髙あⅲ"));
        key(Qt::Key_Return);
        QCOMPARE(shown, (QStringList{QStringLiteral("外字変換エラー FBFC"), QStringLiteral("外字変換エラー FA42")}));
        QCOMPARE(pinCallsAtBox, (std::vector<std::size_t>{0, 0}));
        // The text, then each box's caption and text, are said before the send.
        QCOMPARE(pinLog_, std::vector<std::string>{"send 0 after 5 spoken"});
        QVERIFY(!edit("raisedView")->toPlainText().isEmpty());
    }

    void enterConvertsWhateverModifiersAreHeld_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("ctrl+alt+shift")
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTest::newRow("keypad") << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void enterConvertsWhateverModifiersAreHeld()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        start();
        spoken();
        edit("inputBox")->insertPlainText(QStringLiteral("カナ"));
        key(modifiers.testFlag(Qt::KeypadModifier) ? Qt::Key_Enter : Qt::Key_Return, modifiers);
        QCOMPARE(spoken(), (Texts{sjis("カナ"), lineCount(1)}));
        QCOMPARE(pinLog_, std::vector<std::string>{"send 0 after 1 spoken"});
        QCOMPARE(edit("inputBox")->toPlainText(), QStringLiteral("カナ"));
        QVERIFY(!edit("raisedView")->toPlainText().isEmpty());
    }

    void enterWithAnEmptyBoxSpeaksNothingAndKeepsTheViews()
    {
        start();
        QTest::keyClicks(edit("inputBox"), QStringLiteral("4117"));
        key(Qt::Key_Return);
        const QString raised = edit("raisedView")->toPlainText();
        edit("inputBox")->clear();
        spoken();
        key(Qt::Key_Return);
        QCOMPARE(spoken(), Texts{""});
        QCOMPARE(edit("raisedView")->toPlainText(), raised);
    }

    void inputCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("spokenUtf8");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("closed");
        const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier), shift(Qt::ShiftModifier),
            ctrlShift(Qt::ControlModifier | Qt::ShiftModifier), ctrlAlt(Qt::ControlModifier | Qt::AltModifier),
            alt(Qt::AltModifier);
        const QString text = QStringLiteral("かな");
        QTest::newRow("Ctrl+K rereads") << int(Qt::Key_K) << ctrl << QStringList{text} << "inputBox" << false
                                        << false;
        QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << ctrlShift << QStringList{} << "inputBox" << false
                                      << false;
        QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << ctrlAlt << QStringList{} << "inputBox" << false << false;
        QTest::newRow("Ctrl+Q closes") << int(Qt::Key_Q) << ctrl << QStringList{"終了"} << "inputBox" << false
                                       << true;
        QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << ctrlShift << QStringList{} << "inputBox" << false
                                      << false;
        QTest::newRow("Ctrl+T to the model") << int(Qt::Key_T) << ctrl
                                             << QStringList{"ピンディス機種、ピンディス使用せず", "ピンディスの機種を選択してください"}
                                             << "modelSelector"
                                             << false << false;
        QTest::newRow("Alt+T") << int(Qt::Key_T) << alt << QStringList{} << "inputBox" << false << false;
        QTest::newRow("Ctrl+X clears") << int(Qt::Key_X) << ctrl << QStringList{"クリア"} << "inputBox" << true
                                       << false;
        QTest::newRow("Ctrl+Alt+X") << int(Qt::Key_X) << ctrlAlt << QStringList{} << "inputBox" << false << false;
        QTest::newRow("F1 help") << int(Qt::Key_F1) << none << QStringList{QString::fromStdString("help")}
                                 << "inputBox" << false << false;
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << shift << QStringList{} << "inputBox" << false << false;
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << ctrl << QStringList{} << "inputBox" << false << false;
        QTest::newRow("plain K types") << int(Qt::Key_K) << none << QStringList{} << "inputBox" << false << false;
    }

    void inputCommands()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, spokenUtf8);
        QFETCH(QString, focus);
        QFETCH(bool, cleared);
        QFETCH(bool, closed);
        start();
        edit("inputBox")->insertPlainText(QStringLiteral("かな"));
        QTest::keyClicks(edit("raisedView"), QStringLiteral("x"));  // the views hold text too
        edit("inputBox")->setFocus();
        spoken();
        QTest::keyClick(edit("inputBox"), static_cast<Qt::Key>(key), modifiers);

        Texts expected;
        for (const QString& text : spokenUtf8)
            expected.push_back(text == "help" ? kKeyHelp : sjis(text.toUtf8().constData()));
        QCOMPARE(spoken(), expected);
        if (!closed)
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(presenter_->currentControl()->objectName(), focus);
        QCOMPARE(edit("inputBox")->toPlainText().startsWith(QStringLiteral("かな")), !cleared);
        QCOMPARE(edit("raisedView")->toPlainText().isEmpty(), cleared);
        QCOMPARE(window_->isVisible(), !closed);
        QVERIFY(pinLog_.empty());
    }

    void pinDisplayArrows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("call");
        const Qt::KeyboardModifiers ctrlAlt(Qt::ControlModifier | Qt::AltModifier), alt(Qt::AltModifier);
        QTest::newRow("left") << int(Qt::Key_Left) << ctrlAlt << "panLeft 3 after 0 spoken";
        QTest::newRow("right") << int(Qt::Key_Right) << ctrlAlt << "panRight 3 after 0 spoken";
        QTest::newRow("up") << int(Qt::Key_Up) << ctrlAlt << "lineUp 3 after 0 spoken";
        QTest::newRow("down") << int(Qt::Key_Down) << ctrlAlt << "lineDown 3 after 0 spoken";
        // Alt and an arrow, for desktops that take Ctrl+Alt and the arrows.
        QTest::newRow("alt left") << int(Qt::Key_Left) << alt << "panLeft 3 after 0 spoken";
        QTest::newRow("alt right") << int(Qt::Key_Right) << alt << "panRight 3 after 0 spoken";
        QTest::newRow("alt up") << int(Qt::Key_Up) << alt << "lineUp 3 after 0 spoken";
        QTest::newRow("alt down") << int(Qt::Key_Down) << alt << "lineDown 3 after 0 spoken";
        QTest::newRow("alt+shift down") << int(Qt::Key_Down) << (alt | Qt::ShiftModifier) << "";
        QTest::newRow("plain down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "";
        QTest::newRow("ctrl down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
        QTest::newRow("ctrl+alt+shift down")
            << int(Qt::Key_Down) << (ctrlAlt | Qt::ShiftModifier) << "";
    }

    void pinDisplayArrows()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, call);
        const std::string bm16 = "COM1\n9600\n3\n";
        start(&bm16);
        pinLog_.clear();
        spoken();
        QTest::keyClick(edit("inputBox"), static_cast<Qt::Key>(key), modifiers);
        QCOMPARE(QString::fromStdString(pinLog_.empty() ? "" : pinLog_.front()), call);
        QVERIFY(pinLog_.size() <= 1);
        QCOMPARE(spoken(), Texts{});
    }

    void tabOrderSkipsTheViewsAndAnnouncesEachControl()
    {
        start();
        spoken();
        QStringList order;
        for (int i = 0; i < 8; ++i) {
            key(Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"brailleText", "clearButton", "exitButton", "modelSelector", "speedSelector",
                                     "portSelector", "systemSelector", "inputBox"}));
        QCOMPARE(spoken(), (Texts{kBraillePrompt, kClearButton, kExitButton, sjis("ピンディス機種、ピンディス使用せず"),
                                  kModelPrompt, sjis("通信速度、9600"), kSpeedPrompt, sjis("ポート、COM1"),
                                  kPortPrompt, sjis("点字の種類、漢点字"), kSystemPrompt, kInputPrompt}));
        QVERIFY(pinLog_.empty());  // nothing changed, nothing committed
    }

    void clearButtonEmptiesTheBoxesAndReturnsToTheInput()
    {
        start();
        edit("inputBox")->insertPlainText(QStringLiteral("かな"));
        key(Qt::Key_Return);
        key(Qt::Key_Tab);  // the Braille text
        key(Qt::Key_Tab);
        spoken();
        key(Qt::Key_Space);
        QVERIFY(edit("inputBox")->toPlainText().isEmpty());
        QVERIFY(edit("raisedView")->toPlainText().isEmpty());
        QVERIFY(edit("recessedView")->toPlainText().isEmpty());
        QCOMPARE(QApplication::focusWidget(), edit("inputBox"));
        QCOMPARE(spoken(), Texts{kInputPrompt});
        QCOMPARE(presenter_->conversion().shown, 1);  // the line store keeps its lines
    }

    void exitButtonClosesOnEnter()
    {
        start();
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget("exitButton"));
        key(Qt::Key_Return);
        QVERIFY(!window_->isVisible());
    }

    void modelSelector_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("spokenUtf8");
        QTest::addColumn<QByteArray>("file");  // empty: not written
        QTest::addColumn<QStringList>("pinCalls");
        QTest::addColumn<int>("selected");
        QTest::newRow("enter commits a change")
            << QList<int>{Qt::Key_Down, Qt::Key_Return}
            << QStringList{"ブレイルノートBN40A", "テキスト文字を入力してください"} << QByteArray("COM1\n9600\n1\n")
            << QStringList{"init 1 COM1 9600 after 1 spoken"} << 1;
        QTest::newRow("enter without change still initialises")
            << QList<int>{Qt::Key_Return} << QStringList{"テキスト文字を入力してください"} << QByteArray()
            << QStringList{"init 0 COM1 9600 after 0 spoken"} << 0;
        QTest::newRow("escape puts the model back")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape}
            << QStringList{"ブレイルノートBN40A", "ブレイルノートBN46C", "ピンディス使用せず",
                           "テキスト文字を入力してください"}
            << QByteArray() << QStringList{} << 0;
        QTest::newRow("leaving commits a change")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}
            << QStringList{"ブレイルノートBN40A", "ブレイルノートBN46C", "通信速度、9600", "通信速度を選択してください"}
            << QByteArray("COM1\n9600\n2\n") << QStringList{"init 2 COM1 9600 after 2 spoken"} << 2;
        QTest::newRow("leaving without change writes nothing")
            << QList<int>{Qt::Key_Tab} << QStringList{"通信速度、9600", "通信速度を選択してください"} << QByteArray()
            << QStringList{}
            << 0;
        // The last item: any display that BRLTTY drives, model number 4.
        QTest::newRow("brltty is the fifth model")
            << QList<int>{Qt::Key_End, Qt::Key_Return}
            << QStringList{"BRLTTYの点字ディスプレイ", "テキスト文字を入力してください"}
            << QByteArray("COM1\n9600\n4\n") << QStringList{"init 4 COM1 9600 after 1 spoken"} << 4;
    }

    void modelSelector()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, spokenUtf8);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, pinCalls);
        QFETCH(int, selected);
        start();
        fs::remove(settingsFile());  // so that any write shows
        QTest::keyClick(edit("inputBox"), Qt::Key_T, Qt::ControlModifier);
        spoken();
        for (int k : keys)
            key(static_cast<Qt::Key>(k));
        QCOMPARE(spoken(), inSjis(spokenUtf8));
        QCOMPARE(QByteArray::fromStdString(readFile(settingsFile())), file);
        QStringList calls;
        for (const std::string& call : pinLog_)
            calls << QString::fromStdString(call);
        QCOMPARE(calls, pinCalls);
        QCOMPARE(combo("modelSelector")->currentIndex(), selected);
        QCOMPARE(presenter_->settings().model, selected);
    }

    void speedAndPortSelectors_data()
    {
        QTest::addColumn<int>("tabs");  // from the model selector: 1 speed, 2 port
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("spokenUtf8");
        QTest::addColumn<QByteArray>("file");  // empty: not written
        QTest::addColumn<int>("pinCalls");
        QTest::addColumn<QString>("speedShown");
        QTest::newRow("speed enter commits")
            << 1 << QList<int>{Qt::Key_Down, Qt::Key_Return} << QStringList{"19200", "テキスト文字を入力してください"}
            << QByteArray("COM1\n19200\n0\n") << 1 << "19200";
        QTest::newRow("speed escape as first key")
            << 1 << QList<int>{Qt::Key_Escape} << QStringList{"9600", "テキスト文字を入力してください"} << QByteArray()
            << 0 << "9600";
        // Escape puts back the speed the selector held when the focus
        // arrived, however many arrows came before. Nothing is committed.
        QTest::newRow("speed escape after two arrows")
            << 1 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape}
            << QStringList{"19200", "38400", "9600", "テキスト文字を入力してください"} << QByteArray() << 0
            << "9600";
        QTest::newRow("speed arrows back to the start, then leaving, writes nothing")
            << 1 << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab}
            << QStringList{"19200", "9600", "ポート、COM1", "ポートを選択してください"} << QByteArray() << 0 << "9600";
        QTest::newRow("speed leaving commits")
            << 1 << QList<int>{Qt::Key_Up, Qt::Key_Tab} << QStringList{"4800", "ポート、COM1", "ポートを選択してください"}
            << QByteArray("COM1\n4800\n0\n") << 1 << "4800";
        // The port selector handles its keys as the speed selector does.
        QTest::newRow("port escape puts the port back and says it")
            << 2 << QList<int>{Qt::Key_Down, Qt::Key_Escape}
            << QStringList{"COM2", "COM1", "テキスト文字を入力してください"} << QByteArray() << 0 << "9600";
        QTest::newRow("port enter commits")
            << 2 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
            << QStringList{"COM2", "COM3", "テキスト文字を入力してください"} << QByteArray("COM3\n9600\n0\n") << 1
            << "9600";
    }

    void speedAndPortSelectors()
    {
        QFETCH(int, tabs);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, spokenUtf8);
        QFETCH(QByteArray, file);
        QFETCH(int, pinCalls);
        QFETCH(QString, speedShown);
        start();
        QTest::keyClick(edit("inputBox"), Qt::Key_T, Qt::ControlModifier);
        for (int i = 0; i < tabs; ++i)
            key(Qt::Key_Tab);
        fs::remove(settingsFile());
        spoken();
        for (int k : keys)
            key(static_cast<Qt::Key>(k));
        QCOMPARE(spoken(), inSjis(spokenUtf8));
        QCOMPARE(QByteArray::fromStdString(readFile(settingsFile())), file);
        QCOMPARE(static_cast<int>(pinLog_.size()), pinCalls);
        QCOMPARE(combo("speedSelector")->currentText(), speedShown);
        // Enter and Escape return to the input box; Tab goes on.
        const bool returns = keys.back() == Qt::Key_Return || keys.back() == Qt::Key_Escape;
        QCOMPARE(QApplication::focusWidget(), returns ? static_cast<QWidget*>(edit("inputBox")) : combo("portSelector"));
    }

    void inputBoxHoldsAtMost120Characters()
    {
        start();
        edit("inputBox")->insertPlainText(QStringLiteral("あ").repeated(118));
        edit("inputBox")->insertPlainText(QStringLiteral("いうえお"));
        QCOMPARE(edit("inputBox")->toPlainText(), QStringLiteral("あ").repeated(118) + QStringLiteral("いう"));
        QTest::keyClicks(edit("inputBox"), QStringLiteral("x"));
        QCOMPARE(edit("inputBox")->toPlainText().size(), 120);
    }

    // While a screen reader runs it says which control has the focus and
    // what a selector holds; everything else is still said here.
    void aScreenReaderIsLeftWhatItSaysItself()
    {
        start();
        screenReader_->running_ = true;
        spoken();
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Tab);     // Braille text, clear, exit, model, speed: no prompts
        key(Qt::Key_Down);        // the new speed is the screen reader's to say
        key(Qt::Key_Escape);      // the speed put back is said here
        edit("inputBox")->insertPlainText(QStringLiteral("かな"));
        key(Qt::Key_Return);      // the conversion's text
        key(Qt::Key_F1);          // the key help
        QCOMPARE(spoken(), (Texts{"9600", sjis("かな"), lineCount(1), kKeyHelp}));
    }

    // The list of each selector keeps the chosen item selected, also while
    // it is closed, so that screen readers can tell the value.
    void selectorsKeepTheirValueSelectedForScreenReaders()
    {
        const std::string bn46c = "COM3\n19200\n2\n";
        start(&bn46c);
        QTest::keyClick(edit("inputBox"), Qt::Key_T, Qt::ControlModifier);
        key(Qt::Key_Down);
        const struct {
            const char* name;
            QString value;
        } expected[] = {{"modelSelector", "Braille Memo BM16"}, {"speedSelector", "19200"}, {"portSelector", "COM3"}};
        for (const auto& selector : expected) {
            QComboBox* box = combo(selector.name);
            QCOMPARE(box->currentText(), selector.value);
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box)->child(0);
            QVERIFY(list);
            QStringList selected;
            for (int i = 0; i < list->childCount(); ++i) {
                if (list->child(i)->state().selected)
                    selected << list->child(i)->text(QAccessible::Name);
            }
            QCOMPARE(selected, QStringList{selector.value});
            // On arrival a screen reader reads the value as the selector's
            // text, as also its name.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            QCOMPARE(accessible->role(), QAccessible::ComboBox);
            QVERIFY(accessible->textInterface());
            QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()),
                     selector.value);
            QCOMPARE(accessible->text(QAccessible::Name), selector.value);
        }
    }

    // What one key makes the window say is one utterance, ended when the
    // event loop runs again; prompts, echoes and values give way ("@0"),
    // notices and message boxes are said in full ("@1"); Ctrl alone stops
    // the speech.
    void eachEventIsOneUtteranceAtItsPriority()
    {
        const std::string bm16 = "/dev/sorelume-none\n19200\n3\n";
        start(&bm16);
        const std::string end = "end@0";
        const std::string cut = sjis(QStringLiteral("か").repeated(120).toUtf8());
        const struct {
            const char* what;
            std::function<void()> act;
            Texts calls;
        } cases[] = {
            {"F1", [&] { key(Qt::Key_F1); }, {kKeyHelp + "@0+", end}},
            {"Ctrl alone", [&] { key(Qt::Key_Control); }, {"cancel"}},
            {"Ctrl+T",
             [&] { key(Qt::Key_T, Qt::ControlModifier); },
             {sjis("ピンディス機種、ブレイルメモBM16") + "@0+", kModelPrompt + "@0+", end}},
            {"Tab to the speed",
             [&] { key(Qt::Key_Tab); },
             {sjis("通信速度、19200") + "@0+", kSpeedPrompt + "@0+", end}},
            {"Tab to the port, a path",
             [&] { key(Qt::Key_Tab); },
             {sjis("ポート、/dev/sorelume-none") + "@0+", kPortPrompt + "@0+", end}},
        };
        for (const auto& c : cases) {
            recorder_->take();
            c.act();
            QCoreApplication::processEvents();
            const Texts calls = recorder_->calls();
            std::string said;
            for (const std::string& call : calls)
                said += " [" + Codec().toUtf8(call) + "]";
            QVERIFY2(calls == c.calls, (c.what + said).c_str());
        }
        QString caption, text;
        acknowledgeNextMessageBox(caption, text);
        recorder_->take();
        presenter_->report("エラーです", "エラー");
        QCOMPARE(recorder_->calls(), (Texts{sjis("エラー") + "@1+", sjis("エラーです") + "@1+", "end@1"}));
        recorder_->take();
        presenter_.reset();
        QCOMPARE(recorder_->finishCalls(), 1);  // the last words are waited for
    }

    // A screen reader reads a message box itself: the window does not say
    // it too.
    void aScreenReaderReadsMessageBoxesAlone()
    {
        start();
        screenReader_->running_ = true;
        QString caption, text;
        acknowledgeNextMessageBox(caption, text);
        spoken();
        presenter_->report("エラーです", "エラー");
        QCOMPARE(text, QStringLiteral("エラーです"));
        QCOMPARE(spoken(), Texts{});
    }

    // A port that cannot be opened: the box's caption and text are said too.
    void aMessageBoxIsAlsoSpoken()
    {
        QString caption, text;
        acknowledgeNextMessageBox(caption, text);
        restartWith("/nonexistent/tty\n9600\n1\n");
        QTRY_VERIFY(text.startsWith(QStringLiteral("RSポートが開けません")));
        QCOMPARE(spoken(), inSjis({caption, text}));
    }

    // BRLTTY out of reach: its box is said once, caption and text, and its
    // sentence not a second time before it.
    void anUnreachableBrlttyIsSaidOnce()
    {
        // A BrlAPI port where nothing listens.
        qputenv("BRLAPI_HOST", "127.0.0.1:59");
        qputenv("BRLAPI_AUTH", "none");
        QString caption, text;
        acknowledgeNextMessageBox(caption, text);
        restartWith("COM1\n9600\n4\n");
        QTRY_VERIFY(!text.isEmpty());
        qunsetenv("BRLAPI_HOST");
        qunsetenv("BRLAPI_AUTH");
        QCOMPARE(caption, QStringLiteral("エラー"));
        QVERIFY2(text.startsWith(QStringLiteral("BRLTTYにつながりません")), qPrintable(text));
        QCOMPARE(spoken(), inSjis({caption, text}));
    }

    // Text that the box cut at its limit and characters that became "〓"
    // are said and shown with the conversion that meets them, once.
    void cutAndSubstitutedCharactersAreReportedOncePerConversion()
    {
        start();
        QPlainTextEdit* input = edit("inputBox");
        input->insertPlainText(QStringLiteral("あ").repeated(118));
        input->insertPlainText(QStringLiteral("い😀えお"));
        spoken();
        key(Qt::Key_Return);
        const QString cut = QStringLiteral("120文字を超えた2文字（えお）を切り捨てました");
        const QString substituted = QStringLiteral("シフトJISにない1文字（U+1F600）を〓に置き換えました");
        QCOMPARE(spoken(), (Texts{sjis((QStringLiteral("あ").repeated(118) + QStringLiteral("い〓")).toUtf8()),
                                  sjis(cut.toUtf8()), sjis(substituted.toUtf8()),
                                  lineCount(presenter_->conversion().lines.size())}));
        auto* notice = window_->findChild<QLabel*>("notice");
        QVERIFY(notice->text().contains(cut));
        QVERIFY(notice->text().contains(substituted));
        input->clear();
        input->insertPlainText(QStringLiteral("かな"));
        key(Qt::Key_Return);
        QCOMPARE(spoken(), (Texts{sjis("かな"), lineCount(1)}));
        QVERIFY(notice->text().isEmpty());
    }

    // Ctrl+T in a fresh window: the model selector is ringed at once.
    void theFocusedControlIsRingedAlsoAfterCtrlT()
    {
        start();
        QTest::keyClick(edit("inputBox"), Qt::Key_T, Qt::ControlModifier);
        QWidget* model = widget("modelSelector");
        QVERIFY(window_->testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage window = window_->grab().toImage();
        const QColor ring = window_->palette().color(QPalette::Active, QPalette::Highlight);
        const QPoint topLeft = model->mapTo(window_.get(), QPoint(0, 0));
        for (const QPoint& outside : {topLeft - QPoint(2, 2), topLeft + QPoint(model->width() + 1, model->height()),
                                      topLeft + QPoint(model->width() / 2, -3)})
            QCOMPARE(window.pixelColor(outside), ring);
        // The input box is no longer ringed.
        const QPoint input = widget("inputBox")->mapTo(window_.get(), QPoint(-2, 10));
        QVERIFY(window.pixelColor(input) != ring);
    }

    void theWindowIsAFrameForScreenReaders()
    {
        start();
        QCOMPARE(QAccessible::queryAccessibleInterface(window_.get())->role(), QAccessible::Window);
    }

    // A larger desktop font grows the window's text alike; the window
    // stays resizable and its least size fits a 1280 × 800 screen (with
    // room for a title bar and a panel) up to twice the usual font (192 dpi).
    void aLargerDesktopFontGrowsTheTextAndStillFits_data()
    {
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("inputPixels");
        QTest::newRow("96 dpi") << 12 << 21;
        QTest::newRow("144 dpi") << 18 << 32;
        QTest::newRow("192 dpi") << 24 << 42;
    }

    void aLargerDesktopFontGrowsTheTextAndStillFits()
    {
        QFETCH(int, fontPixels);
        QFETCH(int, inputPixels);
        const QFont original = QApplication::font();
        QFont larger = original;
        larger.setPixelSize(fontPixels);
        QApplication::setFont(larger);
        start();
        QApplication::setFont(original);
        QCOMPARE(edit("inputBox")->font().pixelSize(), inputPixels);
        const QSize least = window_->minimumSizeHint();
        QVERIFY2(least.width() <= 1280 && least.height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        QVERIFY(window_->minimumSize() != window_->maximumSize());
        // At 1280 × 740 every control and label lies inside the window,
        // none over another, and a wrapped label has the height its text needs.
        window_->resize(1280, 740);
        QTRY_COMPARE(window_->size(), QSize(1280, 740));
        checkLaidOut();
        // A long notice wraps and still leaves every control its room.
        window_->showNotice(QStringLiteral("120文字を超えた2文字（えお）を切り捨てました　") +
                            QStringLiteral("シフトJISにない3文字（U+1F600、U+1F601、U+20BB7）を〓に置き換えました　") +
                            QStringLiteral("点字が255マスを超えたため、変換を途中で止めました"));
        checkLaidOut();
    }

    void ctrlPlusMinusAndZeroSizeTheDotViews()
    {
        start();
        const auto viewPixels = [this] { return edit("raisedView")->font().pixelSize(); };
        QCOMPARE(viewPixels(), 11);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(edit("inputBox"), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window_->viewZoom(), 200);
        QCOMPARE(viewPixels(), 22);
        QCOMPARE(edit("recessedView")->font().pixelSize(), 22);
        // The marks keep one width, so the four rows of a line stay aligned.
        const QFontMetrics metrics(edit("raisedView")->font());
        for (const QString& mark : {QStringLiteral("－"), QStringLiteral("　"), QStringLiteral("○")})
            QCOMPARE(metrics.horizontalAdvance(mark), metrics.horizontalAdvance(QStringLiteral("●")));
        QTest::keyClick(edit("inputBox"), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(window_->viewZoom(), 175);
        QTest::keyClick(edit("inputBox"), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(viewPixels(), 11);
        QCOMPARE(spoken(), Texts{kInputPrompt});  // zooming says nothing
        QCOMPARE(edit("inputBox")->toPlainText(), QString());
    }

    void withoutSpeechEveryCommandStillWorks()
    {
        start(nullptr, NO_MESSAGE_SOUNDP_DIR);
        QVERIFY(!presenter_->speechAvailable());
        edit("inputBox")->insertPlainText(QStringLiteral("かな"));
        QTest::keyClick(edit("inputBox"), Qt::Key_X, Qt::ControlModifier);
        QVERIFY(edit("inputBox")->toPlainText().isEmpty());
        QTest::keyClick(edit("inputBox"), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window_->isVisible());
        QCOMPARE(spoken(), Texts{});
    }

    // With a screen reader every control has a name and a description.
    void everyControlHasAnAccessibleName()
    {
        start();
        screenReader_->running_ = true;
        key(Qt::Key_Tab);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 edit("inputBox"), edit("brailleText"), edit("raisedView"), edit("recessedView"), widget("clearButton"), widget("exitButton"),
                 combo("modelSelector"), combo("speedSelector"), combo("portSelector"), combo("systemSelector")}) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(!control->accessibleDescription().isEmpty(), qPrintable(control->objectName()));
        }
        QCOMPARE(combo("modelSelector")->accessibleName(), QStringLiteral("ピンディス機種"));
    }

    // What the window says on arrival in a selector or the Braille text is
    // their accessible description only while a screen reader speaks
    // instead of the window: one that the window does not know of reads
    // the name and value, never the sentence the window says too.
    void aPromptIsSaidOrDescribedNeverBoth()
    {
        start();
        const std::pair<const char*, std::string> prompted[] = {
            {"modelSelector", kModelPrompt}, {"speedSelector", kSpeedPrompt}, {"portSelector", sjis("ポートを選択してください")},
            {"systemSelector", kSystemPrompt}, {"brailleText", kBraillePrompt}};
        const auto check = [&](bool screenReader) {
            for (const auto& [name, prompt] : prompted) {
                const QString description = widget(name)->accessibleDescription();
                QCOMPARE(description, screenReader ? QString::fromStdString(Codec().toUtf8(prompt)) : QString());
            }
        };
        check(false);
        spoken();
        key(Qt::Key_Tab);
        QCOMPARE(spoken(), Texts{kBraillePrompt});
        check(false);
        screenReader_->running_ = true;
        key(Qt::Key_Tab);
        QCOMPARE(spoken(), Texts{});
        check(true);
        screenReader_->running_ = false;
        key(Qt::Key_Tab);
        QCOMPARE(spoken(), Texts{kExitButton});
        check(false);
    }

    // The controls keep the designed arrangement: the title on top, the
    // input box left of the selectors, the selectors left of the buttons,
    // each key label below its button, then the Braille text, the raised
    // view, the clipboard note and the recessed view, one below the other,
    // each view with its caption before it.
    void layoutKeepsTheDesignedArrangement()
    {
        start();
        const auto rect = [this](const char* name) {
            QWidget* found = widget(name);
            return QRect(found->mapTo(window_.get(), QPoint(0, 0)), found->size());
        };
        const struct {
            const char* first;
            const char* second;
            bool leftOf;  // else above
        } order[] = {
            {"title", "inputBox", false},          {"inputBox", "modelSelector", true},
            {"modelSelector", "clearButton", true}, {"modelSelector", "speedSelector", false},
            {"speedSelector", "portSelector", false}, {"clearButton", "clearKey", false},
            {"clearKey", "exitButton", false},     {"exitButton", "exitKey", false},
            {"inputBox", "inputHint", false},      {"inputHint", "lineNote", false},
            {"lineNote", "brailleText", false},    {"brailleText", "raisedView", false},
            {"brailleCaption", "brailleText", true}, {"raisedCaption", "raisedView", true},
            {"raisedView", "clipboardNote", false}, {"clipboardNote", "recessedView", false},
            {"recessedCaption", "recessedView", true}, {"raisedCaption", "recessedCaption", false},
            {"modelLabel", "modelSelector", true},
        };
        QStringList misplaced;
        for (const auto& pair : order) {
            const QRect a = rect(pair.first), b = rect(pair.second);
            if (pair.leftOf ? a.right() >= b.left() : a.bottom() >= b.top())
                misplaced << QStringLiteral("%1 %2 %3").arg(pair.first, pair.leftOf ? "left of" : "above", pair.second);
        }
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
        checkLaidOut();
    }

    // Every text of the window stands out from its background by at least
    // 4.5 : 1, the coloured captions too.
    void everyTextIsReadable()
    {
        start();
        QStringList faint;
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            const QPalette palette = label->palette();
            const double ratio =
                contrastRatio(palette.color(QPalette::WindowText), palette.color(label->backgroundRole()));
            if (ratio < 4.5)
                faint << QStringLiteral("%1 %2").arg(label->objectName()).arg(ratio);
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
        QVERIFY(widget("recessedCaption")->palette().color(QPalette::WindowText).red() > 0x80);
    }

    // Every Braille line is kept and shown: the Braille text holds one
    // Unicode Braille line for each, the dot views five rows for each, and
    // the line keys step through all of them, saying where they are.
    void everyLineIsShownAndSteppedByTheLineKeys()
    {
        start();
        spoken();
        edit("inputBox")->insertPlainText(QStringLiteral("あ").repeated(100));
        key(Qt::Key_Return);
        const int lines = presenter_->conversion().lines.size();
        QCOMPARE(lines, 5);  // 100 kana and the line end, 20 cells a line (21 with the end)
        QCOMPARE(spoken(), (Texts{sjis(QStringLiteral("あ").repeated(100).toUtf8()), lineCount(lines)}));
        const QStringList braille = edit("brailleText")->toPlainText().split('\n');
        QCOMPARE(braille.size(), lines);
        QCOMPARE(braille.front(), QStringLiteral("⠂").repeated(20));
        QCOMPARE(edit("raisedView")->toPlainText().count('\n'), 5 * lines);
        pinLog_.clear();
        for (int i = 0; i < lines; ++i)
            QTest::keyClick(edit("inputBox"), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(edit("inputBox"), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(spoken(), inSjis({"5行中2行目", "5行中3行目", "5行中4行目", "5行中5行目", "5行中5行目", "5行中4行目"}));
        QCOMPARE(presenter_->conversion().current, 3);
        QCOMPARE(edit("brailleText")->textCursor().blockNumber(), 3);
        QCOMPARE(static_cast<int>(pinLog_.size()), lines + 1);
        // The line keys work in the Braille text too.
        edit("brailleText")->setFocus();
        spoken();
        QTest::keyClick(edit("brailleText"), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(spoken(), inSjis({"5行中3行目"}));
    }

    // The input box's accessible text counts characters, as AT-SPI does:
    // a character beyond the Basic Multilingual Plane is one, for the
    // text, the caret, a selection and an edit.
    void theInputBoxsAccessibleTextCountsCharacters()
    {
        start();
        QPlainTextEdit* box = edit("inputBox");
        box->setPlainText(QStringLiteral("𠮷野家😀です"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 6);
        QCOMPARE(text->text(0, 6), QStringLiteral("𠮷野家😀です"));
        const QStringList characters = {"𠮷", "野", "家", "😀", "で", "す"};
        for (int k = 0; k < 6; ++k) {
            int start = -1, end = -1;
            QCOMPARE(text->text(k, k + 1), characters[k]);
            QCOMPARE(text->textAtOffset(k, QAccessible::CharBoundary, &start, &end), characters[k]);
            QCOMPARE(start, k);
            QCOMPARE(end, k + 1);
            if (k > 0) {
                QCOMPARE(text->textBeforeOffset(k, QAccessible::CharBoundary, &start, &end), characters[k - 1]);
                QCOMPARE(start, k - 1);
                QCOMPARE(end, k);
            }
            if (k < 5) {
                QCOMPARE(text->textAfterOffset(k, QAccessible::CharBoundary, &start, &end), characters[k + 1]);
                QCOMPARE(start, k + 1);
                QCOMPARE(end, k + 2);
            }
        }
        text->setCursorPosition(4);
        QCOMPARE(box->textCursor().position(), 6);  // after 😀: six UTF-16 units
        QCOMPARE(text->cursorPosition(), 4);
        text->setSelection(0, 3, 4);
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("😀"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 3);
        QCOMPARE(end, 4);
        accessible->editableTextInterface()->insertText(1, QStringLiteral("🍣"));
        QCOMPARE(box->toPlainText(), QStringLiteral("𠮷🍣野家😀です"));
        accessible->editableTextInterface()->deleteText(0, 2);
        QCOMPARE(box->toPlainText(), QStringLiteral("野家😀です"));
        QVERIFY(accessible->state().editable);
        QCOMPARE(accessible->text(QAccessible::Name), box->accessibleName());
    }

    // The Braille system selector: its choice is the settings file's fourth
    // line; the Braille text, the copy, the dot art and the display follow it
    // at once; Escape puts back the system in use.
    void theBrailleSystemSelectorSwitchesEverythingToKanaBraille()
    {
        start();
        edit("inputBox")->insertPlainText(QStringLiteral("かな東京"));
        key(Qt::Key_Return);
        // In Kantenji the kana sit a row lower, the kanji take eight dots.
        QCOMPARE(edit("brailleText")->toPlainText(), QStringLiteral("⢂⡂⠱⣎⣁⠾"));
        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), combo("systemSelector"));
        spoken();
        pinLog_.clear();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(readFile(settingsFile()), std::string("COM1\n9600\n0\nkana\n"));
        QCOMPARE(QApplication::focusWidget(), edit("inputBox"));
        // Read, words spaced and spelled as kana Braille, in the 6-dot layout.
        QCOMPARE(edit("brailleText")->toPlainText(), QStringLiteral("⠡⠅⠞⠒⠈⠪⠒"));
        // The dot art: か (dots 1 and 6) with the upper row left empty.
        const QStringList rows = edit("raisedView")->toPlainText().split('\n');
        QVERIFY(rows.size() >= 4);
        QCOMPARE(rows[0].left(3), QStringLiteral("　－－"));
        QCOMPARE(rows[1].left(3), QStringLiteral("　●－"));
        QCOMPARE(rows[2].left(3), QStringLiteral("　－－"));
        QCOMPARE(rows[3].left(3), QStringLiteral("　－●"));
        QVERIFY(QApplication::clipboard()->text().startsWith(rows[0].left(39)));
        QCOMPARE(spoken(), (Texts{sjis("カナ点字"), lineCount(1), kInputPrompt}));
        // The display is set up again for the new system, then gets the line.
        QCOMPARE(pinLog_, (std::vector<std::string>{"init 0 COM1 9600 kana after 1 spoken", "send 0 after 1 spoken"}));
        QTest::keyClick(edit("inputBox"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("⠡⠅⠞⠒⠈⠪⠒\n"));

        // Escape puts back the system in use and changes nothing.
        combo("systemSelector")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), combo("systemSelector"));
        spoken();
        pinLog_.clear();
        key(Qt::Key_Up);
        key(Qt::Key_Escape);
        QCOMPARE(combo("systemSelector")->currentText(), QStringLiteral("カナ点字"));
        QCOMPARE(spoken(), (Texts{sjis("漢点字"), sjis("カナ点字"), kInputPrompt}));
        QCOMPARE(readFile(settingsFile()), std::string("COM1\n9600\n0\nkana\n"));
        QVERIFY(pinLog_.empty());
    }

    // A settings file of three lines (every older one) reads as Kantenji;
    // the fourth line "kana" starts in kana Braille.
    void theBrailleSystemAtStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("braille");
        QTest::newRow("three lines") << QByteArray("COM1\n9600\n0\n") << "漢点字" << "⠱⣎⣁⠾";
        QTest::newRow("three lines, CR LF") << QByteArray("COM1\r\n9600\r\n0\r\n") << "漢点字" << "⠱⣎⣁⠾";
        QTest::newRow("kana") << QByteArray("COM1\n9600\n0\nkana\n") << "カナ点字" << "⠞⠒⠈⠪⠒";
        QTest::newRow("another word") << QByteArray("COM1\n9600\n0\nkanji\n") << "漢点字" << "⠱⣎⣁⠾";
    }

    void theBrailleSystemAtStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, system);
        QFETCH(QString, braille);
        const std::string original = bytes.toStdString();
        start(&original);
        QCOMPARE(combo("systemSelector")->currentText(), system);
        edit("inputBox")->insertPlainText(QStringLiteral("東京"));
        key(Qt::Key_Return);
        QCOMPARE(edit("brailleText")->toPlainText(), braille);
        QCOMPARE(readFile(settingsFile()), original);
        QVERIFY(widget("notice")->isHidden());
    }

    // Without the MeCab dictionary the window says why once, names the
    // package to install, and goes on in Kantenji; the file keeps the choice.
    void kanaBrailleWithoutItsDictionaryFallsBackToKantenji()
    {
        kanaOptions_.dictionaryFolder = "/nonexistent/mecab-dictionary";
        const std::string kana = "COM1\n9600\n0\nkana\n";
        start(&kana);
        const QString notice = window_->notice();
        QVERIFY2(notice.startsWith(QStringLiteral("カナ点字を使えないため、漢点字で変換します（")), qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("install the Debian package mecab-")) ||
                     notice.contains(QStringLiteral("install the Debian package open-jtalk-mecab-")),
                 qPrintable(notice));
        QCOMPARE(spoken(), (Texts{sjis(notice.toUtf8().constData()), kInputPrompt}));
        QCOMPARE(combo("systemSelector")->currentText(), QStringLiteral("漢点字"));
        edit("inputBox")->insertPlainText(QStringLiteral("東京"));
        key(Qt::Key_Return);
        QCOMPARE(edit("brailleText")->toPlainText(), QStringLiteral("⠱⣎⣁⠾"));
        QCOMPARE(readFile(settingsFile()), kana);

        // Chosen again: said again, once, and the selector goes back.
        combo("systemSelector")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), combo("systemSelector"));
        spoken();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(combo("systemSelector")->currentText(), QStringLiteral("漢点字"));
        QCOMPARE(spoken(), (Texts{sjis("カナ点字"), sjis(notice.toUtf8().constData()), kInputPrompt}));
        QCOMPARE(window_->notice(), notice);
        QCOMPARE(edit("brailleText")->toPlainText(), QStringLiteral("⠱⣎⣁⠾"));
    }

    // Ctrl+Shift+C puts every line as Unicode Braille on the clipboard;
    // Enter still puts the raised side's dot art there.
    void theBrailleIsCopiedAsUnicodeBraille()
    {
        start();
        spoken();
        QTest::keyClick(edit("inputBox"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(spoken(), inSjis({"コピーする点字がありません"}));
        QTest::keyClicks(edit("inputBox"), QStringLiteral("4117"));
        key(Qt::Key_Return);
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("　－－　－－　")));
        spoken();
        QTest::keyClick(edit("inputBox"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("⢂⣰\n"));
        QCOMPARE(spoken(), inSjis({"点字をUnicode点字でクリップボードに入れました"}));
        QCOMPARE(edit("brailleText")->toPlainText(), QStringLiteral("⢂⣰"));
    }

    // A translation stopped by the cell limit is said and shown as the
    // cut text is.
    void theCellLimitIsSaidAndShown()
    {
        start();
        edit("inputBox")->insertPlainText(QStringLiteral("㍊あ").repeated(40));
        spoken();
        key(Qt::Key_Return);
        const QString notice = QStringLiteral("点字が255マスを超えたため、変換を途中で止めました");
        const Texts said = spoken();
        QCOMPARE(said.size(), std::size_t{3});
        QCOMPARE(said[1], sjis(notice.toUtf8()));
        QCOMPARE(window_->notice(), notice);
        QVERIFY(widget("notice")->isVisible());
    }

    // A settings file that cannot be written is said and shown in the
    // window; the choice holds for this run.
    void aFailedSaveIsSaidAndShown()
    {
        start();
        const QString folder = settingsDir_->path();
        fs::remove_all(folder.toStdString());
        writeFile(folder.toStdString(), "not a folder");  // every write below it fails
        QTest::keyClick(edit("inputBox"), Qt::Key_T, Qt::ControlModifier);
        spoken();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        const QString notice = QStringLiteral("設定を保存できません（%1/Sorelume.ini）。選んだ値はこの実行の間だけ使われます")
                                   .arg(folder);
        QCOMPARE(spoken(), inSjis({"ブレイルノートBN40A", notice, "テキスト文字を入力してください"}));
        QCOMPARE(window_->notice(), notice);
        QCOMPARE(presenter_->settings().model, 1);
        fs::remove(folder.toStdString());
        fs::create_directory(folder.toStdString());  // for the temporary folder's own removal
    }

    // Help: the manual opens in a window of its own, in Japanese; About
    // names the program.
    void theManualOpensFromTheHelpMenu()
    {
        start();
        QTest::keyClick(edit("inputBox"), Qt::Key_F1, Qt::ShiftModifier);
        auto* manual = window_->findChild<QTextBrowser*>("manualText");
        QVERIFY(manual);
        QVERIFY(manual->toPlainText().contains(QStringLiteral("Sorelume 使い方")));
        QVERIFY(manual->toPlainText().contains(QStringLiteral("Alt+↑")));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(manual));
        QStringList menus;
        for (QAction* menu : window_->menuBar()->actions())
            menus << menu->menu()->objectName();
        QCOMPARE(menus, (QStringList{"fileMenu", "displayMenu", "helpMenu"}));
    }

    // On a Japanese desktop the menus, the About box and Qt's own buttons
    // are Japanese: every command's text has its translation.
    void theMenusAreJapaneseOnAJapaneseDesktop()
    {
        installTranslations(SORELUME_DATA_DIR, QLocale(QLocale::Japanese, QLocale::Japan));
        start();
        QStringList english;
        for (QAction* action : window_->findChildren<QAction*>()) {
            const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
            if (!text.isEmpty() && text.contains(QRegularExpression(QStringLiteral("[a-z]{3}"))) &&
                !text.contains(QStringLiteral("Unicode")) && !text.contains(QStringLiteral("Sorelume")))
                english << text;
        }
        QStringList menus;
        for (QAction* menu : window_->menuBar()->actions())
            menus << menu->text();
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
        QCOMPARE(menus, (QStringList{"ファイル(&F)", "表示(&D)", "ヘルプ(&H)"}));
    }

    void missingDictionaryShowsTheMessageAndEnds()
    {
        QTemporaryDir emptyFolder;
        QTemporaryDir settings;
        QString caption, text;
        acknowledgeNextMessageBox(caption, text);
        Silence silence;
        const int status = runApplication(silence, emptyFolder.path().toStdString() + "/",
                                          settings.path().toStdString() + "/", nullptr);
        QCOMPARE(status, 1);
        QCOMPARE(caption, QStringLiteral("エラー"));
        QCOMPARE(text, QStringLiteral("辞書ファイルがありません"));
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
