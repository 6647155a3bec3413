// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/TextAccessibility.h"

#include "app/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace sorelume {

namespace {

constexpr char kExposedProperty[] = "sorelumeTextInCharacters";

// A text seen in UTF-16 units, for Qt's own boundary rules (grapheme, word,
// sentence, line), which work on a QString's units.
class Utf16Text final : public QAccessibleTextInterface {
public:
    explicit Utf16Text(const QString& text) : text_(text) {}

    QString text(int startOffset, int endOffset) const override { return text_.mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(text_.size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    const QString& text_;
};

// The box's text, caret and selection with every offset in characters.
class CharacterTextInterface final : public QAccessibleWidget,
                                     public QAccessibleTextInterface,
                                     public QAccessibleEditableTextInterface {
public:
    explicit CharacterTextInterface(QPlainTextEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QPlainTextEdit* box() const { return static_cast<QPlainTextEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && !box()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // --- QAccessibleTextInterface --------------------------------------------
    int characterCount() const override { return characters(box()->toPlainText()); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = box()->toPlainText();
        const int start = units(all, startOffset);
        const int end = endOffset < 0 ? int(all.size()) : units(all, endOffset);
        return start < end ? all.mid(start, end - start) : QString();
    }

    int cursorPosition() const override
    {
        return characters(box()->toPlainText(), box()->textCursor().position());
    }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(units(box()->toPlainText(), position));
        box()->setTextCursor(cursor);
    }

    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = box()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection()) {
            *startOffset = *endOffset = 0;
            return;
        }
        const QString all = box()->toPlainText();
        *startOffset = characters(all, cursor.selectionStart());
        *endOffset = characters(all, cursor.selectionEnd());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const QString all = box()->toPlainText();
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(units(all, startOffset));
        cursor.setPosition(units(all, endOffset), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        return textByBoundary(&QAccessibleTextInterface::textBeforeOffset, offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        return textByBoundary(&QAccessibleTextInterface::textAfterOffset, offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        return textByBoundary(&QAccessibleTextInterface::textAtOffset, offset, boundary, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(box()->document());
        cursor.setPosition(units(box()->toPlainText(), offset));
        const QRect local = box()->cursorRect(cursor);
        const QPoint origin = box()->viewport()->mapToGlobal(local.topLeft());
        const int width = std::max(local.height() / 2, box()->fontMetrics().averageCharWidth());
        return {origin, QSize(width, local.height())};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QTextCursor cursor = box()->cursorForPosition(box()->viewport()->mapFromGlobal(point));
        return characters(box()->toPlainText(), cursor.position());
    }
    void scrollToSubstring(int startIndex, int) override
    {
        setCursorPosition(startIndex);
        box()->ensureCursorVisible();
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // --- QAccessibleEditableTextInterface -----------------------------------
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const QString all = box()->toPlainText();
        QTextCursor cursor(box()->document());
        cursor.setPosition(units(all, startOffset));
        cursor.setPosition(units(all, endOffset), QTextCursor::KeepAnchor);
        // A text cut inside a surrogate pair on its way here loses the
        // half character, never becomes a broken one.
        QString whole = text;
        if (!whole.isEmpty() && whole.back().isHighSurrogate())
            whole.chop(1);
        cursor.insertText(whole);
    }

private:
    // Characters in the first `unitCount` units of text (all when -1).
    static int characters(const QString& text, int unitCount = -1)
    {
        const int end = unitCount < 0 ? int(text.size()) : std::clamp(unitCount, 0, int(text.size()));
        int count = 0;
        for (int i = 0; i < end; ++i) {
            if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
                ++count;
        }
        return count;
    }
    // The unit where character `offset` begins; past the end, the end.
    static int units(const QString& text, int offset)
    {
        int unit = 0;
        for (int n = 0; n < offset && unit < text.size(); ++n)
            unit += text.at(unit).isHighSurrogate() && unit + 1 < text.size() && text.at(unit + 1).isLowSurrogate()
                        ? 2
                        : 1;
        return unit;
    }
    using BoundaryQuery = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    // Qt's boundary rules run on the UTF-16 units; the offset goes in and
    // the found offsets (-1 where nothing is found) come out in characters.
    QString textByBoundary(BoundaryQuery query, int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const
    {
        const QString all = box()->toPlainText();
        const QString found = (Utf16Text(all).*query)(units(all, offset), boundary, startOffset, endOffset);
        if (*startOffset >= 0)
            *startOffset = characters(all, *startOffset);
        if (*endOffset >= 0)
            *endOffset = characters(all, *endOffset);
        return found;
    }
};

} // namespace

void exposeTextInCharacters(QPlainTextEdit* box)
{
    exposeThrough<CharacterTextInterface, kExposedProperty>(box);
}

} // namespace sorelume
