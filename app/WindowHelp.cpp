// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/WindowHelp.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual is compiled into the window's static library, whose resource
// initialiser the linker would drop unless something names it.
static void loadHelpResources() { Q_INIT_RESOURCE(sorelume); }

namespace sorelume {

void openManual(QWidget& parent)
{
    loadHelpResources();
    auto* dialog = new QDialog(&parent);
    dialog->setObjectName(QStringLiteral("manualWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QCoreApplication::translate("Help", "Sorelume manual"));
    auto* text = new QTextBrowser(dialog);
    text->setObjectName(QStringLiteral("manualText"));
    text->setOpenExternalLinks(false);
    text->setSource(QUrl(QStringLiteral("qrc:/sorelume/help/manual-ja.html")));
    text->setAccessibleName(dialog->windowTitle());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    const QSize room = parent.size();
    dialog->resize(room.width() * 9 / 10, room.height() * 9 / 10);
    dialog->show();
    text->setFocus();
}

void showAbout(QWidget& parent)
{
    const QString text =
        QCoreApplication::translate("Help",
                                    "<p><b>Sorelume %1</b></p>"
                                    "<p>Turns Japanese text into Japanese Braille: kana, digits and letters "
                                    "in standard Japanese Braille, kanji as 8-dot Kantenji. It shows the "
                                    "Braille as dot art and as Unicode Braille, puts it on the clipboard and "
                                    "sends it to a pin display or to a Braille display driven by BRLTTY.</p>"
                                    "<p>Free software under the GNU Lesser General Public License, version "
                                    "2.1 or later.</p>")
            .arg(QCoreApplication::applicationVersion());
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("Help", "About Sorelume"), text,
                    QMessageBox::Ok, &parent);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setTextFormat(Qt::RichText);
    box.exec();
}

} // namespace sorelume
