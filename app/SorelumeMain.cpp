#include "app/SorelumeMain.h"

#include "app/PinLink.h"
#include "app/SpokenTexts.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "speech/Speech.h"
#include "text/Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

#include <algorithm>
#include <array>
#include <cstdio>

using namespace sorelume;
using vcl::TShiftState;
using vcl::WORD;

TForm1* Form1 = nullptr;

namespace {

// Items of the selectors; the index of a model item is its model index.
const QStringList kModelItems = {QStringLiteral("使用せず"), QStringLiteral("Braille Note BN40A"),
                                 QStringLiteral("Braille Note BN46C"), QStringLiteral("Braille Memo BM16")};
constexpr std::array<const char*, 4> kSpeedItems = {"4800", "9600", "19200", "38400"};
constexpr std::array<const char*, 6> kPortItems = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};

// The fixed-pitch font keeps the four rows of each Braille line aligned;
// the proportional one is the window's own.
const QString kFixedFont = QStringLiteral("IPAGothic");
const QString kProportionalFont = QStringLiteral("IPAPGothic");

constexpr int kInputMaxLength = 120;

template <std::size_t N>
QStringList itemList(const std::array<const char*, N>& items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// The index of the item whose text is value exactly, or -1.
template <std::size_t N>
int itemIndexOf(const std::array<const char*, N>& items, const std::string& value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (value == items[i])
            return static_cast<int>(i);
    }
    return -1;
}

QFont pixelFont(const QString& family, int pixels, bool fixedPitch)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    font.setFixedPitch(fixedPitch);
    return font;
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

} // namespace

TForm1::TForm1(Speech& speech, std::unique_ptr<PinLink> pinLink, std::string executableFolder,
               std::string settingsFolder)
    : speech_(speech),
      pinLink_(std::move(pinLink)),
      executableFolder_(std::move(executableFolder)),
      settingsFolder_(std::move(settingsFolder)),
      codec_(std::make_unique<Codec>()),
      conversion_(std::make_unique<Conversion>())
{
    if (!pinLink_)
        pinLink_ = makeSerialPinLink(*this);
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sorelume"));
    // A tool window: fixed size, no minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(814, 552);
    move(15, 48);
    setFont(pixelFont(kProportionalFont, 12, false));
    createControls();
    bindEvents();
}

TForm1::~TForm1()
{
    detachEvents();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createControls()
{
    Label1 = new vcl::TLabel("Label1", QStringLiteral("Sorelume　コンバータ"), this);
    Label1->setGeometry(136, 8, 416, 33);
    Label1->setFont(pixelFont(kFixedFont, 32, true));

    RichEdit1 = new vcl::TRichEdit("RichEdit1", this);
    RichEdit1->setGeometry(16, 56, 329, 81);
    RichEdit1->setFont(pixelFont(kFixedFont, 21, true));
    RichEdit1->MaxLength = kInputMaxLength;
    RichEdit1->WantReturns = false;
    RichEdit1->setTabStop(true);

    Label6 = new vcl::TLabel("Label6", QStringLiteral("ピンディス機種"), this);
    Label6->setGeometry(376, 64, 75, 12);
    ComboBox1 = new vcl::TComboBox("ComboBox1", kModelItems, this);
    ComboBox1->setGeometry(464, 56, 161, 20);

    Clear1 = new vcl::TButton("Clear1", QStringLiteral("クリア"), this);
    Clear1->setGeometry(672, 48, 81, 33);
    Label3 = new vcl::TLabel("Label3", QStringLiteral("Ctrl+X"), this);
    Label3->setGeometry(696, 88, 32, 12);

    Label10 = new vcl::TLabel("Label10", QStringLiteral("通信速度"), this);
    Label10->setGeometry(400, 90, 48, 12);
    ComboBox2 = new vcl::TComboBox("ComboBox2", itemList(kSpeedItems), this);
    ComboBox2->setGeometry(464, 85, 161, 20);

    Label11 = new vcl::TLabel("Label11", QStringLiteral("ポートNo．"), this);
    Label11->setGeometry(400, 115, 53, 12);
    ComboBox3 = new vcl::TComboBox("ComboBox3", itemList(kPortItems), this);
    ComboBox3->setGeometry(464, 113, 161, 20);

    Close1 = new vcl::TButton("Close1", QStringLiteral("終 了"), this);
    Close1->setGeometry(672, 112, 81, 33);
    Label4 = new vcl::TLabel("Label4", QStringLiteral("Ctrl+Q"), this);
    Label4->setGeometry(696, 152, 33, 12);

    Label2 = new vcl::TLabel("Label2", QStringLiteral("上のテキストボックスに文字をいれ、Enterキーを押してください"), this);
    Label2->setGeometry(16, 144, 445, 15);
    Label2->setFont(pixelFont(kFixedFont, 15, true));
    Label9 = new vcl::TLabel("Label9", QStringLiteral("  （変換後の点字２行分まで）"), this);
    Label9->setGeometry(16, 162, 211, 15);
    Label9->setFont(pixelFont(kFixedFont, 15, true));

    Label7 = new vcl::TLabel("Label7", QStringLiteral("凸面表示"), this);
    Label7->setGeometry(16, 181, 60, 15);
    Label7->setFont(pixelFont(kProportionalFont, 15, false));
    setTextColour(Label7, Qt::blue);
    RichEdit2 = new vcl::TRichEdit("RichEdit2", this);
    RichEdit2->setGeometry(16, 200, 777, 145);
    RichEdit2->setFont(pixelFont(kFixedFont, 11, true));
    RichEdit2->setTabStop(false);
    RichEdit2->setLineWrapMode(QPlainTextEdit::NoWrap);

    Label5 = new vcl::TLabel("Label5", QStringLiteral("テキスト表示された点字はクリップボードに取り込まれます"), this);
    Label5->setGeometry(248, 352, 405, 15);
    Label5->setFont(pixelFont(kFixedFont, 15, true));

    Label8 = new vcl::TLabel("Label8", QStringLiteral("凹面表示"), this);
    Label8->setGeometry(16, 365, 60, 15);
    Label8->setFont(pixelFont(kProportionalFont, 15, false));
    setTextColour(Label8, Qt::red);
    RichEdit3 = new vcl::TRichEdit("RichEdit3", this);
    RichEdit3->setGeometry(16, 392, 777, 145);
    RichEdit3->setFont(pixelFont(kFixedFont, 11, true));
    RichEdit3->setTabStop(false);
    RichEdit3->setReadOnly(true);
    RichEdit3->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    RichEdit3->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Labels size themselves to their text, so that a font wider than the
    // designed one never clips a caption such as "Ctrl+X".
    for (QLabel* label : findChildren<QLabel*>()) {
        const QSize wanted = label->sizeHint();
        if (wanted.width() > label->width() || wanted.height() > label->height())
            label->resize(std::max(wanted.width(), label->width()), std::max(wanted.height(), label->height()));
    }

    // Tab order: input box, clear, exit, model, speed, port; the views are
    // reached by the mouse only.
    setTabOrder(RichEdit1, Clear1);
    setTabOrder(Clear1, Close1);
    setTabOrder(Close1, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);

    // What a screen reader says for each control: its label.
    const auto describe = [](QWidget* control, const QString& name, const QString& description) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    };
    setAccessibleName(windowTitle());
    setAccessibleDescription(Label1->text());
    describe(RichEdit1, Label2->text(), Label9->text().trimmed());
    describe(Clear1, Clear1->text(), Label3->text());
    describe(Close1, Close1->text(), Label4->text());
    describe(ComboBox1, Label6->text(), Label6->text());
    describe(ComboBox2, Label10->text(), Label10->text());
    describe(ComboBox3, Label11->text(), Label11->text());
    describe(RichEdit2, Label7->text(), Label5->text());
    describe(RichEdit3, Label8->text(), Label5->text());
    Label6->setBuddy(ComboBox1);
    Label10->setBuddy(ComboBox2);
    Label11->setBuddy(ComboBox3);
    Label7->setBuddy(RichEdit2);
    Label8->setBuddy(RichEdit3);
}

void TForm1::bindEvents()
{
    using namespace std::placeholders;
    RichEdit1->OnEnter = [this](QObject* sender) { RichEdit1Enter(sender); };
    RichEdit1->OnKeyDown = [this](QObject* s, WORD& k, TShiftState m) { RichEdit1KeyDown(s, k, m); };
    Clear1->OnClick = [this](QObject* sender) { Clear1Click(sender); };
    Clear1->OnEnter = [this](QObject* sender) { Clear1Enter(sender); };
    Close1->OnClick = [this](QObject* sender) { Close1Click(sender); };
    Close1->OnEnter = [this](QObject* sender) { Close1Enter(sender); };
    ComboBox1->OnEnter = [this](QObject* sender) { ComboBox1Enter(sender); };
    ComboBox1->OnExit = [this](QObject* sender) { ComboBox1Exit(sender); };
    ComboBox1->OnKeyDown = [this](QObject* s, WORD& k, TShiftState m) { ComboBox1KeyDown(s, k, m); };
    ComboBox2->OnEnter = [this](QObject* sender) { ComboBox2Enter(sender); };
    ComboBox2->OnExit = [this](QObject* sender) { ComboBox2Exit(sender); };
    ComboBox2->OnKeyDown = [this](QObject* s, WORD& k, TShiftState m) { ComboBox2KeyDown(s, k, m); };
    // The port selector shares the speed selector's enter and key handlers.
    ComboBox3->OnEnter = [this](QObject* sender) { ComboBox2Enter(sender); };
    ComboBox3->OnExit = [this](QObject* sender) { ComboBox3Exit(sender); };
    ComboBox3->OnKeyDown = [this](QObject* s, WORD& k, TShiftState m) { ComboBox2KeyDown(s, k, m); };

    for (vcl::TRichEdit* edit : {RichEdit1, RichEdit2, RichEdit3})
        addControl(edit, edit);
    for (vcl::TButton* button : {Clear1, Close1})
        addControl(button, button);
    for (vcl::TComboBox* combo : {ComboBox1, ComboBox2, ComboBox3})
        addControl(combo, combo);
}

bool TForm1::FormCreate()
{
    speechAvailable_ = speech_.available();
    LoadSettings();
    if (settings_.model > 0)
        pinLink_->initPinDisplay(settings_);
    ShowSpeedInSelector();
    ShowPortInSelector();
    ComboBox1->setItemIndex(settings_.model);
    ComboBox1->repaint();
    ComboBox2->repaint();
    ComboBox3->repaint();
    tables_ = Tables::load(executableFolder_);
    if (!tables_->loaded()) {
        show(tables_->message().c_str(), tables_->caption().c_str());
        return false;
    }
    translator_ = std::make_unique<Translator>(*tables_);
    conversion_->shown = 0;
    return true;
}

void TForm1::show(const char* textSjis, const char* captionSjis)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(codec_->toUtf8(captionSjis)),
                    QString::fromStdString(codec_->toUtf8(textSjis)), QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    box.exec();
}

void TForm1::Announce(const char* textSjis)
{
    if (speechAvailable_)
        speech_.announce(textSjis);
}

std::string TForm1::inputText() const
{
    const std::string sjis = codec_->toSjis(RichEdit1->toPlainText().toStdString());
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

void TForm1::showViews()
{
    if (!conversion_->drawn)
        return;
    const Views& views = conversion_->views;
    RichEdit2->setPlainText(linesFromCrLf(codec_->toUtf8(views.raised)));
    RichEdit3->setPlainText(linesFromCrLf(codec_->toUtf8(views.recessed)));
    QApplication::clipboard()->setText(linesFromCrLf(codec_->toUtf8(views.clipboard)));
    RichEdit2->repaint();
    RichEdit3->repaint();
}

void TForm1::clearBoxes()
{
    RichEdit2->Clear();
    RichEdit3->Clear();
    RichEdit1->Clear();
}

// --- Input box -------------------------------------------------------------

void TForm1::RichEdit1KeyDown(QObject*, WORD& Key, TShiftState Shift)
{
    const int model = settings_.model;
    switch (Key) {
    case vcl::VK_RETURN: {
        const std::string text = inputText();
        Announce(text.c_str());
        const Translation translation = convert(*translator_, text, *conversion_);
        // The conversion errors, in the order of their characters.
        for (const Diagnostic& error : translation.diagnostics)
            show(error.text, error.caption);
        showViews();
        pinLink_->sendCurrentLine(model, *conversion_);
        break;
    }
    case vcl::VK_LEFT:
        if (Shift.ctrlAlt())
            pinLink_->panLeft(model, *conversion_);
        break;
    case vcl::VK_UP:
        if (Shift.ctrlAlt())
            pinLink_->lineUp(model, *conversion_);
        break;
    case vcl::VK_RIGHT:
        if (Shift.ctrlAlt())
            pinLink_->panRight(model, *conversion_);
        break;
    case vcl::VK_DOWN:
        if (Shift.ctrlAlt())
            pinLink_->lineDown(model, *conversion_);
        break;
    case 'K':
        if (Shift.ctrlOnly())
            Announce(inputText().c_str());
        break;
    case 'Q':
        if (Shift.ctrlOnly()) {
            Announce(spoken::kEnd);
            close();
        }
        break;
    case 'T':
        if (Shift.ctrlOnly())
            FocusControl(ComboBox1);
        break;
    case 'X':
        if (Shift.ctrlOnly()) {
            clearBoxes();
            Announce(spoken::kClear);
            FocusControl(RichEdit1);
        }
        break;
    case vcl::VK_F1:
        if (Shift.none())
            Announce(spoken::kKeyHelp);
        break;
    default:
        break;
    }
}

void TForm1::RichEdit1Enter(QObject*) { Announce(spoken::kInputPrompt); }

// --- Buttons -----------------------------------------------------------------

void TForm1::Clear1Click(QObject*)
{
    clearBoxes();
    FocusControl(RichEdit1);
}

void TForm1::Clear1Enter(QObject*) { Announce(spoken::kClearButton); }

void TForm1::Close1Click(QObject*) { close(); }

void TForm1::Close1Enter(QObject*) { Announce(spoken::kExitButton); }

// --- Model selector ------------------------------------------------------------

bool TForm1::modelSelectionChanged() const
{
    const int selected = ComboBox1->ItemIndex();
    return selected >= 0 && selected != settings_.model;
}

void TForm1::ComboBox1Enter(QObject*) { Announce(spoken::kModelPrompt); }

void TForm1::ComboBox1KeyDown(QObject*, WORD& Key, TShiftState)
{
    if (Key == vcl::VK_RETURN) {
        if (modelSelectionChanged()) {
            settings_.model = ComboBox1->ItemIndex();
            SaveSettings();
        }
        pinLink_->initPinDisplay(settings_);
        FocusControl(RichEdit1);
    } else if (Key == vcl::VK_ESCAPE) {
        ComboBox1->setItemIndex(settings_.model);
        ComboBox1->repaint();
        if (settings_.model >= 0 && settings_.model < static_cast<int>(std::size(spoken::kModelNames)))
            Announce(spoken::kModelNames[settings_.model]);
        FocusControl(RichEdit1);
    }
}

void TForm1::ComboBox1Exit(QObject*)
{
    if (!modelSelectionChanged())
        return;
    settings_.model = ComboBox1->ItemIndex();
    SaveSettings();
    pinLink_->initPinDisplay(settings_);
}

// --- Speed and port selectors ----------------------------------------------------

void TForm1::ComboBox2Enter(QObject*) { Announce(spoken::kSpeedPrompt); }

void TForm1::ComboBox2KeyDown(QObject*, WORD& Key, TShiftState)
{
    const std::string previous = settings_.speed;
    ReadSpeedSelector();
    if (Key == vcl::VK_RETURN) {
        if (settings_.speed != previous) {
            SaveSettings();
            pinLink_->initPinDisplay(settings_);
        }
        FocusControl(RichEdit1);
    } else if (Key == vcl::VK_ESCAPE) {
        settings_.speed = previous;
        ShowSpeedInSelector();
        ComboBox2->repaint();
        Announce(settings_.speed.c_str());
        FocusControl(RichEdit1);
    }
}

void TForm1::ComboBox2Exit(QObject*)
{
    const std::string previous = settings_.speed;
    ReadSpeedSelector();
    if (settings_.speed != previous) {
        SaveSettings();
        pinLink_->initPinDisplay(settings_);
    }
}

void TForm1::ComboBox3Exit(QObject*)
{
    const std::string previous = settings_.port;
    ReadPortSelector();
    if (settings_.port != previous) {
        SaveSettings();
        pinLink_->initPinDisplay(settings_);
    }
}

// --- Settings ---------------------------------------------------------------------

void TForm1::LoadSettings()
{
    switch (loadSettings(settingsFolder_, settings_)) {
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

void TForm1::SaveSettings()
{
    ReadSpeedSelector();
    ReadPortSelector();
    if (!saveSettings(settingsFolder_, settings_))
        std::fprintf(stderr, "sorelume: cannot write %s%s\n", settingsFolder_.c_str(), kSettingsFileName);
}

void TForm1::ReadSpeedSelector()
{
    const int index = ComboBox2->ItemIndex();
    if (index >= 0 && index < static_cast<int>(kSpeedItems.size()))
        settings_.speed = kSpeedItems[static_cast<std::size_t>(index)];
}

void TForm1::ReadPortSelector()
{
    const int index = ComboBox3->ItemIndex();
    if (index >= 0 && index < static_cast<int>(kPortItems.size()))
        settings_.port = kPortItems[static_cast<std::size_t>(index)];
}

void TForm1::ShowSpeedInSelector()
{
    if (const int index = itemIndexOf(kSpeedItems, settings_.speed); index >= 0)
        ComboBox2->setItemIndex(index);
}

void TForm1::ShowPortInSelector()
{
    if (const int index = itemIndexOf(kPortItems, settings_.port); index >= 0)
        ComboBox3->setItemIndex(index);
}
