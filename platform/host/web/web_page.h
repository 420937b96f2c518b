// The page's frontend: the display's picture (the retrace latch's) on the page's canvas (which the
// page's script shows at 4:3, sharp and centred), keys from the canvas into the BIOS buffer as scan
// codes by key position, the keys of the page's own controls (web_controls.h), the emulator's
// controls (the page's buttons and keys) applied to the machine, the run's state told to the
// page's status bar, the page's flight offered as a key file, and the browser given control
// back often enough to paint, take input and play sound while the program runs or waits.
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
#include "platform/host/web/shown_text.h"
#include "platform/host/web/web_controls.h"
#include "platform/pc/machine.h"

namespace host {

class WebPage : public LiveFrontend {
  public:
    WebPage();
    ~WebPage() override;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    void service(pc::Machine& machine) override;
    // The next repeat of a held on-screen control or gamepad input.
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
    // The pacer's sleep: hands control to the browser for about ns.
    static void sleepInBrowser(pc::TimeNs ns);
    // A note on the page's notes bar (the launcher's own, such as its early look at the
    // demo's files, as the machine's host notes show).
    static void showNote(std::string_view note);
    // A host action from the page's buttons, applied at the next service point.
    static void queueAction(ActionInput action);
    // Where a replayed flight ends (its key script's end entries, the earliest of which
    // counts, as it ends the launcher's run): the page's next run pauses the machine there,
    // on the flight's last picture, instead of ending the run.
    static void holdAtFlightEnd(std::vector<When> ends);
    // Where the page's launcher records the run's flight (a KeyRecorder's file).
    static constexpr const char* flightFile = "/flight.keys";
    // The flight so far, as a key file: the keys the program took, then an end entry where
    // the picture on the canvas is (the run still going), so a replay ends on that picture.
    std::string flightSoFar() const;
    // The page of the run going on, if one is.
    static WebPage* current();
    // The demo's texts for the page's screen reader (its console's and its graphics').
    ShownText& shownText() { return shownText_; }

  private:
    void presentIfDue(pc::Machine& machine);
    // The host time of the next present, while a new picture waits for it.
    pc::TimeNs presentWakeNs(pc::Machine& machine) const;
    void showHeldPicture(pc::Machine& machine);
    void takeInput(pc::Machine& machine);
    void holdIfFlightEnds(pc::Machine& machine, When::Kind kind, uint64_t frame);

    HostPacer pacer_;
    WebControls controls_;                  // the on-screen controls and gamepads
    std::vector<uint32_t> rgba_;            // the canvas's pixels, one RGBA word each
    uint64_t shownPicture_ = ~uint64_t{0};  // the display's picture number on the canvas
    int servicesSinceClockRead_ = 0;
    double lastPresentMs_ = -1e9;
    std::optional<uint64_t> shownFrame_;  // the frame whose picture the canvas shows
    pc::Machine* machine_ = nullptr;
    std::vector<When> flightEnds_;  // none once the flight has ended
    ShownText shownText_;
};

}  // namespace host
