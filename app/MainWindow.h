// SPDX-License-Identifier: LGPL-2.1-or-later
// The main window: the input box, the two dot views, the clear and exit
// buttons and the three pin display selectors, what each key does there and
// what is spoken.
#pragma once

#include "app/Selectors.h"
#include "settings/Settings.h"
#include "engine/Messages.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sorelume {

class Codec;
class ControlPanel;
struct Conversion;
class InputBox;
class PinLink;
class ScreenReaderStatus;
class Speech;
class Tables;
class Translator;

class MainWindow final : public QMainWindow, public MessageBox {
    Q_OBJECT
public:
    // executableFolder holds the dictionaries, settingsFolder the settings
    // file; both end with '/'. A null pinLink gives the serial link, a null
    // screenReader the desktop's accessibility status.
    MainWindow(Speech& speech, std::unique_ptr<PinLink> pinLink, std::string executableFolder,
               std::string settingsFolder, std::unique_ptr<ScreenReaderStatus> screenReader = nullptr);
    ~MainWindow() override;

    // The start-up work before the window is shown: settings, pin display,
    // selectors, dictionaries. False when a dictionary file is missing (the
    // message has been shown): the program must end without the window.
    bool start();

    // MessageBox: a modal box with an OK button; its caption and text are
    // also spoken.
    void show(const char* textSjis, const char* captionSjis) override;
    using QWidget::show;

    // The control that last received the focus (the views included).
    QWidget* currentControl() const { return currentControl_; }
    const Settings& settings() const { return settings_; }
    Conversion& conversion() { return *conversion_; }
    bool speechAvailable() const { return speechAvailable_; }
    // Size of the dot views' text, in percent of the designed size.
    int viewZoom() const { return viewZoom_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PinCommand { Init, SendCurrentLine, PanLeft, PanRight, LineUp, LineDown };
    // The speed or the port selector with the setting it shows.
    struct LinkSelector {
        QComboBox* selector;
        std::string Settings::*setting;
        SelectorItems items;
    };

    void createControls();
    void layOutControls();
    void describeControls();
    void createZoomShortcuts();
    int scaled(int designedPixels) const;

    // Keys, before the control handles them itself.
    void inputBoxKeyPressed(const QKeyEvent& key);
    void modelSelectorKeyPressed(const QKeyEvent& key);
    void linkSelectorKeyPressed(const LinkSelector& link, const QKeyEvent& key);

    // Focus: the control left is handled before the control entered.
    void focusChanged(QWidget* old, QWidget* now);
    void moveFocusTo(QWidget* control);
    void switchControl(QWidget* control);
    void controlLeft(QWidget* control);
    void controlEntered(QWidget* control);
    QWidget* controlOf(QWidget* widget) const;

    // Commands.
    void convertInput();
    void clearBoxes();
    void commitLinkSelector(const LinkSelector& link);
    void modelSelectorLeft();
    bool modelSelectionChanged() const;
    void setViewZoom(int percent);

    // The translation engine and the pin display: every call into them.
    void convertText(const std::string& textSjis);
    void runPinCommand(PinCommand command);

    // Speech. announce() speaks what only this program knows; prompts and
    // selector values are left to a screen reader while one runs.
    void announce(const char* utf8);
    void announceSjis(const std::string& textSjis);
    void announceUnlessScreenReader(const char* utf8);
    void reportInputChanges(const QString& cutText, const std::vector<char32_t>& substituted);

    // The input box's text in Shift-JIS, line breaks as CR LF; characters
    // that code page 932 cannot hold are added to substituted when given.
    std::string inputText(std::vector<char32_t>* substituted = nullptr) const;

    // Settings and the selectors.
    void loadSettings();
    void saveSettings();
    void readSelector(const LinkSelector& link);
    void showInSelector(const LinkSelector& link);
    LinkSelector speedLink() const;
    LinkSelector portLink() const;

    Speech& speech_;
    std::unique_ptr<PinLink> pinLink_;
    std::unique_ptr<ScreenReaderStatus> screenReader_;
    std::string executableFolder_;
    std::string settingsFolder_;
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<Tables> tables_;
    std::unique_ptr<Translator> translator_;
    std::unique_ptr<Conversion> conversion_;
    Settings settings_;
    bool speechAvailable_ = false;
    double scale_ = 1.0;
    int viewZoom_ = 100;

    ControlPanel* panel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    InputBox* inputBox_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    QComboBox* modelSelector_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QLabel* clearKeyLabel_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QComboBox* speedSelector_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QComboBox* portSelector_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QLabel* exitKeyLabel_ = nullptr;
    QLabel* inputHint_ = nullptr;
    QLabel* lineLimitNote_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QLabel* raisedCaption_ = nullptr;
    QPlainTextEdit* raisedView_ = nullptr;
    QLabel* clipboardNote_ = nullptr;
    QLabel* recessedCaption_ = nullptr;
    QPlainTextEdit* recessedView_ = nullptr;

    std::vector<QWidget*> controls_;  // the controls that take the focus
    QWidget* currentControl_ = nullptr;
    QMetaObject::Connection focusConnection_;
};

} // namespace sorelume
