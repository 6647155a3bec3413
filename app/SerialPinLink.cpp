// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/PinLink.h"

#include "device/DeviceLog.h"
#include "device/PinDisplay.h"
#include "device/PinDisplayQueue.h"
#include "device/PosixSerialPort.h"
#include "device/LinkReports.h"
#include "layout/Layout.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <string>

namespace sorelume {

namespace {

// The serial port reports from the writer thread; the message box belongs
// to the window's thread, so each report is handed over to it.
class WindowThreadReports final : public LinkReports {
public:
    explicit WindowThreadReports(LinkReports& target) : target_(target), window_(dynamic_cast<QObject*>(&target)) {}

    void report(const std::string& text, const std::string& caption) override
    {
        QObject* context = window_ ? window_.data() : QCoreApplication::instance();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context, [target = &target_, text, caption] { target->report(text, caption); }, Qt::QueuedConnection);
    }

private:
    LinkReports& target_;
    QPointer<QObject> window_; // the call is dropped once the window is gone
};

// The window's link: the protocol runs on the window's thread (it reads and
// steps the engine's lines), the port on a writer thread behind a queue;
// what is sent goes to the device log too when SORELUME_DEVICE_LOG names one.
class SerialPinLink final : public PinLink {
public:
    explicit SerialPinLink(LinkReports& reports)
        : reports_(reports), log_(DeviceLog::fromEnvironment()), port_(reports_), queue_(port_, log_.get()),
          display_(queue_)
    {
    }

    void initPinDisplay(const Settings& settings) override
    {
        display_.initPinDisplay(settings.model, settings.port, settings.speed);
    }
    void sendCurrentLine(int model, Conversion& lines) override { display_.sendLine(model, lines.currentLine()); }
    void panLeft(int model, Conversion& lines) override { display_.panLeft(model, lines.currentLine()); }
    void panRight(int model, Conversion& lines) override { display_.panRight(model, lines.currentLine()); }
    void lineUp(int model, Conversion& lines) override
    {
        if (lines.lineUp())
            display_.sendLine(model, lines.currentLine());
    }
    void lineDown(int model, Conversion& lines) override
    {
        if (lines.lineDown())
            display_.sendLine(model, lines.currentLine());
    }

private:
    WindowThreadReports reports_;
    std::unique_ptr<DeviceLog> log_; // SORELUME_DEVICE_LOG
    PosixSerialPort port_;
    PinDisplayQueue queue_;
    PinDisplay display_;
};

} // namespace

std::unique_ptr<PinLink> makeSerialPinLink(LinkReports& reports)
{
    return std::make_unique<SerialPinLink>(reports);
}

} // namespace sorelume
