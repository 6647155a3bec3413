// SPDX-License-Identifier: LGPL-2.1-or-later
// The window's client area. Besides holding the controls it draws a thick
// ring around the control that has the focus, outside the control's own
// frame, so that the focus is plain to see whatever the style draws (or
// leaves out) itself.
#pragma once

#include <QPointer>
#include <QWidget>

namespace sorelume {

class ControlPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);

    // The control to ring: a child of this panel, or null for none.
    void setFocusedControl(QWidget* control);
    QWidget* focusedControl() const { return focused_; }
    // The ring's rectangle in this panel (empty without a ringed control).
    QRect ringRect() const;

    // Width of the ring in pixels at the designed size.
    static constexpr int kRingWidth = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> focused_;
};

} // namespace sorelume
