// SPDX-License-Identifier: LGPL-2.1-or-later
// The input box: plain text of at most a fixed number of characters, no
// line breaks from Enter, and a note of what the limit cut off.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

namespace sorelume {

class InputBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    InputBox(int maxCharacters, QWidget* parent);

    // What the limit has cut off since the last call (typed, pasted or
    // committed by the input method), in order; the note starts anew.
    QString takeCutText();
    // Empties the box and forgets what was cut.
    void clearAll();
    // Keys that belong to the window's commands: the box does not use them
    // for editing (Ctrl+K deleting to the line end, Ctrl+X cutting).
    void setCommandKeys(QList<QKeySequence> keys) { commandKeys_ = std::move(keys); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enforceMaxLength(int position, int added);

    int maxCharacters_;
    QString cutText_;
    QList<QKeySequence> commandKeys_;
};

// The number of characters (code points) of a text.
int characterCount(const QString& text);

} // namespace sorelume
