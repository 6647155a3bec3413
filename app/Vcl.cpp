#include "app/Vcl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vcl {

WORD virtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

TShiftState shiftState(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::ControlModifier)};
}

bool runKeyDown(QObject* sender, const TKeyEvent& handler, QKeyEvent& event)
{
    if (!handler)
        return false;
    WORD key = virtualKey(event);
    const bool hadKey = key != 0;
    handler(sender, key, shiftState(event));
    return hadKey && key == 0;
}

TLabel::TLabel(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(name);
}

TButton::TButton(const QString& name, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TRichEdit::TRichEdit(const QString& name, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(name);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforceMaxLength(position, added); });
}

void TRichEdit::setTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (runKeyDown(this, OnKeyDown, *event)) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Line editing keys of Qt that the original box does not have: Ctrl+K
    // would otherwise delete the text that Ctrl+K is about to read out.
    const bool foreignEditKey =
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine);
    if ((enter && !WantReturns) || foreignEditKey) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Cuts what was just typed, pasted or committed by the input method so that
// the box holds at most MaxLength characters (code points).
void TRichEdit::enforceMaxLength(int position, int added)
{
    if (MaxLength <= 0 || added <= 0)
        return;
    const QString text = toPlainText();
    const int characters =
        static_cast<int>(text.size() - std::count_if(text.begin(), text.end(),
                                                      [](QChar c) { return c.isLowSurrogate(); }));
    int excess = characters - MaxLength;
    if (excess <= 0)
        return;
    int end = std::min(position + added, static_cast<int>(text.size()));
    int start = end;
    while (excess > 0 && start > position) {
        --start;
        if (text.at(start).isLowSurrogate() && start > position && text.at(start - 1).isHighSurrogate())
            --start;
        --excess;
    }
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

TComboBox::TComboBox(const QString& name, const QStringList& items, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    addItems(items);
    setCurrentIndex(-1);  // no selection until one is set or chosen
}

void TComboBox::setItemIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::keyPressEvent(QKeyEvent* event)
{
    if (runKeyDown(this, OnKeyDown, *event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

TForm::TForm(QWidget* parent) : QWidget(parent)
{
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

TForm::~TForm() { disconnect(focusConnection_); }

void TForm::detachEvents()
{
    disconnect(focusConnection_);
    controls_.clear();
    active_ = nullptr;
}

void TForm::addControl(QWidget* control, TWinControlEvents* events)
{
    controls_.push_back({control, events});
}

void TForm::FocusControl(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    // While the window is not active Qt only notes the focus; the handlers
    // still run now, in the same order.
    if (control != active_)
        activate(control);
}

void TForm::focusChanged(QWidget*, QWidget* now)
{
    // Focus that goes to another window (a message box, another program)
    // and comes back is no change of control.
    QWidget* control = controlOf(now);
    if (control && control != active_)
        activate(control);
}

void TForm::activate(QWidget* control)
{
    QWidget* old = active_;
    active_ = control;
    if (TWinControlEvents* events = eventsOf(old); events && events->OnExit)
        events->OnExit(old);
    if (TWinControlEvents* events = eventsOf(control); events && events->OnEnter)
        events->OnEnter(control);
}

// The registered control that widget is, or belongs to (a combo box's list).
QWidget* TForm::controlOf(QWidget* widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        for (const Entry& entry : controls_) {
            if (entry.control == widget)
                return widget;
        }
    }
    return nullptr;
}

TWinControlEvents* TForm::eventsOf(QWidget* control) const
{
    for (const Entry& entry : controls_) {
        if (entry.control == control)
            return entry.events;
    }
    return nullptr;
}

} // namespace vcl
