#include "app/PinLink.h"

#include "app/Settings.h"
#include "device/PinDisplay.h"
#include "device/PosixSerialPort.h"

namespace sorelume {

namespace {

class SerialPinLink final : public PinLink {
public:
    explicit SerialPinLink(MessageBox& messages) : port_(messages), display_(port_) {}

    void initPinDisplay(const Settings& settings) override { display_.initPinDisplay(settings); }
    void sendCurrentLine(int model, Engine& engine) override { display_.sendCurrentLine(model, engine); }
    void panLeft(int model, Engine& engine) override { display_.panLeft(model, engine); }
    void panRight(int model, Engine& engine) override { display_.panRight(model, engine); }
    void lineUp(int model, Engine& engine) override { display_.lineUp(model, engine); }
    void lineDown(int model, Engine& engine) override { display_.lineDown(model, engine); }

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
