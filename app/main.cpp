// SPDX-License-Identifier: LGPL-2.1-or-later
// The window program: binds the speech plug-in, then runs the window.

#include "app/Application.h"
#include "app/PinLink.h"
#include "app/TerminationSignals.h"
#include "settings/Settings.h"
#include "speech/Speech.h"
#include "SorelumeVersion.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // Answered before Qt starts, so that it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("sorelume %s\n", SORELUME_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorelume"));
    QApplication::setApplicationVersion(QStringLiteral(SORELUME_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("sorelume"));
    sorelume::quitOnTerminationSignals();

    const std::string folder = sorelume::executableFolder();
    sorelume::installTranslations(folder, QLocale());
    sorelume::SoundLibrary speech(folder);
    if (speech.loaded() && !speech.available())
        std::fprintf(stderr, "sorelume: %s\n", speech.problem().c_str());
    return sorelume::runApplication(speech, folder, sorelume::settingsFolder(folder));
}
