// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/SelectorAccessibility.h"

#include "app/AccessibleFactory.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace sorelume {

namespace {

constexpr char kExposedProperty[] = "sorelumeExposesValue";

// A closed selector: its list as its one child, as Qt's own combo box
// interface has it, and its current item's text as its name, value and
// read-only text.
class SelectorInterface final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SelectorInterface(QComboBox* selector) : QAccessibleWidget(selector, QAccessible::ComboBox) {}

    QComboBox* selector() const { return static_cast<QComboBox*>(widget()); }
    QString value() const { return selector()->currentText(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // As Qt's combo box on Linux: the name is the value, the label names
    // the selector through its relation.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = selector()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(selector()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == selector()->view() ? 0 : -1;
    }

    // QAccessibleTextInterface: the value, read-only, no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = value();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    // Any boundary gives the whole value: it is one short line.
    QString textBeforeOffset(int, QAccessible::TextBoundaryType, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }
    QString textAfterOffset(int, QAccessible::TextBoundaryType, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType, int* startOffset,
                         int* endOffset) const override
    {
        const QString all = value();
        if (offset < 0 || offset > all.size()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = int(all.size());
        return all;
    }
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

} // namespace

void exposeSelectorValue(QComboBox* selector)
{
    exposeThrough<SelectorInterface, kExposedProperty>(selector);
}

} // namespace sorelume
