/*
 * Synthesises drums and pitched voices in integer arithmetic, one sample per call of next(). A
 * trigger, play or chord call sets pitches and starts envelopes; next() then advances oscillator
 * phases, filters and envelopes and returns the shaped sample. Gates, glides and sweeps are
 * counted in calls, so next() has to run exactly once for each output sample.
 */
#include "tools/music/instruments.h"

#include <algorithm>

namespace music {

void Kick::trigger(int velocityQ15) {
    phase_ = 0;
    // Only the excess over 48 Hz is stored, so the drum starts at 170 Hz and falls towards 48.
    sweep_ = hzToIncrement(170) - hzToIncrement(48);
    amp_.trigger(velocityQ15);
}

int Kick::next() {
    const int out = scale(sine(phase_), amp_.next());
    phase_ += hzToIncrement(48) + static_cast<uint32_t>(sweep_);
    // Loses 1/700 of what is left with each sample, a fast drop that flattens out.
    sweep_ -= sweep_ / 700;
    // The gain of 1.5 clips everything above two thirds of full scale.
    return std::clamp(out * 3 / 2, -kFullScale, kFullScale);
}

void Snare::trigger(int velocityQ15) {
    phase_ = 0;
    body_.trigger(velocityQ15);
    rattle_.trigger(velocityQ15);
}

int Snare::next() {
    const int body = scale(sine(phase_), body_.next());
    phase_ += hzToIncrement(185);
    filter_.process(noise_.next());
    return body / 2 + 3 * scale(filter_.band(), rattle_.next());
}

Cymbal::Cymbal(int cutoffHz, uint32_t seed) : filter_(cutoffHz, 30000), noise_(seed) {}

void Cymbal::trigger(int velocityQ15, int decaySamples) {
    // Set on each hit, so one cymbal can play both short and long strokes.
    amp_.setDecay(decaySamples);
    amp_.trigger(velocityQ15);
}

int Cymbal::next() {
    filter_.process(noise_.next());
    return scale(filter_.high(), amp_.next());
}

int Riser::next() {
    if (age_ >= length_) {
        return 0;
    }
    // The product is formed in 64 bits because age times full scale can exceed an int.
    const auto progress = static_cast<int>(int64_t{age_} * kFullScale / length_);
    ++age_;
    // Halfway through, the cutoff is about 1800 Hz, and the squared progress below gives a quarter
    // of the loudness.
    filter_.setCutoff(300 + scale(3000, progress));
    filter_.process(noise_.next());
    return scale(filter_.band(), scale(progress, progress));
}

void Bass::play(int midiNote, int gateSamples, int velocityQ15) {
    increment_ = noteIncrement(midiNote);
    gate_ = gateSamples;
    amp_.trigger(velocityQ15);
    sweep_.trigger(velocityQ15);
}

int Bass::next() {
    // Releases once, when the count reaches 0. A gate of 0 from the start never releases the note.
    if (gate_ > 0 && --gate_ == 0) {
        amp_.release();
    }
    phase_[0] += increment_;
    // The second saw runs half a percent sharp, so the two beat slowly against each other: 442.2
    // Hz against 440.
    phase_[1] += increment_ + increment_ / 200;
    filter_.setCutoff(cutoffHz_ + scale(sweepHz_, sweep_.next()));
    filter_.process((saw(phase_[0]) + saw(phase_[1])) / 2);
    return scale(filter_.low(), amp_.next());
}

void Lead::play(int midiNote, int gateSamples) {
    target_ = noteIncrement(midiNote);
    // The first note starts on its own pitch; later ones glide from wherever the last one stood.
    if (increment_ == 0) {
        increment_ = target_;
    }
    gate_ = gateSamples;
    age_ = 0;
    amp_.trigger(kFullScale);
}

int Lead::next() {
    if (gate_ > 0 && --gate_ == 0) {
        amp_.release();
    }
    increment_ += (target_ - increment_) / 250;  // a quick glide between notes
    // The depth below grows by 1 every 46 samples, from age 4000 to its limit of 130 at age 9980.
    ++age_;
    // Vibrato sets in after an eighth of a second, up to about seven cents.
    const int64_t depthQ15 = std::clamp((age_ - 4000) / 46, 0, 130);
    // Half the step of 11 Hz gives a vibrato of 5.5 Hz.
    vibratoPhase_ += hzToIncrement(11) / 2;
    phase_ +=
        static_cast<uint32_t>(increment_ + (increment_ * depthQ15 * sine(vibratoPhase_) >> 30));
    // The difference of two saws is a pulse without DC; its width swings between 1/3 and 2/3.
    widthPhase_ += hzToIncrement(1) / 4;
    // Half a cycle plus or minus 11/32 of a half. A negative swing wraps as unsigned, so adding it
    // subtracts.
    const auto width = static_cast<uint32_t>(int64_t{1} << 31) +
                       static_cast<uint32_t>(int64_t{sine(widthPhase_)} * 65536 * 11 / 32);
    filter_.process((saw(phase_) - saw(phase_ + width)) / 2);
    return scale(filter_.low(), amp_.next());
}

void Pluck::play(int midiNote, int velocityQ15) {
    increment_ = noteIncrement(midiNote);
    amp_.trigger(velocityQ15);
    // Full sweep whatever the velocity: a soft note is quieter but opens the filter just as far.
    sweep_.trigger(kFullScale);
}

int Pluck::next() {
    phase_ += increment_;
    filter_.setCutoff(500 + scale(2600, sweep_.next()));
    filter_.process(saw(phase_));
    return scale(filter_.low(), amp_.next());
}

void Pad::setChord(const std::array<int, 3>& midiNotes) {
    for (size_t i = 0; i < midiNotes.size(); ++i) {
        const uint32_t base = noteIncrement(midiNotes[i]);
        // Each note fills two neighbouring slots, one slightly flat and one slightly sharp. The
        // phases are left alone, so a chord change causes no jump in the waveform.
        increment_[2 * i] = base - base / 330;
        increment_[2 * i + 1] = base + base / 330;
    }
}

int Pad::next() {
    int sum = 0;
    for (size_t i = 0; i < phase_.size(); ++i) {
        phase_[i] += increment_[i];
        sum += saw(phase_[i]);
    }
    filter_.process(sum / 4);
    return scale(filter_.low(), amp_.next());
}

}  // namespace music
