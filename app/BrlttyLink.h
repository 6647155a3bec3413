// SPDX-License-Identifier: LGPL-2.1-or-later
// The window's link to a Braille display driven by BRLTTY (model index 4):
// the conversion broken at the display's own width, the display taken while
// a conversion is shown and given back when the user types, its keys read
// as the line and pan commands, and the connection restored with back-off
// when BRLTTY stops or restarts. The three serial models pass through to
// the serial link unchanged.
#pragma once

#include "app/PinLink.h"
#include "device/BrlapiDisplay.h"
#include "engine/Cell.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace sorelume {

class LinkReports;

// Breaks the cells of a conversion into display lines of at most width
// cells (one more when it is a blank or the line end, which show as blank),
// by the window's own line breaking rules at that width. The one place that
// decides how display lines are made.
std::vector<BrlapiDisplay::Line> breakForDisplay(std::span<const Cell> cells, int width);

class BrlttyLink final : public QObject, public PinLink {
    Q_OBJECT
public:
    using Announce = std::function<void(const char* utf8)>;

    // window: the top-level window whose X window id ends the display's tty
    // path. reports and announce (may be empty) tell of a BRLTTY that cannot
    // be reached.
    // serialModels takes the commands of models 1 to 3 (may be null).
    BrlttyLink(QWidget& window, LinkReports& reports, Announce announce,
               std::unique_ptr<PinLink> serialModels,
               std::unique_ptr<BrlapiClient> client = makeBrlapiClient());
    ~BrlttyLink() override;

    // --- PinLink ------------------------------------------------------------
    // Model 4 connects (a failure is spoken and shown once, then retried
    // quietly); another model lets BRLTTY's display go.
    void initPinDisplay(const Settings& settings) override;
    // After a conversion: model 4 shows its first line and takes the display.
    void sendCurrentLine(int model, Conversion& conversion) override;
    void panLeft(int model, Conversion& conversion) override;
    void panRight(int model, Conversion& conversion) override;
    void lineUp(int model, Conversion& conversion) override;
    void lineDown(int model, Conversion& conversion) override;

    // --- What the window tells the link -------------------------------------
    // The cells of a conversion, before the window breaks them into its
    // 20-cell lines. Without them the display shows those lines.
    void takeTranslation(std::span<const Cell> cells) override;
    // The user starts typing a new text: the screen reader gets the display.
    void inputEdited() override;
    // The window gains or loses the focus: the display is held only while
    // it has it, even where no focus teller (xbrlapi) informs BRLTTY.
    void setWindowActive(bool active);

    BrlapiDisplay& display() { return display_; }
    // Milliseconds until the next attempt to reach BRLTTY; -1 when none is due.
    int retryDelay() const { return retry_.isActive() ? retry_.interval() : -1; }

    // How long the user's choice of BRLTTY waits for the connection before
    // the window goes on (the outcome is told when it comes).
    static constexpr std::chrono::milliseconds kConnectWait{500};
    static constexpr int kFirstRetryDelay = 500;
    static constexpr int kLongestRetryDelay = 30000;

private:
    // A Ctrl+Alt arrow command: model 4 moves on the display, the serial
    // models get it through serialCommand.
    void runCommand(int model, Conversion& conversion, void (PinLink::*serialCommand)(int, Conversion&),
                    DisplayCommand command);
    void connectDisplay(bool reportFailure);
    void connectionSettled();
    void reportFailure();
    void scheduleRetry();
    void readKeys();
    void connectionLost();
    void rebreakLines();
    void showIfWanted();
    // A call on the display found the connection gone: retry soon.
    void checkConnection();

    QWidget* window_;
    LinkReports* reports_;
    Announce announce_;
    std::unique_ptr<PinLink> serialModels_;
    std::unique_ptr<BrlapiClient> client_;
    BrlapiDisplay display_;
    std::unique_ptr<QSocketNotifier> keys_;
    QTimer retry_;
    int nextDelay_ = kFirstRetryDelay;
    bool reportWhenSettled_ = false; // a failure of the attempt under way is told

    bool selected_ = false;      // model 4 is the model in use
    bool wantDisplay_ = false;   // a conversion is shown and not given back
    bool windowActive_ = true;
    std::vector<Cell> stream_;           // cells of the last conversion
    bool haveStream_ = false;
    bool freshStream_ = false;           // taken since the last sendCurrentLine
    int linesWidth_ = 0;                 // width the display lines were broken at
};

} // namespace sorelume
