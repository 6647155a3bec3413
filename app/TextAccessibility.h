// SPDX-License-Identifier: LGPL-2.1-or-later
// An editable text as screen readers count it: in characters.
#pragma once

class QPlainTextEdit;

namespace sorelume {

// Gives the text box an accessible text whose offsets count characters
// (code points), as AT-SPI does. Qt 6.4 passes its own UTF-16 offsets on,
// so that after a character beyond the Basic Multilingual Plane (𠮷, an
// emoji) every offset a screen reader asks for is one too small per such
// character, and the end of the text is never reached.
void exposeTextInCharacters(QPlainTextEdit* box);

} // namespace sorelume
