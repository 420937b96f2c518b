// The page's frontend: the display's picture (the retrace latch's) on the page's canvas (which
// the page's script places where the module says, sharp) at the display's refresh, the
// newest the machine holds, the canvas's keys and the page's
// other input (page_input.h) at each service point, the run's state told to the page's status
// bar, a replayed flight's end held on its last picture, and the browser given control back
// often enough to paint, take input and play sound while the program runs or waits. The
// page's launcher makes it, with the page's input and its screen reader's text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_actions.h"
#include "platform/host/host_pacer.h"
#include "platform/host/key_script.h"
#include "platform/host/live_frontend.h"
#include "platform/host/web/page_input.h"
#include "platform/host/web/shown_text.h"
#include "platform/pc/machine.h"

namespace host {

class WebPage : public LiveFrontend {
  public:
    // flightEnds: where a replayed flight ends (its key script's end entries, the earliest of
    // which counts, as it ends the launcher's run): the machine pauses there, on the
    // flight's last picture, instead of ending the run.
    WebPage(PageInput& input, ShownText& shownText, std::vector<When> flightEnds);
    ~WebPage() override;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    void service(pc::Machine& machine) override;
    // The next repeat of a held key, on-screen control or gamepad input, or a replayed
    // flight's end at a time.
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void modeSet(pc::Machine& machine) override;
    void hostNote(pc::Machine& machine, std::string_view note) override;
    void inputWaitChanged(pc::Machine& machine) override;
    void runChanged(pc::Machine& machine) override;
    // A person types into the page: line reads wait for its keys.
    bool takesKeys() const override { return true; }
    // Paces the machine to the browser's clock, its waits handing control to the browser.
    void attach(pc::Machine& machine) override;
    // Shows the end's screen and tells the page that the demo ended with status.
    void showEnd(pc::Machine& machine, int status, const std::function<bool()>&) override;

    // Shows what the display shows now, due or not.
    void present(pc::Machine& machine);
    // Tells the page the run's state (its mode, speed and what the program waits for).
    void reportState(pc::Machine& machine);
    // Where a flight saved now ends: the frame whose picture the canvas shows, or the
    // machine's time before the frame loop.
    When pictureMoment() const;
    // At the display's refresh, when the page has asked for it: the latest picture, if the
    // canvas does not show it yet.
    void presentAtRefresh();
    // How many times the page has given the browser its turn (a sleep or a bare yield).
    uint64_t browserTurns() const { return browserTurns_; }

  private:
    // Asks the page for the display's next refresh when a picture is new to the canvas.
    void askForPresent(pc::Machine& machine);
    void showHeldPicture(pc::Machine& machine);
    void takeInput(pc::Machine& machine);
    void yieldToBrowser();
    // The browser has had its turn (a sleep or a bare yield).
    void tookTurn();
    // The pacer's sleep: hands control to the browser for about ns, or until input comes.
    static void sleepInBrowser(pc::TimeNs ns);
    void holdIfFlightEnds(pc::Machine& machine, When::Kind kind, uint64_t frame);

    HostPacer pacer_;
    PageInput& input_;
    ShownText& shownText_;
    std::vector<uint32_t> rgba_;            // the canvas's pixels, one RGBA word each
    uint64_t shownPicture_ = ~uint64_t{0};  // the display's picture number on the canvas
    int servicesSinceClockRead_ = 0;
    // The browser's clock when the page last had the browser's turn back; unknown (below 0)
    // right after a sleep, until the next look at the clock, so a sleep costs no reading.
    double lastYieldMs_ = -1;
    uint64_t browserTurns_ = 0;
    bool presentAsked_ = false;           // the page calls presentAtRefresh at the next refresh
    std::optional<uint64_t> shownFrame_;  // the frame whose picture the canvas shows
    pc::Machine* machine_ = nullptr;
    std::vector<When> flightEnds_;  // none once the flight has ended
};

}  // namespace host
