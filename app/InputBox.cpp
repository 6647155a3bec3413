// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/InputBox.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace sorelume {

int characterCount(const QString& text)
{
    return static_cast<int>(text.size() -
                            std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); }));
}

InputBox::InputBox(int maxCharacters, QWidget* parent) : QPlainTextEdit(parent), maxCharacters_(maxCharacters)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforceMaxLength(position, added); });
}

QString InputBox::takeCutText()
{
    QString cut;
    cut.swap(cutText_);
    return cut;
}

void InputBox::clearAll()
{
    clear();
    cutText_.clear();
}

bool InputBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        if (commandKeys_.contains(pressed)) {
            // Not taken here: the window's shortcut gets the key.
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void InputBox::keyPressEvent(QKeyEvent* event)
{
    // Enter converts (the window's key command); it never breaks the line.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Line editing keys that would delete the text that Ctrl+K is about to
    // read out.
    const bool deletesLine =
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine);
    if (enter || deletesLine) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Cuts what was just typed, pasted or committed so that the box holds at
// most maxCharacters_ characters; the end of the insertion goes.
void InputBox::enforceMaxLength(int position, int added)
{
    if (maxCharacters_ <= 0 || added <= 0)
        return;
    const QString text = toPlainText();
    int excess = characterCount(text) - maxCharacters_;
    if (excess <= 0)
        return;
    const int end = std::min(position + added, static_cast<int>(text.size()));
    int start = end;
    while (excess > 0 && start > position) {
        --start;
        if (text.at(start).isLowSurrogate() && start > position && text.at(start - 1).isHighSurrogate())
            --start;
        --excess;
    }
    cutText_ += text.mid(start, end - start);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace sorelume
