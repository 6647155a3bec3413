// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/ControlPanel.h"

#include <QEvent>
#include <QPainter>

namespace sorelume {

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {}

void ControlPanel::setFocusedControl(QWidget* control)
{
    if (control == focused_)
        return;
    if (focused_) {
        focused_->removeEventFilter(this);
        update(ringRect());
    }
    focused_ = control;
    if (focused_) {
        // Follows the control when the layout moves or resizes it.
        focused_->installEventFilter(this);
        update(ringRect());
    }
}

QRect ControlPanel::ringRect() const
{
    if (!focused_ || !focused_->isVisible())
        return {};
    const QRect control(focused_->mapTo(this, QPoint(0, 0)), focused_->size());
    return control.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth);
}

void ControlPanel::paintEvent(QPaintEvent*)
{
    const QRect ring = ringRect();
    if (ring.isEmpty())
        return;
    QPainter painter(this);
    // The control covers the inside; what shows is a band around it.
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), kRingWidth), colour);
    painter.fillRect(QRect(ring.left(), ring.bottom() - kRingWidth + 1, ring.width(), kRingWidth), colour);
    painter.fillRect(QRect(ring.left(), ring.top(), kRingWidth, ring.height()), colour);
    painter.fillRect(QRect(ring.right() - kRingWidth + 1, ring.top(), kRingWidth, ring.height()), colour);
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == focused_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sorelume
