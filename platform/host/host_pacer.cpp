#include "platform/host/host_pacer.h"

#include <algorithm>
#include <string>

namespace host {

HostPacer::HostPacer(HostNow now, HostSleep sleep, pc::TimeNs maxSleepNs)
    : hostNow_(now), hostSleep_(sleep), maxSleepNs_(maxSleepNs) {}

void HostPacer::anchor(pc::TimeNs machineNs, pc::TimeNs hostNs) {
    anchored_ = true;
    machineAnchorNs_ = machineNs;
    hostAnchorNs_ = hostNs;
}

pc::TimeNs HostPacer::pace(pc::Machine& machine, pc::TimeNs now, pc::TimeNs target, bool forInput) {
    // An end the user asked for comes at once; fast-forward runs as fast as the host
    // allows, but not through a wait for the user's input.
    if (machine.endingOnRequest() || (machine.runMode() == pc::RunMode::fastForward && !forInput)) {
        anchored_ = false;
        return target;
    }
    pc::TimeNs hostNs = hostNow_();
    if (!anchored_) {
        anchor(now, hostNs);
    }
    if (machineDueAt(hostNs) - now > farBehindNs) {
        if (!saidBehind_) {
            saidBehind_ = true;
            machine.addHostNote("the host fell " +
                                std::to_string((machineDueAt(hostNs) - now) / pc::nsPerMs) +
                                " ms behind the machine's time; the run goes on from there, "
                                "that much late");
        }
        anchor(now, hostNs);
    }
    if (machineDueAt(hostNs) >= target) {
        return target;
    }
    // The next retrace brings a picture the frontend has not had yet.
    pc::TimeNs wakeNs = hostDueAt(target);
    const pc::RetraceLatch& display = machine.display();
    if (wakesAtRetraces && display.watched() && display.pictureChanged()) {
        const pc::Vga& vga = machine.vga();
        wakeNs = std::min(wakeNs, hostDueAt(vga.lastRetraceStart(now) + vga.retracePeriodNs()));
    }
    // (One already due has its turn at the step's service point.)
    if (const pc::TimeNs asked = hostWake ? hostWake() : pc::never; asked > hostNs) {
        wakeNs = std::min(wakeNs, asked);
    }
    wakeNs = std::min(wakeNs, hostNs + maxSleepNs_);
    if (wakeNs > hostNs) {
        sleepFor(wakeNs - hostNs);
        hostNs = hostNow_();
    }
    return std::clamp(machineDueAt(hostNs), now + 1, target);
}

void HostPacer::whilePaused(pc::Machine&) {
    sleepFor(maxSleepNs_);
    anchored_ = false;
}

void HostPacer::whileShowing(pc::Machine&) {
    const pc::TimeNs hostNs = hostNow_();
    pc::TimeNs wakeNs = hostNs + std::min(showingLookNs, maxSleepNs_);
    if (const pc::TimeNs asked = hostWake ? hostWake() : pc::never; asked > hostNs) {
        wakeNs = std::min(wakeNs, asked);
    }
    hostSleep_(wakeNs - hostNs);
    anchored_ = false;
}

void HostPacer::sleepFor(pc::TimeNs ns) {
    hostSleep_(ns);
    if (slept) {
        slept();
    }
}

}  // namespace host
