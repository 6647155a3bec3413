// SPDX-License-Identifier: LGPL-2.1-or-later
// The window's serial pin display link: its writes run on a thread of its
// own, and what the port reports reaches the message box on the window's
// thread, after the call that caused it has returned.

#include "app/PinLink.h"
#include "device/SerialPort.h"
#include "layout/Layout.h"
#include "device/LinkReports.h"
#include "settings/Settings.h"
#include "tests/device/PtyPeer.h"

#include <QObject>
#include <QThread>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace sorelume;

namespace {

// A message box that lives on the window's thread, as the window does.
class ThreadRecordingMessages final : public QObject, public LinkReports {
public:
    void report(const std::string& text, const std::string& caption) override
    {
        shown.emplace_back(text, caption);
        threads.push_back(QThread::currentThread());
    }
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<QThread*> threads;
};

Settings settingsFor(const std::string& port, int model)
{
    Settings settings;
    settings.port = port;
    settings.speed = "9600";
    settings.model = model;
    return settings;
}

} // namespace

class SerialPinLinkTest : public QObject {
    Q_OBJECT

private slots:
    void aPortMessageArrivesOnTheWindowsThread()
    {
        ThreadRecordingMessages messages;
        std::unique_ptr<PinLink> link = makeSerialPinLink(messages);
        link->initPinDisplay(settingsFor("/dev/ttyUSB-sorelume-missing", 1));
        QVERIFY(messages.shown.empty()); // not shown from inside the call
        QTRY_COMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.threads[0], QThread::currentThread());
        QVERIFY(messages.shown[0].first.rfind(std::string(text::kPortOpenFailed) + "\n", 0) == 0);
        QCOMPARE(messages.shown[0].second, std::string(kLinkProblemCaption));
    }

    void linesReachTheDisplayInOrder()
    {
        sorelume::testing::PtyPeer peer;
        ThreadRecordingMessages messages;
        Conversion conversion; // one empty line: a blank frame
        conversion.lines.add({});
        conversion.shown = 1;
        std::unique_ptr<PinLink> link = makeSerialPinLink(messages);
        link->initPinDisplay(settingsFor(peer.path(), 3));
        link->sendCurrentLine(3, conversion);
        const sorelume::testing::Bytes expected = sorelume::testing::concat(
            {{0xFF, 0xFF, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00}, sorelume::testing::zeros(16),
             {0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00}, sorelume::testing::zeros(16)});
        QCOMPARE(peer.read(expected.size()), expected);
        link.reset();
        QCoreApplication::processEvents();
        QVERIFY(messages.shown.empty());
    }
};

QTEST_GUILESS_MAIN(SerialPinLinkTest)
#include "SerialPinLinkTest.moc"
