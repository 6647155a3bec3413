// The window program: binds the speech plug-in, then runs the window.

#include "app/Application.h"
#include "app/PinLink.h"
#include "settings/Settings.h"
#include "speech/Speech.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorelume"));
    QApplication::setDesktopFileName(QStringLiteral("sorelume"));

    const std::string folder = sorelume::executableFolder();
    sorelume::SoundLibrary speech(folder);
    if (speech.loaded() && !speech.available())
        std::fprintf(stderr, "sorelume: %s\n", speech.problem().c_str());
    return sorelume::runApplication(speech, folder, sorelume::settingsFolder(folder));
}
