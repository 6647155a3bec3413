// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/BrlttyLink.h"

#include "app/BrlttyTexts.h"
#include "settings/Settings.h"
#include "device/LinkReports.h"
#include "layout/Layout.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <string>

namespace sorelume {

namespace {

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

BrlapiDisplay::Line dotsOf(std::span<const Cell> line)
{
    BrlapiDisplay::Line dots;
    dots.reserve(line.size());
    for (const Cell& cell : line)
        dots.push_back(cell.dots);
    return dots;
}

} // namespace

std::vector<BrlapiDisplay::Line> breakForDisplay(std::span<const Cell> cells, int width)
{
    // The text cut off at the window's cell limit is left out, as in the
    // window.
    BrailleLines broken;
    breakLines(cells, std::max(width, 1), false, broken);
    std::vector<BrlapiDisplay::Line> lines;
    lines.reserve(static_cast<std::size_t>(broken.size()));
    for (int n = 0; n < broken.size(); ++n)
        lines.push_back(dotsOf(broken.line(n)));
    return lines;
}

BrlttyLink::BrlttyLink(QWidget& window, LinkReports& reports, Announce announce,
                       std::unique_ptr<PinLink> serialModels, std::unique_ptr<BrlapiClient> client)
    : window_(&window),
      reports_(&reports),
      announce_(std::move(announce)),
      serialModels_(std::move(serialModels)),
      client_(std::move(client)),
      display_(*client_)
{
    // An attempt to connect that outlasted its wait ends on the client's
    // thread; its outcome is taken on the window's.
    client_->setSettledHandler([this] {
        QMetaObject::invokeMethod(this, [this] { connectionSettled(); }, Qt::QueuedConnection);
    });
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
    client_->setSettledHandler(nullptr);
    retry_.stop();
    keys_.reset();
    display_.disconnect();
}

// --- PinLink -------------------------------------------------------------------

void BrlttyLink::initPinDisplay(const Settings& settings)
{
    display_.setDotLayout(settings.kanaBraille ? DotLayout::SixDot : DotLayout::Kantenji);
    if (settings.model == kBrlttyDisplay) {
        selected_ = true;
        connectDisplay(true);
        return;
    }
    if (selected_) {
        selected_ = false;
        wantDisplay_ = false;
        reportWhenSettled_ = false;
        retry_.stop();
        keys_.reset();
        display_.disconnect();
    }
    if (serialModels_)
        serialModels_->initPinDisplay(settings);
}

void BrlttyLink::sendCurrentLine(int model, Conversion& conversion)
{
    if (model != kBrlttyDisplay) {
        if (serialModels_)
            serialModels_->sendCurrentLine(model, conversion);
        return;
    }
    if (freshStream_) {
        // Broken at the display's width now, or once BRLTTY is reached.
        freshStream_ = false;
        linesWidth_ = 0;
        display_.setLines({});
        rebreakLines();
    } else if (!haveStream_) {
        // No whole stream from the window: its own lines, panned as needed.
        std::vector<BrlapiDisplay::Line> lines;
        for (int n = 0; n < conversion.lines.size(); ++n)
            lines.push_back(dotsOf(conversion.lines.line(n)));
        display_.setLines(std::move(lines));
    } else {
        display_.setLines(display_.lines()); // the same text from its start
    }
    wantDisplay_ = true;
    showIfWanted();
}

void BrlttyLink::panLeft(int model, Conversion& conversion)
{
    runCommand(model, conversion, &PinLink::panLeft, DisplayCommand::PanLeft);
}

void BrlttyLink::panRight(int model, Conversion& conversion)
{
    runCommand(model, conversion, &PinLink::panRight, DisplayCommand::PanRight);
}

void BrlttyLink::lineUp(int model, Conversion& conversion)
{
    runCommand(model, conversion, &PinLink::lineUp, DisplayCommand::LineUp);
}

void BrlttyLink::lineDown(int model, Conversion& conversion)
{
    runCommand(model, conversion, &PinLink::lineDown, DisplayCommand::LineDown);
}

void BrlttyLink::runCommand(int model, Conversion& conversion, void (PinLink::*serialCommand)(int, Conversion&),
                            DisplayCommand command)
{
    if (model != kBrlttyDisplay) {
        if (serialModels_)
            (serialModels_.get()->*serialCommand)(model, conversion);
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

void BrlttyLink::takeTranslation(std::span<const Cell> cells)
{
    stream_.assign(cells.begin(), cells.end());
    haveStream_ = true;
    freshStream_ = true;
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
        // The user's choice waits a moment for the answer, so that a failure
        // is told at once; quiet retries never wait.
        const bool connected = display_.connect(reportFailureNow ? kConnectWait : std::chrono::milliseconds(0));
        reportWhenSettled_ = reportWhenSettled_ || reportFailureNow;
        if (!connected && !display_.displayMissing() &&
            display_.client().error() == BrlapiClient::Error::Pending)
            return;
        const bool report = reportWhenSettled_;
        reportWhenSettled_ = false;
        if (!connected) {
            if (report)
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

void BrlttyLink::connectionSettled()
{
    if (selected_ && !display_.connected())
        connectDisplay(false);
}

void BrlttyLink::reportFailure()
{
    const std::string text = failureText(display_);
    if (announce_)
        announce_(text.c_str());
    reports_->report(text, kLinkProblemCaption);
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
    if (!haveStream_ || !display_.connected() || display_.cells() == linesWidth_)
        return;
    display_.setLines(breakForDisplay(stream_, display_.cells()));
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
