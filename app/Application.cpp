// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/Application.h"

#include "app/PinLink.h"
#include "app/MainWindow.h"
#include "app/WindowPresenter.h"
#include "app/ScreenReader.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>

#include <exception>

namespace sorelume {

std::string executableFolder()
{
    // The link in bin/ resolves to the program's own folder, where its data
    // and plug-in are.
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

void installTranslations(const std::string& executableFolder, const QLocale& locale)
{
    const QString folders[] = {QString::fromStdString(executableFolder) + QStringLiteral("translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const QString names[] = {QStringLiteral("sorelume"), QStringLiteral("qtbase")};
    for (int i = 0; i < 2; ++i) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(locale, names[i], QStringLiteral("_"), folders[i]))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

int runApplication(Speech& speech, const std::string& executableFolder, const std::string& settingsFolder,
                   std::unique_ptr<PinLink> pinLink, std::unique_ptr<ScreenReaderStatus> screenReader)
{
    try {
        MainWindow window;
        WindowPresenter presenter(window, speech, std::move(pinLink), executableFolder, settingsFolder,
                                  std::move(screenReader));
        if (!presenter.start())
            return 1;
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Sorelume"), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}

} // namespace sorelume
