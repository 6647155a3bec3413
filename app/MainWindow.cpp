// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/MainWindow.h"

#include "app/BrlttyLink.h"
#include "app/ControlPanel.h"
#include "app/InputBox.h"
#include "app/PinLink.h"
#include "app/ScreenReader.h"
#include "app/SpokenTexts.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "speech/Speech.h"
#include "text/Codec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <cstdio>

namespace sorelume {

namespace {

// The fixed-pitch font keeps the four rows of each Braille line aligned;
// the proportional one is the window's own.
const QString kFixedFont = QStringLiteral("IPAGothic");
const QString kProportionalFont = QStringLiteral("IPAPGothic");

constexpr int kInputMaxCharacters = 120;
// The window's designed font height; a larger desktop font grows the window
// and everything in it by the same factor.
constexpr double kDesignedFontPixels = 12.0;
constexpr int kViewFontPixels = 11;
constexpr int kZoomStep = 25;
constexpr int kMinZoom = 50;
constexpr int kMaxZoom = 300;
// A notice names at most this many of the characters it is about.
constexpr int kNoticeCharacters = 20;

QFont pixelFont(const QString& family, int pixels, bool fixedPitch)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    font.setFixedPitch(fixedPitch);
    return font;
}

// How much larger the desktop's font is than the designed one (at least 1).
double desktopFontScale()
{
    const QFont font = QApplication::font();
    double pixels = font.pixelSize();
    if (pixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        pixels = font.pointSizeF() * dpi / 72.0;
    }
    return std::max(1.0, pixels / kDesignedFontPixels);
}

void setTextColour(QWidget* widget, Qt::GlobalColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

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

} // namespace

MainWindow::MainWindow(Speech& speech, std::unique_ptr<PinLink> pinLink, std::string executableFolder,
                       std::string settingsFolder, std::unique_ptr<ScreenReaderStatus> screenReader)
    : speech_(speech),
      pinLink_(std::move(pinLink)),
      screenReader_(std::move(screenReader)),
      executableFolder_(std::move(executableFolder)),
      settingsFolder_(std::move(settingsFolder)),
      codec_(std::make_unique<Codec>()),
      conversion_(std::make_unique<Conversion>()),
      scale_(desktopFontScale())
{
    if (!pinLink_)
        pinLink_ = std::make_unique<BrlttyLink>(
            *this, *this, [this](const char* textSjis) { announceSjis(textSjis); }, makeSerialPinLink(*this));
    if (!screenReader_)
        screenReader_ = makeAtSpiScreenReaderStatus();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sorelume"));
    // A tool window: no minimise or maximise buttons; its size follows the
    // layout and the user does not resize it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(pixelFont(kProportionalFont, scaled(12), false));
    createControls();
    layOutControls();
    describeControls();
    createZoomShortcuts();
    move(15, 48);
    // The window is worked from the keyboard: styles draw their own focus
    // marks from the start, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &MainWindow::focusChanged);
}

MainWindow::~MainWindow()
{
    // The controls go away after this body; their focus changes must not
    // reach handlers whose state is gone.
    disconnect(focusConnection_);
    currentControl_ = nullptr;
}

int MainWindow::scaled(int designedPixels) const { return qRound(designedPixels * scale_); }

void MainWindow::createControls()
{
    panel_ = new ControlPanel(this);
    setCentralWidget(panel_);

    const auto label = [this](const char* name, const QString& text) {
        auto* created = new QLabel(text, panel_);
        created->setObjectName(QLatin1String(name));
        return created;
    };
    const auto selector = [this](const char* name, SelectorItems items) {
        auto* created = new QComboBox(panel_);
        created->setObjectName(QLatin1String(name));
        created->setFocusPolicy(Qt::StrongFocus);
        for (const SelectorItem& item : items)
            created->addItem(QString::fromUtf8(item.text));
        created->setCurrentIndex(-1);  // no selection until one is set or chosen
        return created;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* created = new QPushButton(text, panel_);
        created->setObjectName(QLatin1String(name));
        created->setFocusPolicy(Qt::StrongFocus);
        return created;
    };
    const auto dotView = [this](const char* name) {
        auto* created = new QPlainTextEdit(panel_);
        created->setObjectName(QLatin1String(name));
        created->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
        created->setTabChangesFocus(true);
        created->setLineWrapMode(QPlainTextEdit::NoWrap);
        return created;
    };

    titleLabel_ = label("Label1", QStringLiteral("Sorelume　コンバータ"));
    titleLabel_->setFont(pixelFont(kFixedFont, scaled(32), true));

    inputBox_ = new InputBox(kInputMaxCharacters, panel_);
    inputBox_->setObjectName(QStringLiteral("RichEdit1"));
    inputBox_->setFont(pixelFont(kFixedFont, scaled(21), true));
    inputBox_->setFocusPolicy(Qt::StrongFocus);
    // Typing a new text gives a shared Braille display back to the screen
    // reader, so that the user can read what they type.
    connect(inputBox_, &QPlainTextEdit::textChanged, this, [this] { pinLink_->inputEdited(); });

    modelLabel_ = label("Label6", QStringLiteral("ピンディス機種"));
    modelSelector_ = selector("ComboBox1", kModelItems);
    clearButton_ = button("Clear1", QStringLiteral("クリア"));
    clearKeyLabel_ = label("Label3", QStringLiteral("Ctrl+X"));
    speedLabel_ = label("Label10", QStringLiteral("通信速度"));
    speedSelector_ = selector("ComboBox2", kSpeedItems);
    portLabel_ = label("Label11", QStringLiteral("ポートNo．"));
    portSelector_ = selector("ComboBox3", kPortItems);
    exitButton_ = button("Close1", QStringLiteral("終 了"));
    exitKeyLabel_ = label("Label4", QStringLiteral("Ctrl+Q"));

    inputHint_ = label("Label2", QStringLiteral("上のテキストボックスに文字をいれ、Enterキーを押してください"));
    lineLimitNote_ = label("Label9", QStringLiteral("  （変換後の点字２行分まで）"));
    noticeLabel_ = label("Notice", QString());
    for (QLabel* wide : {inputHint_, lineLimitNote_, noticeLabel_})
        wide->setFont(pixelFont(kFixedFont, scaled(15), true));
    // A long notice is cut at the window's edge rather than widening it.
    noticeLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    raisedCaption_ = label("Label7", QStringLiteral("凸面表示"));
    raisedCaption_->setFont(pixelFont(kProportionalFont, scaled(15), false));
    setTextColour(raisedCaption_, Qt::blue);
    raisedView_ = dotView("RichEdit2");

    clipboardNote_ = label("Label5", QStringLiteral("テキスト表示された点字はクリップボードに取り込まれます"));
    clipboardNote_->setFont(pixelFont(kFixedFont, scaled(15), true));

    recessedCaption_ = label("Label8", QStringLiteral("凹面表示"));
    recessedCaption_->setFont(pixelFont(kProportionalFont, scaled(15), false));
    setTextColour(recessedCaption_, Qt::red);
    recessedView_ = dotView("RichEdit3");
    recessedView_->setReadOnly(true);
    recessedView_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setViewZoom(100);

    controls_ = {inputBox_, clearButton_, exitButton_, modelSelector_, speedSelector_, portSelector_,
                 raisedView_, recessedView_};
    for (QWidget* control : {static_cast<QWidget*>(inputBox_), static_cast<QWidget*>(modelSelector_),
                             static_cast<QWidget*>(speedSelector_), static_cast<QWidget*>(portSelector_),
                             static_cast<QWidget*>(clearButton_), static_cast<QWidget*>(exitButton_)})
        control->installEventFilter(this);

    connect(clearButton_, &QPushButton::clicked, this, [this] {
        clearBoxes();
        moveFocusTo(inputBox_);
    });
    connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

    // A value chosen by the arrow keys (or from the list) is said at once;
    // the list keeps the chosen item selected, so that screen readers find
    // the value also while the list is closed.
    const auto followChoice = [this](QComboBox* box, SelectorItems items) {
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
    followChoice(modelSelector_, kModelItems);
    followChoice(speedSelector_, kSpeedItems);
    followChoice(portSelector_, kPortItems);

    // Tab order: input box, clear, exit, model, speed, port; the views are
    // reached by the mouse only.
    setTabOrder(inputBox_, clearButton_);
    setTabOrder(clearButton_, exitButton_);
    setTabOrder(exitButton_, modelSelector_);
    setTabOrder(modelSelector_, speedSelector_);
    setTabOrder(speedSelector_, portSelector_);
}

// The designed geometry, in pixels of the designed font: the window is
// 814 × 552 with the input box at (16, 56), the selectors at x 464, the
// buttons at x 672 and the two views 777 × 145 at y 200 and 392. Controls
// keep their designed size times the font scale; labels may grow with
// their text.
void MainWindow::layOutControls()
{
    const auto fix = [this](QWidget* widget, int width, int height) {
        widget->setFixedSize(scaled(width), scaled(height));
        // Placed by its own rectangle, not by the style's idea of where
        // its visible part is.
        widget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    };
    fix(inputBox_, 329, 81);
    for (QComboBox* selector : {modelSelector_, speedSelector_, portSelector_})
        fix(selector, 161, 20);
    for (QPushButton* button : {clearButton_, exitButton_})
        fix(button, 81, 33);
    fix(raisedView_, 777, 145);
    fix(recessedView_, 777, 145);
    // A label's height is its slot: its designed height and the gap below
    // it, the text at the top, so that a font whose lines are a little
    // taller than designed still leaves every control in its place.
    const auto slot = [this](QLabel* label, int width, int height) {
        label->setMinimumSize(scaled(width), scaled(height));
        label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    };
    slot(titleLabel_, 416, 40);
    for (QLabel* label : {modelLabel_, speedLabel_, portLabel_})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clearKeyLabel_->setAlignment(Qt::AlignHCenter);
    exitKeyLabel_->setAlignment(Qt::AlignHCenter);
    slot(clearKeyLabel_, 32, 24);
    slot(exitKeyLabel_, 33, 12);
    slot(inputHint_, 445, 18);
    slot(lineLimitNote_, 211, 19);
    slot(noticeLabel_, 0, 19);
    slot(raisedCaption_, 60, 19);
    slot(clipboardNote_, 405, 15);
    slot(recessedCaption_, 60, 15);

    auto* page = new QVBoxLayout(panel_);
    page->setContentsMargins(scaled(16), scaled(8), scaled(21), scaled(15));
    page->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->addSpacing(scaled(120));
    titleRow->addWidget(titleLabel_);
    titleRow->addStretch();
    page->addLayout(titleRow);

    // The selectors, their labels right-aligned before them.
    auto* selectorGrid = new QGridLayout;
    selectorGrid->setHorizontalSpacing(scaled(12));
    selectorGrid->setVerticalSpacing(scaled(8));
    selectorGrid->setColumnMinimumWidth(0, scaled(76));
    const std::pair<QLabel*, QComboBox*> rows[] = {
        {modelLabel_, modelSelector_}, {speedLabel_, speedSelector_}, {portLabel_, portSelector_}};
    for (int row = 0; row < 3; ++row) {
        selectorGrid->addWidget(rows[row].first, row, 0);
        selectorGrid->addWidget(rows[row].second, row, 1);
    }

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(0);
    inputRow->addWidget(inputBox_, 0, Qt::AlignTop);
    inputRow->addSpacing(scaled(31));
    inputRow->addLayout(selectorGrid);
    inputRow->setAlignment(selectorGrid, Qt::AlignTop);
    inputRow->addStretch();

    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(scaled(12));
    noteRow->addWidget(lineLimitNote_);
    noteRow->addWidget(noticeLabel_, 1);

    auto* inputColumn = new QVBoxLayout;
    inputColumn->setSpacing(0);
    inputColumn->addSpacing(scaled(8));
    inputColumn->addLayout(inputRow);
    inputColumn->addSpacing(scaled(7));
    inputColumn->addWidget(inputHint_);
    inputColumn->addLayout(noteRow);
    inputColumn->addStretch();

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(0);
    buttonColumn->addWidget(clearButton_);
    buttonColumn->addSpacing(scaled(7));
    buttonColumn->addWidget(clearKeyLabel_, 0, Qt::AlignHCenter);
    buttonColumn->addWidget(exitButton_);
    buttonColumn->addSpacing(scaled(7));
    buttonColumn->addWidget(exitKeyLabel_, 0, Qt::AlignHCenter);
    buttonColumn->addStretch();

    auto* upper = new QHBoxLayout;
    upper->setSpacing(0);
    upper->addLayout(inputColumn);
    upper->addSpacing(scaled(47));
    upper->addLayout(buttonColumn);
    upper->addStretch();
    page->addLayout(upper);

    page->addWidget(raisedCaption_, 0, Qt::AlignLeft);
    page->addWidget(raisedView_);
    page->addSpacing(scaled(7));

    // Between the views: the recessed side's caption a little lower than
    // the clipboard note beside it.
    auto* recessedCaptionColumn = new QVBoxLayout;
    recessedCaptionColumn->addSpacing(scaled(13));
    recessedCaptionColumn->addWidget(recessedCaption_);
    recessedCaptionColumn->addStretch();
    auto* clipboardNoteColumn = new QVBoxLayout;
    clipboardNoteColumn->addWidget(clipboardNote_);
    clipboardNoteColumn->addStretch();
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(0);
    captionRow->addStrut(scaled(40));
    captionRow->addLayout(recessedCaptionColumn);
    captionRow->addSpacing(scaled(172));
    captionRow->addLayout(clipboardNoteColumn);
    captionRow->addStretch();
    page->addLayout(captionRow);
    page->addWidget(recessedView_);

    // The window takes the size the layout asks for, and keeps it.
    page->setSizeConstraint(QLayout::SetFixedSize);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// What a screen reader says for each control: its label, and what to do.
void MainWindow::describeControls()
{
    const auto describe = [](QWidget* control, const QString& name, const QString& description) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    };
    describe(this, windowTitle(), titleLabel_->text());
    describe(inputBox_, inputHint_->text(), lineLimitNote_->text().trimmed());
    describe(clearButton_, clearButton_->text(), clearKeyLabel_->text());
    describe(exitButton_, exitButton_->text(), exitKeyLabel_->text());
    describe(modelSelector_, modelLabel_->text(), QString::fromUtf8(spoken::kModelPrompt));
    describe(speedSelector_, speedLabel_->text(), QString::fromUtf8(spoken::kSpeedPrompt));
    describe(portSelector_, portLabel_->text(), QString::fromUtf8(spoken::kPortPrompt));
    describe(raisedView_, raisedCaption_->text(), clipboardNote_->text());
    describe(recessedView_, recessedCaption_->text(), clipboardNote_->text());
    modelLabel_->setBuddy(modelSelector_);
    speedLabel_->setBuddy(speedSelector_);
    portLabel_->setBuddy(portSelector_);
    raisedCaption_->setBuddy(raisedView_);
    recessedCaption_->setBuddy(recessedView_);
}

// Ctrl+plus, Ctrl+minus and Ctrl+0 size the dot views' text, wherever the
// focus is.
void MainWindow::createZoomShortcuts()
{
    // The standard zoom keys are among these; a key bound twice would make
    // both bindings ambiguous.
    QList<QKeySequence> bound;
    const auto bind = [this, &bound](std::initializer_list<QKeySequence> keys, auto action) {
        for (const QKeySequence& key : keys) {
            if (bound.contains(key))
                continue;
            bound << key;
            connect(new QShortcut(key, this), &QShortcut::activated, this, action);
        }
    };
    bind({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::Key_Semicolon)},
         [this] { setViewZoom(viewZoom_ + kZoomStep); });
    bind({QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         [this] { setViewZoom(viewZoom_ - kZoomStep); });
    bind({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { setViewZoom(100); });
}

void MainWindow::setViewZoom(int percent)
{
    viewZoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    const int pixels = std::max(1, qRound(kViewFontPixels * scale_ * viewZoom_ / 100.0));
    for (QPlainTextEdit* view : {raisedView_, recessedView_})
        view->setFont(pixelFont(kFixedFont, pixels, true));
}

bool MainWindow::start()
{
    speechAvailable_ = speech_.available();
    loadSettings();
    if (settings_.model > 0)
        runPinCommand(PinCommand::Init);
    showInSelector(speedLink());
    showInSelector(portLink());
    selectItem(modelSelector_, settings_.model);
    for (QComboBox* selector : {modelSelector_, speedSelector_, portSelector_})
        selector->repaint();
    tables_ = Tables::load(executableFolder_);
    if (!tables_->loaded()) {
        show(tables_->message().c_str(), tables_->caption().c_str());
        return false;
    }
    translator_ = std::make_unique<Translator>(*tables_);
    conversion_->shown = 0;
    return true;
}

void MainWindow::show(const char* textSjis, const char* captionSjis)
{
    // Spoken first: the box waits for the user, the speech does not.
    announceSjis(captionSjis);
    announceSjis(textSjis);
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(codec_->toUtf8(captionSjis)),
                    QString::fromStdString(codec_->toUtf8(textSjis)), QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    box.exec();
}

// --- Keys ------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Tab and Shift+Tab move the focus before any control sees them.
    const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    if (tab && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (watched == inputBox_) {
        inputBoxKeyPressed(key);
    } else if (watched == modelSelector_) {
        modelSelectorKeyPressed(key);
    } else if (watched == speedSelector_) {
        linkSelectorKeyPressed(speedLink(), key);
    } else if (watched == portSelector_) {
        linkSelectorKeyPressed(portLink(), key);
    } else if ((watched == clearButton_ || watched == exitButton_) && isEnter(key)) {
        // Enter presses a focused button, as Space does.
        if (!key.isAutoRepeat())
            static_cast<QPushButton*>(watched)->click();
        return true;
    }
    // The control still handles the key itself afterwards.
    return false;
}

void MainWindow::inputBoxKeyPressed(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlOnly = held == Qt::ControlModifier;
    const bool ctrlAlt = held == (Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt and an arrow: the pin display's lines and panning.
    constexpr std::pair<int, PinCommand> kArrowCommands[] = {{Qt::Key_Left, PinCommand::PanLeft},
                                                             {Qt::Key_Right, PinCommand::PanRight},
                                                             {Qt::Key_Up, PinCommand::LineUp},
                                                             {Qt::Key_Down, PinCommand::LineDown}};
    for (const auto& [arrow, command] : kArrowCommands) {
        if (key.key() == arrow) {
            if (ctrlAlt)
                runPinCommand(command);
            return;
        }
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        convertInput();
        break;
    case Qt::Key_K:
        if (ctrlOnly)
            announceSjis(inputText());
        break;
    case Qt::Key_Q:
        if (ctrlOnly) {
            announce(spoken::kEnd);
            close();
        }
        break;
    case Qt::Key_T:
        if (ctrlOnly)
            moveFocusTo(modelSelector_);
        break;
    case Qt::Key_X:
        if (ctrlOnly) {
            clearBoxes();
            announce(spoken::kClear);
            moveFocusTo(inputBox_);
        }
        break;
    case Qt::Key_F1:
        if (held == Qt::NoModifier)
            announce(spoken::kKeyHelp);
        break;
    default:
        break;
    }
}

bool MainWindow::modelSelectionChanged() const
{
    const int selected = modelSelector_->currentIndex();
    return selected >= 0 && selected != settings_.model;
}

void MainWindow::modelSelectorKeyPressed(const QKeyEvent& key)
{
    if (isEnter(key)) {
        if (modelSelectionChanged()) {
            settings_.model = modelSelector_->currentIndex();
            saveSettings();
        }
        runPinCommand(PinCommand::Init);
        moveFocusTo(inputBox_);
    } else if (key.key() == Qt::Key_Escape) {
        selectItem(modelSelector_, settings_.model);
        modelSelector_->repaint();
        if (settings_.model >= 0 && settings_.model < static_cast<int>(std::size(kModelItems)))
            announce(kModelItems[settings_.model].spoken);
        moveFocusTo(inputBox_);
    }
}

// The key arrives before the selector moves its selection, so the setting
// read here is the selection as the previous key left it: Escape puts that
// back.
void MainWindow::linkSelectorKeyPressed(const LinkSelector& link, const QKeyEvent& key)
{
    std::string& setting = settings_.*link.setting;
    const std::string previous = setting;
    readSelector(link);
    if (isEnter(key)) {
        if (setting != previous) {
            saveSettings();
            runPinCommand(PinCommand::Init);
        }
        moveFocusTo(inputBox_);
    } else if (key.key() == Qt::Key_Escape) {
        setting = previous;
        showInSelector(link);
        link.selector->repaint();
        announce(setting.c_str());
        moveFocusTo(inputBox_);
    }
}

// --- Focus -----------------------------------------------------------------

void MainWindow::focusChanged(QWidget*, QWidget* now)
{
    // Focus that goes to another window (a message box, another program)
    // and comes back is no change of control.
    QWidget* control = controlOf(now);
    if (control && control != currentControl_)
        switchControl(control);
}

void MainWindow::moveFocusTo(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
    // While the window is not active Qt only notes the focus; the handlers
    // still run now, in the same order.
    if (control != currentControl_)
        switchControl(control);
}

void MainWindow::switchControl(QWidget* control)
{
    QWidget* previous = currentControl_;
    currentControl_ = control;
    panel_->setFocusedControl(control);
    if (previous)
        controlLeft(previous);
    controlEntered(control);
}

void MainWindow::controlLeft(QWidget* control)
{
    if (control == modelSelector_)
        modelSelectorLeft();
    else if (control == speedSelector_)
        commitLinkSelector(speedLink());
    else if (control == portSelector_)
        commitLinkSelector(portLink());
}

void MainWindow::controlEntered(QWidget* control)
{
    if (control == inputBox_)
        announceUnlessScreenReader(spoken::kInputPrompt);
    else if (control == clearButton_)
        announceUnlessScreenReader(spoken::kClearButton);
    else if (control == exitButton_)
        announceUnlessScreenReader(spoken::kExitButton);
    else if (control == modelSelector_)
        announceUnlessScreenReader(spoken::kModelPrompt);
    else if (control == speedSelector_)
        announceUnlessScreenReader(spoken::kSpeedPrompt);
    else if (control == portSelector_)
        announceUnlessScreenReader(spoken::kPortPrompt);
}

// The control that widget is, or belongs to (a selector's list).
QWidget* MainWindow::controlOf(QWidget* widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        if (std::find(controls_.begin(), controls_.end(), widget) != controls_.end())
            return widget;
    }
    return nullptr;
}

// --- Commands --------------------------------------------------------------

void MainWindow::convertInput()
{
    std::vector<char32_t> substituted;
    const std::string text = inputText(&substituted);
    announceSjis(text);
    reportInputChanges(inputBox_->takeCutText(), substituted);
    convertText(text);
    runPinCommand(PinCommand::SendCurrentLine);
}

void MainWindow::clearBoxes()
{
    raisedView_->clear();
    recessedView_->clear();
    inputBox_->clearAll();
    noticeLabel_->clear();
}

// Says and shows, once for this conversion, what the input box cut off at
// its limit and which characters stand as "〓" because code page 932 has
// no place for them.
void MainWindow::reportInputChanges(const QString& cutText, const std::vector<char32_t>& substituted)
{
    QStringList notices;
    if (!cutText.isEmpty())
        notices << QString::fromUtf8(spoken::kCutNotice)
                       .arg(kInputMaxCharacters)
                       .arg(characterCount(cutText))
                       .arg(abridged(cutText));
    if (!substituted.empty()) {
        QStringList names;
        for (char32_t c : substituted) {
            const QString name = QString::fromStdString(codePointName(c));
            if (!names.contains(name) && names.size() < kNoticeCharacters)
                names << name;
        }
        notices << QString::fromUtf8(spoken::kSubstitutedNotice)
                       .arg(static_cast<int>(substituted.size()))
                       .arg(names.join(QStringLiteral("、")));
    }
    noticeLabel_->setText(notices.join(QStringLiteral("　")));
    noticeLabel_->setToolTip(noticeLabel_->text());
    for (const QString& notice : notices)
        announce(notice.toUtf8().constData());
}

void MainWindow::modelSelectorLeft()
{
    if (!modelSelectionChanged())
        return;
    settings_.model = modelSelector_->currentIndex();
    saveSettings();
    runPinCommand(PinCommand::Init);
}

void MainWindow::commitLinkSelector(const LinkSelector& link)
{
    const std::string previous = settings_.*link.setting;
    readSelector(link);
    if (settings_.*link.setting != previous) {
        saveSettings();
        runPinCommand(PinCommand::Init);
    }
}

// --- Engine and pin display --------------------------------------------------

void MainWindow::convertText(const std::string& textSjis)
{
    const Translation translation = convert(*translator_, textSjis, *conversion_);
    // The conversion errors, in the order of their characters, once the
    // translation is done.
    for (const Diagnostic& error : translation.diagnostics)
        show(error.text, error.caption);
    if (!conversion_->drawn)
        return;
    pinLink_->takeTranslation(translation.cells);
    const Views& views = conversion_->views;
    const auto utf8 = [this](const std::string& sjis) { return linesFromCrLf(codec_->toUtf8(sjis)); };
    raisedView_->setPlainText(utf8(views.raised));
    recessedView_->setPlainText(utf8(views.recessed));
    QApplication::clipboard()->setText(utf8(views.clipboard));
    raisedView_->repaint();
    recessedView_->repaint();
}

void MainWindow::runPinCommand(PinCommand command)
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

void MainWindow::announce(const char* utf8) { announceSjis(codec_->toSjis(utf8)); }

void MainWindow::announceSjis(const std::string& textSjis)
{
    if (speechAvailable_)
        speech_.announce(textSjis.c_str());
}

void MainWindow::announceUnlessScreenReader(const char* utf8)
{
    if (!screenReader_->running())
        announce(utf8);
}

std::string MainWindow::inputText(std::vector<char32_t>* substituted) const
{
    const std::string sjis = codec_->toSjis(inputBox_->toPlainText().toStdString(), substituted);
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

// --- Settings ------------------------------------------------------------------

MainWindow::LinkSelector MainWindow::speedLink() const { return {speedSelector_, &Settings::speed, kSpeedItems}; }

MainWindow::LinkSelector MainWindow::portLink() const { return {portSelector_, &Settings::port, kPortItems}; }

void MainWindow::loadSettings()
{
    switch (sorelume::loadSettings(settingsFolder_, settings_)) {
    case LoadOutcome::CreateFailed:
        std::fprintf(stderr, "sorelume: cannot create %s%s; the defaults are used\n", settingsFolder_.c_str(),
                     kSettingsFileName);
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
// rewrites the whole file.
void MainWindow::saveSettings()
{
    readSelector(speedLink());
    readSelector(portLink());
    if (!sorelume::saveSettings(settingsFolder_, settings_))
        std::fprintf(stderr, "sorelume: cannot write %s%s\n", settingsFolder_.c_str(), kSettingsFileName);
}

// The setting takes the selected item's text; no selection leaves it as is.
void MainWindow::readSelector(const LinkSelector& link)
{
    const int index = link.selector->currentIndex();
    if (index >= 0 && index < static_cast<int>(link.items.size()))
        settings_.*link.setting = link.items[static_cast<std::size_t>(index)].text;
}

// Selects the item whose text is the setting; without one the selection
// stays as it is.
void MainWindow::showInSelector(const LinkSelector& link)
{
    if (const int index = itemIndexOf(link.items, settings_.*link.setting); index >= 0)
        link.selector->setCurrentIndex(index);
}

} // namespace sorelume
