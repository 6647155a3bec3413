// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/MainWindow.h"

#include "app/ControlPanel.h"
#include "app/InputBox.h"
#include "app/SelectorAccessibility.h"
#include "app/Selectors.h"
#include "app/SpokenTexts.h"
#include "app/TextAccessibility.h"
#include "convert/Limits.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace sorelume {

namespace {

// The fixed-pitch font keeps the four rows of each Braille line aligned;
// the proportional one is the window's own.
const QString kFixedFont = QStringLiteral("IPAGothic");
const QString kProportionalFont = QStringLiteral("IPAPGothic");

// The window's designed font height; a larger desktop font grows the
// window's text by the same factor.
constexpr double kDesignedFontPixels = 12.0;
constexpr int kViewFontPixels = 11;
// Unicode Braille needs larger characters than the dot art to be told apart.
constexpr int kBrailleFontPixels = 22;
constexpr int kZoomStep = 25;
constexpr int kMinZoom = 50;
constexpr int kMaxZoom = 300;
// Text lines a view shows at least; it scrolls for the rest.
constexpr int kViewMinimumRows = 2;
// Text contrast asked for at least (WCAG AA for normal text).
constexpr double kMinimumContrast = 4.5;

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

double relativeLuminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The colour nearest to wanted, on the way to plain, that stands out from
// background by kMinimumContrast (plain is the style's text colour).
QColor readableColour(QColor wanted, const QColor& plain, const QColor& background)
{
    for (int step = 0; step <= 10 && contrastRatio(wanted, background) < kMinimumContrast; ++step) {
        const float t = static_cast<float>(step) / 10.0f;
        wanted = QColor::fromRgbF(wanted.redF() * (1 - t) + plain.redF() * t,
                                  wanted.greenF() * (1 - t) + plain.greenF() * t,
                                  wanted.blueF() * (1 - t) + plain.blueF() * t);
    }
    return wanted;
}

// The height of rows text lines of widget's font in a text view.
int textRowsHeight(const QPlainTextEdit* view, int rows)
{
    const int margins = 2 * (view->frameWidth() + qCeil(view->document()->documentMargin()));
    return rows * view->fontMetrics().lineSpacing() + margins;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), scale_(desktopFontScale())
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Sorelume"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("sorelume")));
    setFont(pixelFont(kProportionalFont, scaled(12), false));
    createControls();
    createActions();
    createMenus();
    layOutControls();
    describeControls();
    setReadableColours();
    // The window is worked from the keyboard: styles draw their own focus
    // marks from the start, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

MainWindow::~MainWindow() = default;

int MainWindow::scaled(int designedPixels) const { return qRound(designedPixels * scale_); }

void MainWindow::createControls()
{
    panel_ = new ControlPanel(this);
    panel_->setObjectName(QStringLiteral("controlPanel"));
    setCentralWidget(panel_);

    const auto label = [this](const char* name, const QString& text, int pixels, bool fixedPitch) {
        auto* created = new QLabel(text, panel_);
        created->setObjectName(QLatin1String(name));
        if (pixels > 0)
            created->setFont(pixelFont(fixedPitch ? kFixedFont : kProportionalFont, scaled(pixels), fixedPitch));
        return created;
    };
    const auto selector = [this](const char* name, SelectorItems items) {
        auto* created = new QComboBox(panel_);
        // Before anything asks for its accessible interface, which Qt keeps.
        exposeSelectorValue(created);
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
    const auto textView = [this](const char* name) {
        auto* created = new QPlainTextEdit(panel_);
        created->setObjectName(QLatin1String(name));
        created->setTabChangesFocus(true);
        created->setLineWrapMode(QPlainTextEdit::NoWrap);
        return created;
    };

    title_ = label("title", QStringLiteral("Sorelume　コンバータ"), 24, true);
    title_->setAlignment(Qt::AlignHCenter);

    inputBox_ = new InputBox(limits::kInputBoxCharacters, panel_);
    // Before anything asks for its accessible interface, which Qt keeps.
    exposeTextInCharacters(inputBox_);
    inputBox_->setObjectName(QStringLiteral("inputBox"));
    inputBox_->setFont(pixelFont(kFixedFont, scaled(21), true));
    inputBox_->setFocusPolicy(Qt::StrongFocus);

    modelLabel_ = label("modelLabel", QStringLiteral("ピンディス機種"), 0, false);
    modelSelector_ = selector("modelSelector", kModelItems);
    speedLabel_ = label("speedLabel", QStringLiteral("通信速度"), 0, false);
    speedSelector_ = selector("speedSelector", kSpeedItems);
    portLabel_ = label("portLabel", QStringLiteral("ポートNo．"), 0, false);
    portSelector_ = selector("portSelector", kPortItems);
    systemLabel_ = label("systemLabel", QString::fromUtf8(spoken::kSystemName), 0, false);
    systemSelector_ = selector("systemSelector", kSystemItems);
    clearButton_ = button("clearButton", QStringLiteral("クリア"));
    clearKey_ = label("clearKey", QStringLiteral("Ctrl+X"), 0, false);
    exitButton_ = button("exitButton", QStringLiteral("終 了"));
    exitKey_ = label("exitKey", QStringLiteral("Ctrl+Q"), 0, false);

    inputHint_ = label("inputHint", QStringLiteral("上のテキストボックスに文字をいれ、Enterキーを押してください"), 15, true);
    lineNote_ = label("lineNote", QString::fromUtf8(spoken::kAllLinesNote), 15, true);
    notice_ = label("notice", QString(), 15, true);
    // Long texts wrap at the window's edge instead of widening it or being cut.
    for (QLabel* wide : {inputHint_, lineNote_, notice_})
        wide->setWordWrap(true);
    // The notice only says what the last conversion met: a label, not a control.
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->hide();

    brailleCaption_ = label("brailleCaption", QString::fromUtf8(spoken::kBrailleTextCaption), 15, false);
    brailleText_ = textView("brailleText");
    brailleText_->setReadOnly(true);
    // Read with the arrow keys as any text: a screen reader follows the caret.
    brailleText_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    brailleText_->setFocusPolicy(Qt::StrongFocus);

    raisedCaption_ = label("raisedCaption", QStringLiteral("凸面表示"), 15, false);
    raisedView_ = textView("raisedView");
    raisedView_->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab

    clipboardNote_ = label("clipboardNote", QStringLiteral("テキスト表示された点字はクリップボードに取り込まれます"), 15, true);
    clipboardNote_->setWordWrap(true);

    recessedCaption_ = label("recessedCaption", QStringLiteral("凹面表示"), 15, false);
    recessedView_ = textView("recessedView");
    recessedView_->setFocusPolicy(Qt::ClickFocus);
    recessedView_->setReadOnly(true);
    recessedView_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setViewZoom(100);

    controls_ = {inputBox_,     brailleText_,  clearButton_,    exitButton_, modelSelector_,
                 speedSelector_, portSelector_, systemSelector_, raisedView_, recessedView_};

    // Tab order: input box, Braille text, clear, exit, model, speed, port,
    // Braille system;
    // the dot views are reached by the mouse only.
    setTabOrder(inputBox_, brailleText_);
    setTabOrder(brailleText_, clearButton_);
    setTabOrder(clearButton_, exitButton_);
    setTabOrder(exitButton_, modelSelector_);
    setTabOrder(modelSelector_, speedSelector_);
    setTabOrder(speedSelector_, portSelector_);
    setTabOrder(portSelector_, systemSelector_);
}

void MainWindow::createActions()
{
    const auto action = [this](const char* name, const QString& text, QList<QKeySequence> keys) {
        auto* created = new QAction(text, this);
        created->setObjectName(QLatin1String(name));
        created->setShortcuts(keys);
        created->setShortcutContext(Qt::WindowShortcut);
        addAction(created);
        return created;
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    actions_.convert = action("convertAction", tr("&Convert"), {});
    actions_.reread = action("rereadAction", tr("&Read the text again"), {QKeySequence(Qt::CTRL | Qt::Key_K)});
    actions_.clear = action("clearAction", tr("C&lear"), {QKeySequence(Qt::CTRL | Qt::Key_X)});
    actions_.copyUnicode = action("copyUnicodeAction", tr("Copy as &Unicode Braille"),
                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    actions_.quit = action("quitAction", tr("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    actions_.chooseModel = action("chooseModelAction", tr("Choose the pin &display model"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_T)});
    // Ctrl+Alt and an arrow, and Alt and an arrow for desktops that take
    // Ctrl+Alt and the arrows to switch workspaces.
    actions_.previousLine = action("previousLineAction", tr("&Previous Braille line"),
                                   {QKeySequence(ctrlAlt | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Up)});
    actions_.nextLine = action("nextLineAction", tr("&Next Braille line"),
                               {QKeySequence(ctrlAlt | Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Down)});
    actions_.panLeft = action("panLeftAction", tr("Pan the pin display &left"),
                              {QKeySequence(ctrlAlt | Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_Left)});
    actions_.panRight = action("panRightAction", tr("Pan the pin display &right"),
                               {QKeySequence(ctrlAlt | Qt::Key_Right), QKeySequence(Qt::ALT | Qt::Key_Right)});
    // Several keys for the same sizes; a key bound twice would make both
    // bindings ambiguous.
    QList<QKeySequence> zoomInKeys = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                    QKeySequence(Qt::CTRL | Qt::Key_Semicolon)}) {
        if (!zoomInKeys.contains(key))
            zoomInKeys << key;
    }
    QList<QKeySequence> zoomOutKeys = QKeySequence::keyBindings(QKeySequence::ZoomOut);
    if (!zoomOutKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Minus)))
        zoomOutKeys << QKeySequence(Qt::CTRL | Qt::Key_Minus);
    actions_.zoomIn = action("zoomInAction", tr("&Larger Braille"), zoomInKeys);
    actions_.zoomOut = action("zoomOutAction", tr("&Smaller Braille"), zoomOutKeys);
    actions_.zoomReset = action("zoomResetAction", tr("&Usual size"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    actions_.keyHelp = action("keyHelpAction", tr("&Key help"), {QKeySequence(Qt::Key_F1)});
    actions_.manual = action("manualAction", tr("&Manual"), {QKeySequence(Qt::SHIFT | Qt::Key_F1)});
    actions_.about = action("aboutAction", tr("&About Sorelume"), {});

    // The line keys belong to the input box and the Braille text: elsewhere
    // Alt and an arrow keep their own meaning (Alt+Down opens a selector).
    for (QAction* lineKey : {actions_.previousLine, actions_.nextLine, actions_.panLeft, actions_.panRight}) {
        removeAction(lineKey);
        lineKey->setShortcutContext(Qt::WidgetShortcut);
        inputBox_->addAction(lineKey);
        brailleText_->addAction(lineKey);
    }
    // The input box gives the window the keys it would otherwise use for
    // editing (Ctrl+K, Ctrl+X).
    QList<QKeySequence> commandKeys;
    for (QAction* command : QWidget::actions())
        commandKeys << command->shortcuts();
    for (QAction* lineKey : {actions_.previousLine, actions_.nextLine, actions_.panLeft, actions_.panRight})
        commandKeys << lineKey->shortcuts();
    inputBox_->setCommandKeys(commandKeys);

    connect(actions_.zoomIn, &QAction::triggered, this, [this] { setViewZoom(viewZoom_ + kZoomStep); });
    connect(actions_.zoomOut, &QAction::triggered, this, [this] { setViewZoom(viewZoom_ - kZoomStep); });
    connect(actions_.zoomReset, &QAction::triggered, this, [this] { setViewZoom(100); });
    connect(actions_.quit, &QAction::triggered, this, &QWidget::close);
    connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // Enter converts in the input box; the menu says so.
    actions_.convert->setText(actions_.convert->text() + QStringLiteral("\tEnter"));
    file->addActions({actions_.convert, actions_.reread, actions_.clear, actions_.copyUnicode});
    file->addSeparator();
    file->addAction(actions_.quit);

    QMenu* display = menuBar()->addMenu(tr("&Display"));
    display->setObjectName(QStringLiteral("displayMenu"));
    display->addActions({actions_.previousLine, actions_.nextLine, actions_.panLeft, actions_.panRight});
    display->addSeparator();
    display->addAction(actions_.chooseModel);
    display->addSeparator();
    display->addActions({actions_.zoomIn, actions_.zoomOut, actions_.zoomReset});

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addActions({actions_.keyHelp, actions_.manual});
    help->addSeparator();
    help->addAction(actions_.about);
}

// Qt layouts only: every size follows from the fonts, the window can be
// resized, and the views scroll when it is small.
void MainWindow::layOutControls()
{
    const int gap = scaled(8);
    auto* page = new QVBoxLayout(panel_);
    page->setContentsMargins(scaled(16), scaled(8), scaled(16), scaled(12));
    page->setSpacing(scaled(4));
    page->addWidget(title_);

    // The input box and its notes; the selectors, their labels before them;
    // the buttons with their keys below them.
    auto* inputColumn = new QVBoxLayout;
    inputColumn->setSpacing(scaled(4));
    inputColumn->addWidget(inputBox_, 1);
    inputColumn->addWidget(inputHint_);
    inputColumn->addWidget(lineNote_);
    inputBox_->setMinimumHeight(textRowsHeight(inputBox_, 2));
    inputBox_->setMinimumWidth(inputBox_->fontMetrics().horizontalAdvance(QStringLiteral("あ")) * 10);

    auto* selectorGrid = new QGridLayout;
    selectorGrid->setHorizontalSpacing(gap);
    selectorGrid->setVerticalSpacing(gap);
    const std::pair<QLabel*, QComboBox*> rows[] = {
        {modelLabel_, modelSelector_}, {speedLabel_, speedSelector_}, {portLabel_, portSelector_},
        {systemLabel_, systemSelector_}};
    for (int row = 0; row < 4; ++row) {
        rows[row].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        selectorGrid->addWidget(rows[row].first, row, 0);
        selectorGrid->addWidget(rows[row].second, row, 1);
    }
    selectorGrid->setRowStretch(4, 1);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(scaled(2));
    for (const auto& [button, keyLabel] : {std::pair{clearButton_, clearKey_}, std::pair{exitButton_, exitKey_}}) {
        buttonColumn->addWidget(button);
        keyLabel->setAlignment(Qt::AlignHCenter);
        buttonColumn->addWidget(keyLabel);
    }
    buttonColumn->addStretch();

    auto* upper = new QHBoxLayout;
    upper->setSpacing(scaled(24));
    upper->addLayout(inputColumn, 1);
    upper->addLayout(selectorGrid);
    upper->addLayout(buttonColumn);
    page->addLayout(upper);
    // The notice takes the window's whole width, so that a long one needs few lines.
    page->addWidget(notice_);

    // The three views, each with its caption before it; the clipboard note
    // between the dot views.
    auto* views = new QGridLayout;
    views->setHorizontalSpacing(gap);
    views->setVerticalSpacing(scaled(4));
    const std::pair<QLabel*, QPlainTextEdit*> viewRows[] = {
        {brailleCaption_, brailleText_}, {raisedCaption_, raisedView_}, {recessedCaption_, recessedView_}};
    int row = 0;
    for (const auto& [caption, view] : viewRows) {
        if (view == recessedView_) {
            views->addWidget(clipboardNote_, row, 1);
            ++row;
        }
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        views->addWidget(caption, row, 0, Qt::AlignTop);
        views->addWidget(view, row, 1);
        views->setRowStretch(row, view == brailleText_ ? 1 : 2);
        ++row;
    }
    views->setColumnStretch(1, 1);
    page->addLayout(views, 1);

    // The views are as wide as the designed window at the usual size, and
    // no higher than the room the screen leaves; they scroll for the rest.
    for (QPlainTextEdit* view : {brailleText_, raisedView_, recessedView_})
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The first size: the designed one grown with the font, within the
    // screen, and never below what the layout needs.
    QSize size(scaled(814), scaled(552));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size.expandedTo(minimumSizeHint()));
}

// What a screen reader says for each control: its label, and what to do.
void MainWindow::describeControls()
{
    const auto describe = [](QWidget* control, const QString& name, const QString& description) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    };
    describe(this, windowTitle(), title_->text());
    describe(inputBox_, inputHint_->text(), lineNote_->text().trimmed());
    describe(clearButton_, clearButton_->text(), clearKey_->text());
    describe(exitButton_, exitButton_->text(), exitKey_->text());
    describe(modelSelector_, modelLabel_->text(), {});
    describe(speedSelector_, speedLabel_->text(), {});
    describe(portSelector_, portLabel_->text(), {});
    describe(systemSelector_, systemLabel_->text(), {});
    describe(brailleText_, brailleCaption_->text(), {});
    describe(raisedView_, raisedCaption_->text(), clipboardNote_->text());
    describe(recessedView_, recessedCaption_->text(), clipboardNote_->text());
    modelLabel_->setBuddy(modelSelector_);
    speedLabel_->setBuddy(speedSelector_);
    portLabel_->setBuddy(portSelector_);
    systemLabel_->setBuddy(systemSelector_);
    brailleCaption_->setBuddy(brailleText_);
    raisedCaption_->setBuddy(raisedView_);
    recessedCaption_->setBuddy(recessedView_);
}

// The captions keep their colours (blue raised, red recessed) as far as the
// window's background leaves them readable.
void MainWindow::setReadableColours()
{
    const QColor background = palette().color(QPalette::Window);
    const QColor plain = palette().color(QPalette::WindowText);
    for (const auto& [caption, colour] : {std::pair{raisedCaption_, QColor(Qt::blue)},
                                          std::pair{recessedCaption_, QColor(0xb0, 0x00, 0x00)}}) {
        QPalette captionPalette = caption->palette();
        captionPalette.setColor(QPalette::WindowText, readableColour(colour, plain, background));
        caption->setPalette(captionPalette);
    }
}

QWidget* MainWindow::controlOf(QWidget* widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        if (std::find(controls_.begin(), controls_.end(), widget) != controls_.end())
            return widget;
    }
    return nullptr;
}

void MainWindow::ringControl(QWidget* control) { panel_->setFocusedControl(control); }

void MainWindow::describeForScreenReader(bool shown)
{
    const std::pair<QWidget*, const char*> prompts[] = {
        {modelSelector_, spoken::kModelPrompt}, {speedSelector_, spoken::kSpeedPrompt},
        {portSelector_, spoken::kPortPrompt},   {systemSelector_, spoken::kSystemPrompt},
        {brailleText_, spoken::kBrailleTextPrompt}};
    for (const auto& [control, prompt] : prompts) {
        const QString description = shown ? QString::fromUtf8(prompt) : QString();
        // Unchanged, no event: a screen reader may speak a new description.
        if (control->accessibleDescription() != description)
            control->setAccessibleDescription(description);
    }
}

void MainWindow::showBraille(const QString& raised, const QString& recessed, const QString& unicode)
{
    raisedView_->setPlainText(raised);
    recessedView_->setPlainText(recessed);
    brailleText_->setPlainText(unicode);
}

void MainWindow::showBrailleLine(int line)
{
    const QTextBlock block = brailleText_->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    brailleText_->setTextCursor(cursor);
    brailleText_->ensureCursorVisible();
}

void MainWindow::clearBoxes()
{
    raisedView_->clear();
    recessedView_->clear();
    brailleText_->clear();
    inputBox_->clearAll();
    notice_->clear();
}

void MainWindow::showNotice(const QString& text)
{
    notice_->setText(text);
    // Without a notice its line goes to the views.
    notice_->setVisible(!text.isEmpty());
    notice_->setAccessibleName(text);
}

QString MainWindow::notice() const { return notice_->text(); }

void MainWindow::setViewZoom(int percent)
{
    viewZoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    const auto zoomed = [this](int pixels) { return std::max(1, qRound(pixels * scale_ * viewZoom_ / 100.0)); };
    for (QPlainTextEdit* view : {raisedView_, recessedView_})
        view->setFont(pixelFont(kFixedFont, zoomed(kViewFontPixels), true));
    brailleText_->setFont(pixelFont(kFixedFont, zoomed(kBrailleFontPixels), true));
    // The views keep a few rows at any size; the window may shrink them to that.
    // Two rows of dot art and one of Braille still fit a 1280 × 800 screen
    // at twice the usual font, with a notice of three lines.
    for (QPlainTextEdit* view : {raisedView_, recessedView_})
        view->setMinimumHeight(textRowsHeight(view, kViewMinimumRows));
    brailleText_->setMinimumHeight(textRowsHeight(brailleText_, 1));
    for (QPlainTextEdit* view : {brailleText_, raisedView_, recessedView_})
        view->setMinimumWidth(scaled(200));
}

} // namespace sorelume
