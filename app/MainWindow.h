// SPDX-License-Identifier: LGPL-2.1-or-later
// The main window as the user sees it: the controls in Qt layouts, the menu
// bar and the actions that carry the key commands. It decides nothing about
// settings, conversions, displays or speech: WindowPresenter connects to the
// actions and controls and does that work.
#pragma once

#include <QMainWindow>

#include <vector>

class QAction;
class QColor;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sorelume {

class ControlPanel;
class InputBox;

// The contrast ratio of two colours (1 to 21), as the accessibility
// guidelines measure it.
double contrastRatio(const QColor& a, const QColor& b);

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The commands of the window. Each carries its keys; the menu bar shows
    // them. Enter (convert) and the line keys work in the input box and the
    // Braille text; the others anywhere in the window.
    struct Actions {
        QAction* convert;
        QAction* reread;
        QAction* clear;
        QAction* copyUnicode;
        QAction* quit;
        QAction* chooseModel;
        QAction* previousLine;
        QAction* nextLine;
        QAction* panLeft;
        QAction* panRight;
        QAction* zoomIn;
        QAction* zoomOut;
        QAction* zoomReset;
        QAction* keyHelp;
        QAction* manual;
        QAction* about;
    };
    const Actions& actions() const { return actions_; }

    InputBox* inputBox() const { return inputBox_; }
    QComboBox* modelSelector() const { return modelSelector_; }
    QComboBox* speedSelector() const { return speedSelector_; }
    QComboBox* portSelector() const { return portSelector_; }
    QComboBox* systemSelector() const { return systemSelector_; }
    QPushButton* clearButton() const { return clearButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QPlainTextEdit* brailleText() const { return brailleText_; }
    QPlainTextEdit* raisedView() const { return raisedView_; }
    QPlainTextEdit* recessedView() const { return recessedView_; }

    // The controls that take the focus, in tab order, then the dot views.
    const std::vector<QWidget*>& controls() const { return controls_; }
    // The control that widget is, or belongs to (a selector's list); null
    // for a widget outside the controls.
    QWidget* controlOf(QWidget* widget) const;
    // Draws the focus ring around control (null: none).
    void ringControl(QWidget* control);
    // What to do in a selector and how to read the Braille text: the
    // accessible description of those controls while a screen reader
    // speaks for them (shown), none while the window says it itself, so
    // that a screen reader the window does not know of never repeats it.
    void describeForScreenReader(bool shown);

    // The conversion's texts: the two dot views and the Unicode Braille.
    void showBraille(const QString& raised, const QString& recessed, const QString& unicode);
    // Puts the Braille text's cursor at the start of a Braille line.
    void showBrailleLine(int line);
    // Empties the input box and the views, and the notice.
    void clearBoxes();
    // What the last conversion or command needs to tell, below the input
    // box (empty: nothing).
    void showNotice(const QString& text);
    QString notice() const;

    // Size of the dot views' and the Braille text's characters, in percent
    // of their usual size (50 to 300).
    int viewZoom() const { return viewZoom_; }
    void setViewZoom(int percent);

    // How much larger than designed the desktop's font makes the window.
    double fontScale() const { return scale_; }

private:
    void createControls();
    void layOutControls();
    void describeControls();
    void createActions();
    void createMenus();
    void setReadableColours();
    int scaled(int designedPixels) const;

    double scale_ = 1.0;
    int viewZoom_ = 100;
    Actions actions_{};

    ControlPanel* panel_ = nullptr;
    QLabel* title_ = nullptr;
    InputBox* inputBox_ = nullptr;
    QLabel* inputHint_ = nullptr;
    QLabel* lineNote_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    QComboBox* modelSelector_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QComboBox* speedSelector_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QComboBox* portSelector_ = nullptr;
    QLabel* systemLabel_ = nullptr;
    QComboBox* systemSelector_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QLabel* clearKey_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QLabel* exitKey_ = nullptr;
    QLabel* brailleCaption_ = nullptr;
    QPlainTextEdit* brailleText_ = nullptr;
    QLabel* raisedCaption_ = nullptr;
    QPlainTextEdit* raisedView_ = nullptr;
    QLabel* clipboardNote_ = nullptr;
    QLabel* recessedCaption_ = nullptr;
    QPlainTextEdit* recessedView_ = nullptr;

    std::vector<QWidget*> controls_;
};

} // namespace sorelume
