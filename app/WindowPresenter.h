// SPDX-License-Identifier: LGPL-2.1-or-later
// What the window does: the settings and the three selectors, the
// conversion and its views, the pin display, focus and what is spoken. It
// drives a MainWindow (the widgets) through the window's actions and
// controls, and goes before it.
#pragma once

#include "app/Selectors.h"
#include "convert/KanaSystem.h"
#include "device/LinkReports.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QWidget;

namespace sorelume {

class Announcer;
class Codec;
struct Conversion;
class MainWindow;
class PinLink;
class ScreenReaderStatus;
class Speech;
class SystemData;
class Tables;
class TextConverter;

class WindowPresenter final : public QObject, public LinkReports {
    Q_OBJECT
public:
    // executableFolder holds the dictionaries, settingsFolder the settings
    // file; both end with '/'. A null pinLink gives BRLTTY's and the serial
    // link, a null screenReader the desktop's accessibility status.
    WindowPresenter(MainWindow& window, Speech& speech, std::unique_ptr<PinLink> pinLink,
                    std::string executableFolder, std::string settingsFolder,
                    std::unique_ptr<ScreenReaderStatus> screenReader = nullptr);
    ~WindowPresenter() override;

    // The start-up work before the window is shown: settings, pin display,
    // selectors, dictionaries. False when a dictionary file is missing (the
    // message has been shown): the program must end without the window.
    bool start();
    // Where the kana system finds its dictionaries (before start(); the
    // default: the system's MeCab dictionary, the user's own dictionary).
    void setKanaOptions(KanaOptions options) { kanaOptions_ = std::move(options); }

    // LinkReports: a modal box with an OK button; its caption and text are
    // also spoken.
    void report(const std::string& text, const std::string& caption) override;

    // The control that last received the focus (the views included).
    QWidget* currentControl() const { return currentControl_; }
    const Settings& settings() const { return settings_; }
    Conversion& conversion() { return *conversion_; }
    bool speechAvailable() const { return speechAvailable_; }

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

    void connectActions();
    void followSelectorChoices();

    // Keys in a selector, before it handles them itself.
    void modelSelectorKeyPressed(const QKeyEvent& key);
    void systemSelectorKeyPressed(const QKeyEvent& key);
    void linkSelectorKeyPressed(const LinkSelector& link, const QKeyEvent& key);

    // Focus: the control left is handled before the control entered.
    void focusChanged(QWidget* old, QWidget* now);
    void moveFocusTo(QWidget* control);
    void switchControl(QWidget* control);
    void controlLeft(QWidget* control);
    void controlEntered(QWidget* control);

    // Commands.
    void convertInput();
    // Converts the input box's text and shows, sends and says the result;
    // cutText is what the input box cut off at its limit.
    void showInput(const QString& cutText);
    void rereadInput();
    void clearInput();
    void quit();
    void copyUnicode();
    void runLineCommand(PinCommand command);
    void commitLinkSelector(const LinkSelector& link);
    void modelSelectorLeft();
    bool modelSelectionChanged() const;
    void commitSystemSelector();
    // Opens the Braille system for conversions: kana Braille when asked and
    // usable, otherwise Kantenji (a kana system that cannot be used is said
    // and shown once). False when kana was asked for and Kantenji is used.
    bool openKanaSystem();
    void openKantenjiSystem();

    // The conversion and the pin display: every call into them. text is
    // the input box's text (UTF-8, a line break as CR). Characters that the
    // system had to write as "〓" are noted.
    struct ConversionNotes {
        std::vector<char32_t> substituted; // characters code page 932 lacks
        std::vector<char32_t> unwritten;   // characters without kana Braille
        bool stopped = false;              // the cell limit stopped it
    };
    ConversionNotes convertText(const std::string& text);
    // A modal box with an OK button, spoken first.
    void showBox(const QString& caption, const QString& text);
    void runPinCommand(PinCommand command);

    // Speech. announce() speaks what only this program knows; prompts and
    // selector values are left to a screen reader while one runs.
    void announce(const char* utf8);
    void announce(const QString& text);
    void announceSjis(const std::string& textSjis);
    void announceUnlessScreenReader(const char* utf8);
    // What a selector is and holds, then what to do there.
    void promptSelector(const QComboBox* selector, SelectorItems items, const char* name,
                        const std::string& setting, const char* prompt);

    // Notices below the input box, said as they are shown.
    void reportInputChanges(const QString& cutText, const ConversionNotes& notes);
    // Says and shows a notice of its own.
    void notify(const QString& notice);
    void reportSaveFailure();

    // The input box's text in Shift-JIS, line breaks as CR LF; characters
    // that code page 932 cannot hold are said as "〓".
    std::string inputText() const;
    // The same in UTF-8 as the conversion reads it: a line break as CR,
    // where the translation of the input box ends.
    std::string inputForConversion() const;

    // Settings and the selectors.
    void loadSettings();
    void saveSettings();
    void readSelector(const LinkSelector& link);
    void showInSelector(const LinkSelector& link);
    LinkSelector speedLink() const;
    LinkSelector portLink() const;

    MainWindow& window_;
    Speech& speech_;
    std::unique_ptr<PinLink> pinLink_;
    std::unique_ptr<ScreenReaderStatus> screenReader_;
    std::string executableFolder_;
    std::string settingsFolder_;
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<Announcer> announcer_;
    // Ctrl went down and no other key since: its release stops the speech.
    bool ctrlAlone_ = false;
    std::unique_ptr<Tables> tables_;
    std::unique_ptr<SystemData> system_;
    std::unique_ptr<TextConverter> converter_;
    KanaOptions kanaOptions_;
    std::unique_ptr<Conversion> conversion_;
    Settings settings_;
    bool speechAvailable_ = false;

    QWidget* currentControl_ = nullptr;
    // The selection a selector held when the focus arrived: Escape puts
    // it back.
    int selectionOnArrival_ = -1;
    QMetaObject::Connection focusConnection_;
};

} // namespace sorelume
