// A thin layer over Qt Widgets in the shape of the window's original class
// library: controls with OnEnter, OnExit, OnKeyDown and OnClick events, key
// events as Windows virtual-key codes with a shift state, and a form that
// runs the exit handler of the control losing the focus before the enter
// handler of the control gaining it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;

namespace vcl {

using WORD = unsigned short;

// Windows virtual-key codes used by the window.
inline constexpr WORD VK_BACK = 8;
inline constexpr WORD VK_TAB = 9;
inline constexpr WORD VK_RETURN = 13;
inline constexpr WORD VK_SHIFT = 16;
inline constexpr WORD VK_CONTROL = 17;
inline constexpr WORD VK_MENU = 18;  // Alt
inline constexpr WORD VK_ESCAPE = 27;
inline constexpr WORD VK_SPACE = 32;
inline constexpr WORD VK_LEFT = 37;
inline constexpr WORD VK_UP = 38;
inline constexpr WORD VK_RIGHT = 39;
inline constexpr WORD VK_DOWN = 40;
inline constexpr WORD VK_F1 = 112;

// The modifier keys held with a key: only Shift, Alt and Ctrl are told.
struct TShiftState {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;

    bool ctrlOnly() const { return ctrl && !alt && !shift; }
    bool ctrlAlt() const { return ctrl && alt && !shift; }
    bool none() const { return !ctrl && !alt && !shift; }
};

// The virtual-key code of a Qt key event (0 for keys without one).
WORD virtualKey(const QKeyEvent& event);
TShiftState shiftState(const QKeyEvent& event);

using TNotifyEvent = std::function<void(QObject* sender)>;
using TKeyEvent = std::function<void(QObject* sender, WORD& key, TShiftState shift)>;

// The events every focusable control carries.
struct TWinControlEvents {
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
};

// Runs OnKeyDown for a key event; true when the handler set the key to 0,
// which keeps the control from handling the key itself.
bool runKeyDown(QObject* sender, const TKeyEvent& handler, QKeyEvent& event);

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(const QString& name, const QString& caption, QWidget* parent);
};

class TButton : public QPushButton, public TWinControlEvents {
    Q_OBJECT
public:
    TButton(const QString& name, const QString& caption, QWidget* parent);
    TNotifyEvent OnClick;

protected:
    // Enter presses a focused button, as on the desktop the window came
    // from; Space does so by Qt's own handling.
    void keyPressEvent(QKeyEvent* event) override;
};

// A rich-text box used for plain text.
class TRichEdit : public QPlainTextEdit, public TWinControlEvents {
    Q_OBJECT
public:
    TRichEdit(const QString& name, QWidget* parent);

    int MaxLength = 0;         // characters; 0 for no limit
    bool WantReturns = true;   // false: Enter inserts no line break
    void setTabStop(bool tabStop);
    void Clear() { clear(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enforceMaxLength(int position, int added);
};

class TComboBox : public QComboBox, public TWinControlEvents {
    Q_OBJECT
public:
    TComboBox(const QString& name, const QStringList& items, QWidget* parent);

    int ItemIndex() const { return currentIndex(); }
    // An index outside the items leaves no item selected.
    void setItemIndex(int index);

protected:
    // Runs before the box applies the key, so the handler sees the
    // selection as it stood before this key.
    void keyPressEvent(QKeyEvent* event) override;
};

// The form: keeps the active control and turns focus changes between its
// controls into OnExit and OnEnter events.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Registers a control that takes part in OnEnter/OnExit.
    void addControl(QWidget* control, TWinControlEvents* events);
    QWidget* ActiveControl() const { return active_; }
    // Moves the focus to control: the exit handler of the active control,
    // then the enter handler of control, even while the window is not the
    // active window.
    void FocusControl(QWidget* control);
    // Stops all control events: for the derived form's destructor, before
    // the state its handlers use goes away.
    void detachEvents();

private:
    void focusChanged(QWidget* old, QWidget* now);
    void activate(QWidget* control);
    QWidget* controlOf(QWidget* widget) const;
    TWinControlEvents* eventsOf(QWidget* control) const;

    struct Entry {
        QWidget* control;
        TWinControlEvents* events;
    };
    std::vector<Entry> controls_;
    QWidget* active_ = nullptr;
    QMetaObject::Connection focusConnection_;
};

} // namespace vcl
