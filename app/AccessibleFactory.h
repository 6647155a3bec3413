// SPDX-License-Identifier: LGPL-2.1-or-later
// Our own accessible interface for the widgets that ask for it.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QVariant>

namespace sorelume {

// Marks the widget so that screen readers meet it through Interface (built
// from a Widget*), and installs the factory for it on first use. Widgets of
// the same class that are not marked keep Qt's own interface. The property
// names the mark, one per Interface.
template <class Interface, const char* markProperty, class Widget>
void exposeThrough(Widget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* marked = qobject_cast<Widget*>(object);
            if (!marked || !marked->property(markProperty).toBool())
                return nullptr;
            return new Interface(marked);
        });
        return true;
    }();
    (void)installed;
    widget->setProperty(markProperty, true);
}

} // namespace sorelume
