// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/WindowPresenter.h"

#include "app/Announcer.h"
#include "app/BrlttyLink.h"
#include "app/InputBox.h"
#include "app/MainWindow.h"
#include "app/PinLink.h"
#include "app/ScreenReader.h"
#include "app/SpokenTexts.h"
#include "app/WindowHelp.h"
#include "convert/Limits.h"
#include "convert/Pipeline.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "platform/DataFolder.h"
#include "speech/Speech.h"
#include "text/Codec.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace sorelume {

namespace {

// A notice names at most this many of the characters it is about.
constexpr int kNoticeCharacters = 20;

// Views and clipboard come as CR LF text; Linux text uses LF alone.
QString linesFromCrLf(const std::string& utf8)
{
    QString text = QString::fromStdString(utf8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// An index outside the items leaves no item selected.
void selectItem(QComboBox* selector, int index)
{
    selector->setCurrentIndex(index >= 0 && index < selector->count() ? index : -1);
}

// The index of the item whose text is value exactly, or -1.
int itemIndexOf(SelectorItems items, const std::string& value)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const SelectorItem& item) { return value == item.text; });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// The first characters of a text, "…" standing for the rest.
QString abridged(const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= kNoticeCharacters)
        return text;
    const QList<uint> first = characters.first(kNoticeCharacters);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(first.constData()), first.size()) +
           QStringLiteral("…");
}

// Every line of a conversion as Unicode Braille in the system's dot layout,
// one text line each, each ended with a line feed.
QString unicodeLines(const BrailleLines& lines, DotLayout layout)
{
    std::string text;
    for (int i = 0; i < lines.size(); ++i)
        appendUnicodeLine(lines.line(i), text, layout);
    return QString::fromStdString(text);
}

// The same for a view: no line after the last.
QString unicodeView(const BrailleLines& lines, DotLayout layout)
{
    QString text = unicodeLines(lines, layout);
    text.chop(1);
    return text;
}

} // namespace

WindowPresenter::WindowPresenter(MainWindow& window, Speech& speech, std::unique_ptr<PinLink> pinLink,
                                 std::string executableFolder, std::string settingsFolder,
                                 std::unique_ptr<ScreenReaderStatus> screenReader)
    : window_(window),
      speech_(speech),
      pinLink_(std::move(pinLink)),
      screenReader_(std::move(screenReader)),
      executableFolder_(std::move(executableFolder)),
      settingsFolder_(std::move(settingsFolder)),
      codec_(std::make_unique<Codec>()),
      conversion_(std::make_unique<Conversion>())
{
    // BRLTTY's problems are said by their box (or read there by a screen
    // reader): the link says nothing of its own besides.
    if (!pinLink_)
        pinLink_ = std::make_unique<BrlttyLink>(window_, *this, nullptr, makeSerialPinLink(*this));
    if (!screenReader_)
        screenReader_ = makeAtSpiScreenReaderStatus();
    announcer_ = std::make_unique<Announcer>(speech_, *codec_, *screenReader_);

    // Typing a new text gives a shared Braille display back to the screen
    // reader, so that the user can read what they type.
    connect(window_.inputBox(), &QPlainTextEdit::textChanged, this, [this] { pinLink_->inputEdited(); });
    for (QWidget* control : {static_cast<QWidget*>(window_.inputBox()), static_cast<QWidget*>(window_.modelSelector()),
                             static_cast<QWidget*>(window_.speedSelector()), static_cast<QWidget*>(window_.portSelector()),
                             static_cast<QWidget*>(window_.systemSelector()),
                             static_cast<QWidget*>(window_.clearButton()), static_cast<QWidget*>(window_.exitButton())})
        control->installEventFilter(this);
    connectActions();
    followSelectorChoices();
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &WindowPresenter::focusChanged);
}

WindowPresenter::~WindowPresenter()
{
    // The controls go away after this; their focus changes must not reach
    // handlers whose state is gone.
    disconnect(focusConnection_);
    currentControl_ = nullptr;
    // The last words ("終了", a notice before it) are heard before the
    // program ends; the window is closed by now.
    announcer_->finish();
}

void WindowPresenter::connectActions()
{
    const MainWindow::Actions& actions = window_.actions();
    connect(actions.convert, &QAction::triggered, this, [this] {
        moveFocusTo(window_.inputBox());
        convertInput();
    });
    connect(actions.reread, &QAction::triggered, this, &WindowPresenter::rereadInput);
    connect(actions.clear, &QAction::triggered, this, &WindowPresenter::clearInput);
    connect(actions.copyUnicode, &QAction::triggered, this, &WindowPresenter::copyUnicode);
    // Said before the window closes (the window's own action closes it).
    disconnect(actions.quit, &QAction::triggered, &window_, nullptr);
    connect(actions.quit, &QAction::triggered, this, &WindowPresenter::quit);
    connect(actions.chooseModel, &QAction::triggered, this, [this] { moveFocusTo(window_.modelSelector()); });
    connect(actions.previousLine, &QAction::triggered, this, [this] { runLineCommand(PinCommand::LineUp); });
    connect(actions.nextLine, &QAction::triggered, this, [this] { runLineCommand(PinCommand::LineDown); });
    connect(actions.panLeft, &QAction::triggered, this, [this] { runPinCommand(PinCommand::PanLeft); });
    connect(actions.panRight, &QAction::triggered, this, [this] { runPinCommand(PinCommand::PanRight); });
    connect(actions.keyHelp, &QAction::triggered, this, [this] { announce(spoken::kKeyHelp); });
    connect(actions.manual, &QAction::triggered, this, [this] { openManual(window_); });
    connect(actions.about, &QAction::triggered, this, [this] { showAbout(window_); });

    connect(window_.clearButton(), &QPushButton::clicked, this, [this] {
        window_.clearBoxes();
        moveFocusTo(window_.inputBox());
    });
}

// A value chosen by the arrow keys (or from the list) is said at once; the
// list keeps the chosen item selected, so that screen readers find the
// value also while the list is closed.
void WindowPresenter::followSelectorChoices()
{
    const auto follow = [this](QComboBox* box, SelectorItems items) {
        connect(box, &QComboBox::activated, this, [this, items](int index) {
            if (index >= 0 && index < static_cast<int>(items.size()))
                announceUnlessScreenReader(items[static_cast<std::size_t>(index)].spoken);
        });
        connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
            QItemSelectionModel* selection = box->view()->selectionModel();
            if (index < 0)
                selection->clear();
            else
                selection->setCurrentIndex(box->model()->index(index, box->modelColumn()),
                                           QItemSelectionModel::ClearAndSelect);
        });
    };
    follow(window_.modelSelector(), kModelItems);
    follow(window_.speedSelector(), kSpeedItems);
    follow(window_.portSelector(), kPortItems);
    follow(window_.systemSelector(), kSystemItems);
}

bool WindowPresenter::start()
{
    speechAvailable_ = speech_.available();
    announcer_->enable(speechAvailable_);
    window_.describeForScreenReader(announcer_->screenReaderRuns());
    loadSettings();
    // Before the display starts: it draws the cells in the system's layout.
    if (settings_.kanaBraille)
        openKanaSystem();
    if (settings_.model > 0)
        runPinCommand(PinCommand::Init);
    showInSelector(speedLink());
    showInSelector(portLink());
    selectItem(window_.modelSelector(), settings_.model);
    selectItem(window_.systemSelector(), settings_.kanaBraille ? 1 : 0);
    for (QComboBox* selector :
         {window_.modelSelector(), window_.speedSelector(), window_.portSelector(), window_.systemSelector()})
        selector->repaint();
    tables_ = Tables::load(executableFolder_);
    if (!tables_->loaded()) {
        showBox(QString::fromStdString(tables_->caption()), QString::fromStdString(tables_->message()));
        return false;
    }
    if (!converter_)
        openKantenjiSystem();
    conversion_->shown = 0;
    return true;
}

bool WindowPresenter::openKanaSystem()
{
    std::vector<std::string> problems;
    DataFolder files("");
    KanaOptions options = kanaOptions_;
    if (options.dataFolder.empty())
        options.dataFolder = executableFolder_;
    if (!options.files)
        options.files = &files;
    OpenedSystem opened = sorelume::openKanaSystem(options, &problems);
    if (!opened.data) {
        settings_.kanaBraille = false;
        notify(QString::fromUtf8(spoken::kKanaUnavailableNotice).arg(QString::fromStdString(opened.problem)));
        if (tables_)
            openKantenjiSystem();
        return false;
    }
    system_ = std::move(opened.data);
    converter_ = system_->newConverter();
    settings_.kanaBraille = true;
    if (!problems.empty())
        notify(QString::fromUtf8(spoken::kUserDictionaryNotice)
                   .arg(static_cast<int>(problems.size()))
                   .arg(QString::fromStdString(problems.front())));
    return true;
}

void WindowPresenter::openKantenjiSystem()
{
    converter_.reset();
    system_ = openSystem(BrailleSystem::Kantenji, *tables_).data;
    converter_ = system_->newConverter();
    settings_.kanaBraille = false;
}

void WindowPresenter::report(const std::string& text, const std::string& caption)
{
    showBox(QString::fromStdString(caption), QString::fromStdString(text));
}

void WindowPresenter::showBox(const QString& caption, const QString& text)
{
    // Spoken first, in full: the box waits for the user, the speech does
    // not. A screen reader reads the box itself, so it is not said twice.
    if (!announcer_->screenReaderRuns()) {
        announcer_->endUtterance();
        announcer_->say(caption.toUtf8().constData(), SpeechPriority::Message);
        announcer_->say(text.toUtf8().constData(), SpeechPriority::Message);
    }
    announcer_->endUtterance();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, window_.isVisible() ? &window_ : nullptr);
    box.exec();
}

// --- Keys ------------------------------------------------------------------

// Enter in the input box (with any modifiers) and Enter and Escape in the
// selectors and on the buttons; the other commands are the window's actions.
bool WindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        // Ctrl pressed and let go alone stops the speech, as in screen
        // readers.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Control && !key.isAutoRepeat() && ctrlAlone_) {
            ctrlAlone_ = false;
            announcer_->stop();
        }
        return QObject::eventFilter(watched, event);
    }
    // A key that is a shortcut (Ctrl+T, Ctrl+Q) comes here only as its
    // override request.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        ctrlAlone_ = static_cast<const QKeyEvent&>(*event).key() == Qt::Key_Control;
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Tab and Shift+Tab move the focus before any control sees them.
    const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    if (tab && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (watched == window_.inputBox()) {
        if (isEnter(key))
            convertInput();
    } else if (watched == window_.modelSelector()) {
        modelSelectorKeyPressed(key);
    } else if (watched == window_.speedSelector()) {
        linkSelectorKeyPressed(speedLink(), key);
    } else if (watched == window_.portSelector()) {
        linkSelectorKeyPressed(portLink(), key);
    } else if (watched == window_.systemSelector()) {
        systemSelectorKeyPressed(key);
    } else if ((watched == window_.clearButton() || watched == window_.exitButton()) && isEnter(key)) {
        // Enter presses a focused button, as Space does.
        if (!key.isAutoRepeat())
            static_cast<QPushButton*>(watched)->click();
        return true;
    }
    // The control still handles the key itself afterwards.
    return false;
}

bool WindowPresenter::modelSelectionChanged() const
{
    const int selected = window_.modelSelector()->currentIndex();
    return selected >= 0 && selected != settings_.model;
}

void WindowPresenter::modelSelectorKeyPressed(const QKeyEvent& key)
{
    QComboBox* selector = window_.modelSelector();
    if (isEnter(key)) {
        if (modelSelectionChanged()) {
            settings_.model = selector->currentIndex();
            saveSettings();
        }
        runPinCommand(PinCommand::Init);
        moveFocusTo(window_.inputBox());
    } else if (key.key() == Qt::Key_Escape) {
        selectItem(selector, settings_.model);
        selector->repaint();
        if (settings_.model >= 0 && settings_.model < static_cast<int>(std::size(kModelItems)))
            announce(kModelItems[static_cast<std::size_t>(settings_.model)].spoken);
        moveFocusTo(window_.inputBox());
    }
}

// Enter commits the choice; Escape puts back the system in use and says it.
void WindowPresenter::systemSelectorKeyPressed(const QKeyEvent& key)
{
    QComboBox* selector = window_.systemSelector();
    if (isEnter(key)) {
        commitSystemSelector();
        moveFocusTo(window_.inputBox());
    } else if (key.key() == Qt::Key_Escape) {
        const int inUse = settings_.kanaBraille ? 1 : 0;
        selectItem(selector, inUse);
        selector->repaint();
        announce(kSystemItems[static_cast<std::size_t>(inUse)].spoken);
        moveFocusTo(window_.inputBox());
    }
}

// Enter commits the selection; Escape puts back the selection the selector
// held when the focus arrived (the committed setting) and says it.
void WindowPresenter::linkSelectorKeyPressed(const LinkSelector& link, const QKeyEvent& key)
{
    if (isEnter(key)) {
        commitLinkSelector(link);
        moveFocusTo(window_.inputBox());
    } else if (key.key() == Qt::Key_Escape) {
        selectItem(link.selector, selectionOnArrival_);
        link.selector->repaint();
        announce((settings_.*link.setting).c_str());
        moveFocusTo(window_.inputBox());
    }
}

// --- Focus -----------------------------------------------------------------

void WindowPresenter::focusChanged(QWidget*, QWidget* now)
{
    // Focus that goes to another window (a message box, another program)
    // and comes back is no change of control.
    QWidget* control = window_.controlOf(now);
    if (control && control != currentControl_)
        switchControl(control);
}

void WindowPresenter::moveFocusTo(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    window_.setAttribute(Qt::WA_KeyboardFocusChange);
    // While the window is not active Qt only notes the focus; the handlers
    // still run now, in the same order.
    if (control != currentControl_)
        switchControl(control);
}

void WindowPresenter::switchControl(QWidget* control)
{
    QWidget* previous = currentControl_;
    currentControl_ = control;
    window_.ringControl(control);
    if (previous)
        controlLeft(previous);
    controlEntered(control);
}

void WindowPresenter::controlLeft(QWidget* control)
{
    if (control == window_.modelSelector())
        modelSelectorLeft();
    else if (control == window_.speedSelector())
        commitLinkSelector(speedLink());
    else if (control == window_.portSelector())
        commitLinkSelector(portLink());
    else if (control == window_.systemSelector())
        commitSystemSelector();
}

void WindowPresenter::controlEntered(QWidget* control)
{
    window_.describeForScreenReader(announcer_->screenReaderRuns());
    if (auto* selector = qobject_cast<QComboBox*>(control))
        selectionOnArrival_ = selector->currentIndex();
    if (control == window_.inputBox())
        announceUnlessScreenReader(spoken::kInputPrompt);
    else if (control == window_.brailleText())
        announceUnlessScreenReader(spoken::kBrailleTextPrompt);
    else if (control == window_.clearButton())
        announceUnlessScreenReader(spoken::kClearButton);
    else if (control == window_.exitButton())
        announceUnlessScreenReader(spoken::kExitButton);
    else if (control == window_.modelSelector())
        promptSelector(window_.modelSelector(), kModelItems, spoken::kModelName, {}, spoken::kModelPrompt);
    else if (control == window_.speedSelector())
        promptSelector(window_.speedSelector(), kSpeedItems, spoken::kSpeedName, settings_.speed,
                       spoken::kSpeedPrompt);
    else if (control == window_.portSelector())
        promptSelector(window_.portSelector(), kPortItems, spoken::kPortName, settings_.port, spoken::kPortPrompt);
    else if (control == window_.systemSelector())
        promptSelector(window_.systemSelector(), kSystemItems, spoken::kSystemName, {}, spoken::kSystemPrompt);
}

// A setting that is no item (a port given as a device path) is said as it
// stands.
void WindowPresenter::promptSelector(const QComboBox* selector, SelectorItems items, const char* name,
                                     const std::string& setting, const char* prompt)
{
    const int index = selector->currentIndex();
    const std::string value =
        index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)].spoken : setting;
    if (!value.empty())
        announceUnlessScreenReader(QString::fromUtf8(spoken::kSelectorValue)
                                       .arg(QString::fromUtf8(name), QString::fromStdString(value))
                                       .toUtf8()
                                       .constData());
    announceUnlessScreenReader(prompt);
}

// --- Commands --------------------------------------------------------------

void WindowPresenter::convertInput()
{
    announceSjis(inputText());
    showInput(window_.inputBox()->takeCutText());
}

void WindowPresenter::showInput(const QString& cutText)
{
    const ConversionNotes notes = convertText(inputForConversion());
    runPinCommand(PinCommand::SendCurrentLine);
    // The notices and the summary once the lines are there.
    reportInputChanges(cutText, notes);
    if (conversion_->drawn)
        announce(QString::fromUtf8(spoken::kLineCount).arg(conversion_->lines.size()));
}

void WindowPresenter::rereadInput() { announceSjis(inputText()); }

void WindowPresenter::clearInput()
{
    window_.clearBoxes();
    announce(spoken::kClear);
    moveFocusTo(window_.inputBox());
}

void WindowPresenter::quit()
{
    announce(spoken::kEnd);
    window_.close();
}

// The Braille of the last conversion as Unicode Braille, one line of text
// for each Braille line; the dot views' text stays what Enter puts there.
void WindowPresenter::copyUnicode()
{
    if (conversion_->lines.size() == 0) {
        announce(spoken::kNothingToCopy);
        return;
    }
    QApplication::clipboard()->setText(unicodeLines(conversion_->lines, dotLayout(converter_->system())));
    announce(spoken::kCopiedUnicode);
}

// A line key: the display and the Braille text move to the line, and its
// place among the lines is said.
void WindowPresenter::runLineCommand(PinCommand command)
{
    runPinCommand(command);
    const int count = conversion_->lines.size();
    if (count == 0)
        return;
    window_.showBrailleLine(conversion_->current);
    announce(QString::fromUtf8(spoken::kLinePosition).arg(conversion_->current + 1).arg(count));
}

// Says and shows, once for this conversion, what the input box cut off at
// its limit, which characters stand as "〓" because code page 932 has no
// place for them, and whether the translation stopped at its cell limit.
void WindowPresenter::reportInputChanges(const QString& cutText, const ConversionNotes& notes)
{
    const auto names = [](const std::vector<char32_t>& characters) {
        QStringList named;
        for (char32_t c : characters) {
            const QString name = QString::fromStdString(codePointName(c));
            if (!named.contains(name) && named.size() < kNoticeCharacters)
                named << name;
        }
        return named.join(QStringLiteral("、"));
    };
    QStringList notices;
    if (!cutText.isEmpty())
        notices << QString::fromUtf8(spoken::kCutNotice)
                       .arg(limits::kInputBoxCharacters)
                       .arg(characterCount(cutText))
                       .arg(abridged(cutText));
    if (!notes.substituted.empty())
        notices << QString::fromUtf8(spoken::kSubstitutedNotice)
                       .arg(static_cast<int>(notes.substituted.size()))
                       .arg(names(notes.substituted));
    if (!notes.unwritten.empty())
        notices << QString::fromUtf8(spoken::kNoKanaBrailleNotice)
                       .arg(static_cast<int>(notes.unwritten.size()))
                       .arg(names(notes.unwritten));
    if (notes.stopped)
        notices << QString::fromUtf8(spoken::kCellLimitNotice).arg(limits::kInputBoxCells);
    window_.showNotice(notices.join(QStringLiteral("　")));
    // Said in full, also when the user goes on at once.
    for (const QString& notice : notices)
        announcer_->say(notice.toUtf8().constData(), SpeechPriority::Message);
}

void WindowPresenter::reportSaveFailure()
{
    const QString notice = QString::fromUtf8(spoken::kSaveFailedNotice)
                               .arg(QString::fromStdString(settingsFolder_ + kSettingsFileName));
    window_.showNotice(notice);
    announce(notice);
}

void WindowPresenter::notify(const QString& notice)
{
    window_.showNotice(notice);
    announcer_->say(notice.toUtf8().constData(), SpeechPriority::Message);
}

// A changed Braille system is stored, and the display, the views and the
// clipboard follow it. Kana Braille that cannot be used puts the selector
// back on Kantenji and changes nothing.
void WindowPresenter::commitSystemSelector()
{
    QComboBox* selector = window_.systemSelector();
    const int index = selector->currentIndex();
    if (index < 0 || (index == 1) == settings_.kanaBraille)
        return;
    if (index == 1) {
        if (!openKanaSystem()) {
            selectItem(selector, 0);
            selector->repaint();
            return;
        }
    } else {
        openKantenjiSystem();
    }
    saveSettings();
    runPinCommand(PinCommand::Init);
    if (conversion_->drawn)
        showInput({});
}

void WindowPresenter::modelSelectorLeft()
{
    if (!modelSelectionChanged())
        return;
    settings_.model = window_.modelSelector()->currentIndex();
    saveSettings();
    runPinCommand(PinCommand::Init);
}

// A changed speed or port is stored and reaches the link.
void WindowPresenter::commitLinkSelector(const LinkSelector& link)
{
    const std::string previous = settings_.*link.setting;
    readSelector(link);
    if (settings_.*link.setting != previous) {
        saveSettings();
        runPinCommand(PinCommand::Init);
    }
}

// --- Engine and pin display --------------------------------------------------

WindowPresenter::ConversionNotes WindowPresenter::convertText(const std::string& text)
{
    const ConvertedText converted = converter_->convert(text, Reading::Typed);
    showConversion(converted.cells, *conversion_, kWindowCellsPerLine, kAllLines);
    // The conversion errors, in the order of their characters, once the
    // translation is done; the rest become notices.
    ConversionNotes notes;
    notes.stopped = !converted.complete;
    for (const Report& report : converted.reports) {
        if (report.kind == Report::Kind::NotInCodePage)
            notes.substituted.push_back(report.code);
        else if (!report.caption.empty())
            showBox(QString::fromStdString(report.caption), QString::fromStdString(report.text));
        else if (report.kind == Report::Kind::NoBraille)
            notes.unwritten.push_back(report.code);
    }
    if (!conversion_->drawn)
        return notes;
    pinLink_->takeTranslation(converted.cells);
    const Views& views = conversion_->views;
    const auto utf8 = [this](const std::string& sjis) { return linesFromCrLf(codec_->toUtf8(sjis)); };
    window_.showBraille(utf8(views.raised), utf8(views.recessed),
                        unicodeView(conversion_->lines, dotLayout(converter_->system())));
    QApplication::clipboard()->setText(utf8(views.clipboard));
    window_.raisedView()->repaint();
    window_.recessedView()->repaint();
    return notes;
}

void WindowPresenter::runPinCommand(PinCommand command)
{
    const int model = settings_.model;
    switch (command) {
    case PinCommand::Init: pinLink_->initPinDisplay(settings_); break;
    case PinCommand::SendCurrentLine: pinLink_->sendCurrentLine(model, *conversion_); break;
    case PinCommand::PanLeft: pinLink_->panLeft(model, *conversion_); break;
    case PinCommand::PanRight: pinLink_->panRight(model, *conversion_); break;
    case PinCommand::LineUp: pinLink_->lineUp(model, *conversion_); break;
    case PinCommand::LineDown: pinLink_->lineDown(model, *conversion_); break;
    }
}

// --- Speech ------------------------------------------------------------------

void WindowPresenter::announce(const char* utf8) { announcer_->say(utf8); }

void WindowPresenter::announce(const QString& text) { announce(text.toUtf8().constData()); }

void WindowPresenter::announceSjis(const std::string& textSjis) { announcer_->saySjis(textSjis); }

void WindowPresenter::announceUnlessScreenReader(const char* utf8) { announcer_->prompt(utf8); }

std::string WindowPresenter::inputText() const
{
    const std::string sjis = codec_->toSjis(window_.inputBox()->toPlainText().toStdString());
    // The box's text has CR LF line ends, as the Convert command expects.
    std::string text;
    text.reserve(sjis.size() + 8);
    for (char c : sjis) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

std::string WindowPresenter::inputForConversion() const
{
    std::string text = window_.inputBox()->toPlainText().toStdString();
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

// --- Settings ------------------------------------------------------------------

WindowPresenter::LinkSelector WindowPresenter::speedLink() const
{
    return {window_.speedSelector(), &Settings::speed, kSpeedItems};
}

WindowPresenter::LinkSelector WindowPresenter::portLink() const
{
    return {window_.portSelector(), &Settings::port, kPortItems};
}

void WindowPresenter::loadSettings()
{
    switch (sorelume::loadSettings(settingsFolder_, settings_)) {
    case LoadOutcome::CreateFailed:
        std::fprintf(stderr, "sorelume: cannot create %s%s; the defaults are used\n", settingsFolder_.c_str(),
                     kSettingsFileName);
        reportSaveFailure();
        break;
    case LoadOutcome::Unreadable:
        std::fprintf(stderr, "sorelume: cannot read %s%s; the defaults are used\n", settingsFolder_.c_str(),
                     kSettingsFileName);
        break;
    default:
        break;
    }
}

// Takes the speed and the port from their selectors as they stand, then
// rewrites the whole file; a failure is said and shown in the window.
void WindowPresenter::saveSettings()
{
    readSelector(speedLink());
    readSelector(portLink());
    if (!sorelume::saveSettings(settingsFolder_, settings_)) {
        std::fprintf(stderr, "sorelume: cannot write %s%s\n", settingsFolder_.c_str(), kSettingsFileName);
        reportSaveFailure();
    }
}

// The setting takes the selected item's text; no selection leaves it as is.
void WindowPresenter::readSelector(const LinkSelector& link)
{
    const int index = link.selector->currentIndex();
    if (index >= 0 && index < static_cast<int>(link.items.size()))
        settings_.*link.setting = link.items[static_cast<std::size_t>(index)].text;
}

// Selects the item whose text is the setting; without one the selection
// stays as it is.
void WindowPresenter::showInSelector(const LinkSelector& link)
{
    if (const int index = itemIndexOf(link.items, settings_.*link.setting); index >= 0)
        link.selector->setCurrentIndex(index);
}

} // namespace sorelume
