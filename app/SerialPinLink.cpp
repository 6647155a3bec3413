#include "app/PinLink.h"

#include "app/Settings.h"
#include "device/PinDisplay.h"
#include "device/PosixSerialPort.h"
#include "layout/Layout.h"

namespace sorelume {

namespace {

class SerialPinLink final : public PinLink {
public:
    explicit SerialPinLink(MessageBox& messages) : port_(messages), display_(port_) {}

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
    PosixSerialPort port_;
    PinDisplay display_;
};

} // namespace

std::unique_ptr<PinLink> makeSerialPinLink(MessageBox& messages)
{
    return std::make_unique<SerialPinLink>(messages);
}

} // namespace sorelume
