// The main window: the input box, the two dot views, the clear and exit
// buttons and the three pin display selectors, with their event handlers.
#pragma once

#include "app/Settings.h"
#include "app/Vcl.h"
#include "engine/Messages.h"

#include <memory>
#include <string>

namespace sorelume {
class Codec;
struct Conversion;
class Tables;
class Translator;
class PinLink;
class Speech;
} // namespace sorelume

class TForm1 : public vcl::TForm, public sorelume::MessageBox {
    Q_OBJECT
public:
    // executableFolder holds the dictionaries, settingsFolder the settings
    // file; both end with '/'. A null pinLink gives the serial link.
    TForm1(sorelume::Speech& speech, std::unique_ptr<sorelume::PinLink> pinLink,
           std::string executableFolder, std::string settingsFolder);
    ~TForm1() override;

    // The creation handler. False when a dictionary file is missing (the
    // message has been shown): the program must end without the window.
    bool FormCreate();

    // MessageBox: a modal box with an OK button.
    void show(const char* textSjis, const char* captionSjis) override;
    using QWidget::show;

    // --- Controls -----------------------------------------------------------
    vcl::TLabel* Label1;
    vcl::TRichEdit* RichEdit1;  // input box
    vcl::TLabel* Label6;
    vcl::TComboBox* ComboBox1;  // model selector
    vcl::TButton* Clear1;
    vcl::TLabel* Label3;
    vcl::TLabel* Label10;
    vcl::TComboBox* ComboBox2;  // speed selector
    vcl::TLabel* Label11;
    vcl::TComboBox* ComboBox3;  // port selector
    vcl::TButton* Close1;
    vcl::TLabel* Label4;
    vcl::TLabel* Label2;
    vcl::TLabel* Label9;
    vcl::TLabel* Label7;
    vcl::TRichEdit* RichEdit2;  // raised-side view
    vcl::TLabel* Label5;
    vcl::TLabel* Label8;
    vcl::TRichEdit* RichEdit3;  // recessed-side view

    // --- Event handlers -----------------------------------------------------
    void RichEdit1KeyDown(QObject* Sender, vcl::WORD& Key, vcl::TShiftState Shift);
    void RichEdit1Enter(QObject* Sender);
    void Clear1Click(QObject* Sender);
    void Clear1Enter(QObject* Sender);
    void Close1Click(QObject* Sender);
    void Close1Enter(QObject* Sender);
    void ComboBox1Enter(QObject* Sender);
    void ComboBox1KeyDown(QObject* Sender, vcl::WORD& Key, vcl::TShiftState Shift);
    void ComboBox1Exit(QObject* Sender);
    void ComboBox2Enter(QObject* Sender);
    void ComboBox2KeyDown(QObject* Sender, vcl::WORD& Key, vcl::TShiftState Shift);
    void ComboBox2Exit(QObject* Sender);
    void ComboBox3Exit(QObject* Sender);

    // --- Settings and the selectors ----------------------------------------
    void LoadSettings();
    void SaveSettings();
    void ReadSpeedSelector();
    void ReadPortSelector();
    void ShowSpeedInSelector();
    void ShowPortInSelector();

    const sorelume::Settings& settings() const { return settings_; }
    sorelume::Conversion& conversion() { return *conversion_; }
    bool speechAvailable() const { return speechAvailable_; }
    const std::string& settingsFolder() const { return settingsFolder_; }

private:
    void createControls();
    void bindEvents();
    void Announce(const char* textSjis);
    // The input box's text in Shift-JIS, line breaks as CR LF.
    std::string inputText() const;
    void showViews();
    void clearBoxes();
    // Commits a selector index as the model index; -1 (nothing selected)
    // is no choice.
    bool modelSelectionChanged() const;

    sorelume::Speech& speech_;
    std::unique_ptr<sorelume::PinLink> pinLink_;
    std::string executableFolder_;
    std::string settingsFolder_;
    std::unique_ptr<sorelume::Codec> codec_;
    std::unique_ptr<sorelume::Tables> tables_;
    std::unique_ptr<sorelume::Translator> translator_;
    std::unique_ptr<sorelume::Conversion> conversion_;
    sorelume::Settings settings_;
    bool speechAvailable_ = false;
};

// The one window of the program, while it exists.
extern TForm1* Form1;
