#include "app/BrlttyLink.h"

#include "app/BrlttyTexts.h"
#include "settings/Settings.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "layout/Layout.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <string>

namespace sorelume {

namespace {

class SilentMessages final : public MessageBox {
public:
    void show(const char*, const char*) override {}
};

// Widths that the window's line breaker handles today: a stored line holds
// 34 cells (a line of width w may hold w + 1), and its rules step back over
// tied cells to no fewer than six. A wider display shows 33-cell lines, a
// narrower one pans 8-cell lines.
constexpr int kNarrowestBreak = 8;
constexpr int kWidestBreak = StoredLine::kMaxCells - 1;

BrlapiDisplay::Line lineOf(const StoredLine& stored)
{
    return BrlapiDisplay::Line(stored.dots, stored.dots + stored.count);
}

// What the user hears and reads when BRLTTY cannot be reached.
std::string failureText(BrlapiDisplay& display)
{
    if (display.displayMissing())
        return spoken::kBrlttyNoDisplay;
    switch (display.client().error()) {
    case BrlapiClient::Error::NotRunning:
        return spoken::kBrlttyNotRunning;
    case BrlapiClient::Error::NotAllowed:
        return spoken::kBrlttyNotAllowed;
    default:
        return std::string(spoken::kBrlttyFailed) + display.client().errorText();
    }
}

} // namespace

std::vector<BrlapiDisplay::Line> breakForDisplay(const CellStream& stream, int width)
{
    // The window's own breaker on a scratch engine, so that the window's
    // line store and cell stream stay as they are. When the engine library
    // breaks lines at any width, this becomes a call to it.
    SilentMessages silent;
    auto scratch = std::make_unique<Engine>(silent);
    scratch->cells = stream;
    scratch->cellsPerLine = std::clamp(width, kNarrowestBreak, kWidestBreak);
    scratch->lines.current = 0;
    breakIntoLines(*scratch);

    std::vector<BrlapiDisplay::Line> lines;
    for (int n = 0; n < scratch->lines.stored; ++n)
        lines.push_back(lineOf(scratch->lines.lines[n]));
    return lines;
}

BrlttyLink::BrlttyLink(QWidget& window, MessageBox& messages, Announce announce,
                       std::unique_ptr<PinLink> serialModels, std::unique_ptr<BrlapiClient> client)
    : window_(&window),
      messages_(&messages),
      announce_(std::move(announce)),
      serialModels_(std::move(serialModels)),
      client_(std::move(client)),
      display_(*client_)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (selected_)
            connectDisplay(false);
    });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setWindowActive(state == Qt::ApplicationActive); });
}

BrlttyLink::~BrlttyLink()
{
    retry_.stop();
    keys_.reset();
    display_.disconnect();
}

// --- PinLink -------------------------------------------------------------------

void BrlttyLink::initPinDisplay(const Settings& settings)
{
    if (settings.model == kBrlttyDisplay) {
        selected_ = true;
        connectDisplay(true);
        return;
    }
    if (selected_) {
        selected_ = false;
        wantDisplay_ = false;
        retry_.stop();
        keys_.reset();
        display_.disconnect();
    }
    if (serialModels_)
        serialModels_->initPinDisplay(settings);
}

void BrlttyLink::sendCurrentLine(int model, Engine& engine)
{
    if (model != kBrlttyDisplay) {
        if (serialModels_)
            serialModels_->sendCurrentLine(model, engine);
        return;
    }
    if (freshStream_) {
        // Broken at the display's width now, or once BRLTTY is reached.
        freshStream_ = false;
        linesWidth_ = 0;
        display_.setLines({});
        rebreakLines();
    } else if (!stream_) {
        // No whole stream from the window: its own lines, panned as needed.
        std::vector<BrlapiDisplay::Line> lines;
        for (int n = 0; n < engine.lines.stored && n < LineStore::kMaxLines; ++n)
            lines.push_back(lineOf(engine.lines.lines[n]));
        display_.setLines(std::move(lines));
    } else {
        display_.setLines(display_.lines()); // the same text from its start
    }
    wantDisplay_ = true;
    showIfWanted();
}

void BrlttyLink::panLeft(int model, Engine& engine)
{
    runCommand(model, engine, &PinLink::panLeft, DisplayCommand::PanLeft);
}

void BrlttyLink::panRight(int model, Engine& engine)
{
    runCommand(model, engine, &PinLink::panRight, DisplayCommand::PanRight);
}

void BrlttyLink::lineUp(int model, Engine& engine)
{
    runCommand(model, engine, &PinLink::lineUp, DisplayCommand::LineUp);
}

void BrlttyLink::lineDown(int model, Engine& engine)
{
    runCommand(model, engine, &PinLink::lineDown, DisplayCommand::LineDown);
}

void BrlttyLink::runCommand(int model, Engine& engine, void (PinLink::*serialCommand)(int, Engine&),
                            DisplayCommand command)
{
    if (model != kBrlttyDisplay) {
        if (serialModels_)
            (serialModels_.get()->*serialCommand)(model, engine);
        return;
    }
    // A command from the keyboard asks for the display again, even after
    // typing gave it back.
    if (display_.run(command)) {
        wantDisplay_ = true;
        showIfWanted();
    }
}

// --- What the window tells the link -------------------------------------------------

void BrlttyLink::takeTranslation(const Engine& engine)
{
    if (!stream_)
        stream_ = std::make_unique<CellStream>();
    *stream_ = engine.cells;
    freshStream_ = true;
}

void BrlttyLink::afterTranslate(const Engine& engine, void* context)
{
    static_cast<BrlttyLink*>(context)->takeTranslation(engine);
}

void BrlttyLink::inputEdited()
{
    wantDisplay_ = false;
    display_.release();
}

void BrlttyLink::setWindowActive(bool active)
{
    windowActive_ = active;
    if (active)
        showIfWanted();
    else
        display_.release();
}

// --- Connection ------------------------------------------------------------------------

void BrlttyLink::connectDisplay(bool reportFailureNow)
{
    retry_.stop();
    if (!display_.connected()) {
        if (!display_.connect()) {
            if (reportFailureNow)
                reportFailure();
            scheduleRetry();
            return;
        }
        nextDelay_ = kFirstRetryDelay;
        keys_ = std::make_unique<QSocketNotifier>(display_.fileDescriptor(), QSocketNotifier::Read);
        connect(keys_.get(), &QSocketNotifier::activated, this, &BrlttyLink::readKeys);
    }
    rebreakLines();
    showIfWanted();
}

void BrlttyLink::reportFailure()
{
    const std::string text = failureText(display_);
    if (announce_)
        announce_(text.c_str());
    messages_->show(text.c_str(), text::kErrorCaption);
}

void BrlttyLink::scheduleRetry()
{
    retry_.start(nextDelay_);
    nextDelay_ = std::min(nextDelay_ * 2, kLongestRetryDelay);
}

void BrlttyLink::readKeys()
{
    keys_->setEnabled(false);
    for (;;) {
        const DisplayCommand command = display_.readCommand();
        if (command == DisplayCommand::None)
            break;
        if (command == DisplayCommand::Lost) {
            connectionLost();
            return;
        }
        display_.run(command);
    }
    keys_->setEnabled(true);
    checkConnection();
}

void BrlttyLink::connectionLost()
{
    // BRLTTY stopped or restarts: try again soon, quietly, and show the
    // current line once it is back.
    keys_.reset();
    nextDelay_ = kFirstRetryDelay;
    scheduleRetry();
}

void BrlttyLink::rebreakLines()
{
    if (!stream_ || !display_.connected() || display_.cells() == linesWidth_)
        return;
    display_.setLines(breakForDisplay(*stream_, display_.cells()));
    linesWidth_ = display_.cells();
}

void BrlttyLink::showIfWanted()
{
    if (wantDisplay_ && windowActive_ && display_.connected())
        display_.take(static_cast<unsigned long>(window_->window()->winId()));
    checkConnection();
}

void BrlttyLink::checkConnection()
{
    // The key notifier lives exactly as long as a connection is believed up.
    if (keys_ && !display_.connected())
        connectionLost();
}

} // namespace sorelume
