// SPDX-License-Identifier: LGPL-2.1-or-later
// The Help menu's windows: the manual, read inside the program, and the
// About box.
#pragma once

class QWidget;

namespace sorelume {

// Opens the manual in a window of its own over parent: a read-only text
// that screen readers read like any document. Escape closes it.
void openManual(QWidget& parent);

// The program's name, version, purpose and license.
void showAbout(QWidget& parent);

} // namespace sorelume
