// SPDX-License-Identifier: LGPL-2.1-or-later
// The program entry's work, apart from main() so that tests can run it.
#pragma once

#include "app/ScreenReader.h"

#include <QLocale>

#include <memory>
#include <string>

namespace sorelume {

class PinLink;
class Speech;

// The folder of the running executable, ending with '/'.
std::string executableFolder();

// Puts the window's texts, and Qt's own (dialog buttons), into the language
// of locale where a translation exists: translations/sorelume_LANG.qm
// beside the program and Qt's installed ones. Call before the window is made.
void installTranslations(const std::string& executableFolder, const QLocale& locale);

// Creates the window and its start-up work, shows it and runs the event loop
// until it is closed. Returns the exit status: 0, or 1 when start-up ended
// the program (a missing dictionary file) or an error reached the entry.
// A null pinLink gives the serial link, a null screenReader the desktop's
// accessibility status.
int runApplication(Speech& speech, const std::string& executableFolder, const std::string& settingsFolder,
                   std::unique_ptr<PinLink> pinLink = nullptr,
                   std::unique_ptr<ScreenReaderStatus> screenReader = nullptr);

} // namespace sorelume
