/*
 * Turns a table of sections, chords and melodies into one mono mix. renderScore walks the form by
 * section, bar and sixteenth; at the start of a sixteenth Band::step triggers voices and sets
 * their tone and levels, then Band::next is called once per sample to advance and sum them. One
 * Band lasts the whole piece, so envelopes, filters and the echo carry their state across section
 * borders.
 */
#include "tools/music/score.h"

#include <array>
#include <span>

#include "tools/music/instruments.h"

namespace music {
namespace {

constexpr int kBeatsPerMinute = 128;
// 32000 * 60 / 128 / 4 divides exactly to 3750 samples, so the beat keeps its tempo. With a tempo
// that leaves a remainder, the truncated step would run slightly fast.
constexpr int kStepSamples = kRenderRateHz * 60 / kBeatsPerMinute / 4;  // a sixteenth
constexpr int kStepsPerBar = 16;

struct Chord {
    int bassNote = 0;  // the root, between A1 and G2
    bool minor = false;
};
constexpr Chord kDm{38, true};
constexpr Chord kC{36, false};
constexpr Chord kBb{34, false};
constexpr Chord kGm{43, true};
constexpr Chord kA{33, false};

enum class Section { Intro, Build, MainA, MainB, Breakdown, MainC, Ending };
// bars must not exceed the eight chord slots, because Band::step indexes chords by bar. The
// four-bar sections leave the other slots at their defaults, unread.
struct Span {
    Section section = Section::Intro;
    int bars = 0;
    std::array<Chord, 8> chords{};  // one a bar
};
constexpr std::array<Chord, 8> kDark{kDm, kDm, kBb, kBb, kGm, kGm, kA, kA};
constexpr std::array<Chord, 8> kDescent{kDm, kDm, kC, kC, kBb, kBb, kA, kA};
constexpr std::array<Span, 7> kForm{{
    {Section::Intro, 4, {kDm, kDm, kBb, kA}},
    {Section::Build, 8, kDark},
    {Section::MainA, 8, kDark},
    {Section::MainB, 8, kDescent},
    {Section::Breakdown, 4, {kBb, kBb, kA, kA}},
    {Section::MainC, 8, kDark},
    {Section::Ending, 4, {kBb, kA, kDm, kDm}},
}};

struct Note {
    int pitch = 0;  // MIDI note
    int steps = 0;
};
constexpr int kA4 = 69, kBb4 = 70, kC5 = 72, kCs5 = 73, kD5 = 74, kE5 = 76, kF5 = 77, kG5 = 79,
              kA5 = 81, kBb5 = 82;
// The main theme, over the dark progression.
constexpr Note kThemeA[] = {
    {kD5, 6}, {kA4, 2}, {kD5, 2},  {kE5, 2}, {kF5, 4},  {kE5, 4}, {kD5, 4},  {kA4, 8},
    {kF5, 6}, {kD5, 2}, {kBb4, 4}, {kD5, 4}, {kC5, 4},  {kD5, 4}, {kF5, 8},  {kG5, 6},
    {kF5, 2}, {kD5, 4}, {kBb4, 4}, {kA4, 4}, {kBb4, 4}, {kD5, 8}, {kCs5, 6}, {kE5, 2},
    {kA5, 4}, {kG5, 4}, {kF5, 4},  {kE5, 4}, {kCs5, 4}, {kA4, 4},
};
// A falling sequence in 3+3+2 over the descending progression.
constexpr Note kThemeB[] = {
    {kA5, 3}, {kF5, 3},  {kD5, 2},  {kA5, 2}, {kG5, 2},  {kF5, 2}, {kE5, 2}, {kF5, 6}, {kE5, 2},
    {kD5, 8}, {kG5, 3},  {kE5, 3},  {kC5, 2}, {kG5, 2},  {kF5, 2}, {kE5, 2}, {kD5, 2}, {kE5, 6},
    {kD5, 2}, {kC5, 8},  {kF5, 3},  {kD5, 3}, {kBb4, 2}, {kF5, 2}, {kE5, 2}, {kD5, 2}, {kC5, 2},
    {kD5, 6}, {kC5, 2},  {kBb4, 8}, {kE5, 3}, {kCs5, 3}, {kA4, 2}, {kE5, 2}, {kF5, 2}, {kG5, 2},
    {kA5, 2}, {kBb5, 4}, {kA5, 2},  {kG5, 2}, {kF5, 4},  {kE5, 4},
};
constexpr Note kCadence[] = {{kF5, 8}, {kD5, 8}, {kE5, 8}, {kCs5, 8}, {kD5, 32}};

// Rolling bass: rests under the kick; R root, O octave, F fifth.
constexpr int lengthInSteps(std::span<const Note> line) {
    int steps = 0;
    for (const Note& note : line) {
        steps += note.steps;
    }
    return steps;
}
// A theme has to fill the eight bars of the section that plays it: a shorter line would leave the
// end without new notes, and a longer one would be cut off.
static_assert(lengthInSteps(kThemeA) == 8 * 16 && lengthInSteps(kThemeB) == 8 * 16);
static_assert(lengthInSteps(kCadence) == 4 * 16);

constexpr char kRollingBass[] = "-RRR-RRO-RRR-ROF";
// The arpeggio walks the chord tones: 0-2 root, third, fifth, 3-5 an octave higher.
constexpr int kArpOrder[kStepsPerBar] = {0, 2, 3, 4, 3, 2, 5, 4, 0, 2, 3, 4, 5, 4, 3, 2};

// For D minor (38) two octaves up this gives 62, 65, 69, 74, 77, 81.
std::array<int, 6> chordTones(const Chord& chord, int octaveUp) {
    const int root = chord.bassNote + 12 * octaveUp;
    const int third = root + (chord.minor ? 3 : 4);
    return {root, third, root + 7, root + 12, third + 12, root + 19};
}

// Adds up note lengths until a note's start equals step. The first note of kThemeA lasts six
// steps, so step 0 finds D5, steps 1 to 5 find null and step 6 finds A4. Null therefore means "no
// new note", not silence; an empty line gives null at once.
const Note* noteStarting(std::span<const Note> line, int step) {
    int at = 0;
    for (const Note& note : line) {
        if (at == step) {
            return &note;
        }
        at += note.steps;
    }
    return nullptr;
}

std::span<const Note> melodyOf(Section section) {
    switch (section) {
        case Section::MainA:
        case Section::MainC:
            return kThemeA;
        case Section::MainB:
            return kThemeB;
        case Section::Ending:
            return kCadence;
        default:
            return {};
    }
}

struct Band {
    Kick kick;
    Snare snare;
    Cymbal hat{2600, 0x9e3779b9u};
    Cymbal crash{1800, 0x7f4a7c15u};
    Riser riser;
    Bass bass;
    Lead lead;
    Pluck pluck;
    Pad pad;
    // Three steps are 11250 samples, so repeats land on the sixteenth grid.
    Echo echo{3 * kStepSamples, 13000, 1800};
    Envelope duck{0, 2200, 0, 1};  // pumps the pad and arpeggio with the kick
    int padLevel = 0;
    int arpLevel = 0;

    void step(const Span& span, int bar, int step);
    int next();
};

// Call this once per sixteenth, before that step's samples. bar counts from the start of the
// section, and both levels set here hold until the next call.
void Band::step(const Span& span, int bar, int step) {
    const Section section = span.section;
    const Chord& chord = span.chords[bar];
    const bool main =
        section == Section::MainA || section == Section::MainB || section == Section::MainC;
    const bool lastBar = bar == span.bars - 1;
    const int sectionStep = bar * kStepsPerBar + step;
    // Stops just short of full scale: the last of the Build's 128 steps gives 127 * 32767 / 128 =
    // 32511.
    const int progress = sectionStep * kFullScale / (span.bars * kStepsPerBar);  // Q15
    const bool endingGroove = section == Section::Ending && bar < 2;

    if (step == 0) {
        // Fifth, root and third in close position: D minor (38) gives 57, 62 and 65.
        pad.setChord({chord.bassNote + 19, chord.bassNote + 24,
                      chord.bassNote + 24 + (chord.minor ? 3 : 4)});
        // One trigger is enough for the piece, since the pad's envelope sustains at full scale and
        // padLevel shapes it from then on.
        if (section == Section::Intro && bar == 0) {
            pad.hold();
        }
        if (bar == 0 && main) {
            crash.trigger(22000, 18000);
        }
    }

    // Drums.
    const bool fourOnTheFloor = section == Section::Build || main || endingGroove;
    // The groove ends after two bars of the Ending, so the final downbeat needs its own condition.
    if ((fourOnTheFloor && step % 4 == 0) ||
        (section == Section::Ending && bar == 2 && step == 0)) {
        kick.trigger(30000);
        duck.trigger(kFullScale);
    }
    if (section == Section::Ending && bar == 2 && step == 0) {
        crash.trigger(24000, 24000);
    }
    const bool backbeat = step == 4 || step == 12;
    // Even steps in the first half of the bar, then every sixteenth, rising from 5000 to 5000 + 15
    // * 1200 = 23000. The roll is tested before the backbeat, so steps 4 and 12 keep their place
    // in the rise.
    const bool roll = lastBar && (section == Section::Build || section == Section::Breakdown) &&
                      (step >= 8 || step % 2 == 0);
    if (roll) {
        snare.trigger(5000 + step * 1200);
    } else if (section == Section::MainB && lastBar && step >= 12) {
        // Climbs from 18000 to 27000 over four steps. Step 4 of this bar still gets the ordinary
        // backbeat below.
        snare.trigger(18000 + (step - 12) * 3000);
    } else if (backbeat && (main || endingGroove || (section == Section::Build && bar >= 4))) {
        snare.trigger(main ? 26000 : 18000);
    }
    if (main) {
        if (step % 4 == 2) {
            hat.trigger(17000, 3200);
        } else {
            hat.trigger(step % 2 == 0 ? 13000 : 8000, 700);
        }
    } else if (section == Section::Build || endingGroove) {
        if (step % 4 == 2) {
            hat.trigger(15000, 3200);
        }
    } else if (section == Section::Intro && bar >= 2 && step % 4 == 2) {
        hat.trigger(9000, 1200);
    }
    // Both places are two bars before the section ends, and the length is two bars, 120000
    // samples, so the riser spans exactly what is left.
    if ((section == Section::Build && bar == 6 && step == 0) ||
        (section == Section::Breakdown && bar == 2 && step == 0)) {
        riser.start(2 * kStepsPerBar * kStepSamples);
    }

    // Bass: its filter opens through the intro and the build.
    switch (section) {
        case Section::Intro:
            bass.setTone(120 + scale(280, progress), 200);
            break;
        case Section::Build:
            // Starts at 400 Hz, where the intro's ramp was heading, and climbs towards the 900 Hz
            // that MainA then holds, so the cutoff does not jump at either border.
            bass.setTone(400 + scale(500, progress), 600 + scale(900, progress));
            break;
        case Section::MainC:
            bass.setTone(1000, 1800);
            break;
        case Section::Breakdown:
            bass.setTone(250, 300);
            break;
        case Section::Ending:
            bass.setTone(700, 1000);
            break;
        default:
            bass.setTone(900, 1600);
            break;
    }
    const char cell = kRollingBass[step];
    if (section == Section::Breakdown || (section == Section::Ending && bar == 2)) {
        // One long note replaces the pattern: 24 steps out of every 32, so in the Ending it rings
        // on into bar 3, where no bass note starts.
        if (step == 0 && bar % 2 == 0) {
            bass.play(chord.bassNote, 24 * kStepSamples,
                      section == Section::Breakdown ? 18000 : 26000);
        }
    } else if (cell != '-' && !(section == Section::Ending && bar == 3)) {
        const int offset = cell == 'O' ? 12 : cell == 'F' ? 7 : 0;
        // The gate covers 2812 of the step's 3750 samples, which leaves a gap between notes. The
        // last sixteenth of each beat is accented.
        bass.play(chord.bassNote + offset, kStepSamples * 3 / 4, step % 4 == 3 ? 30000 : 24000);
    }

    // Arpeggio, lead and pad levels.
    arpLevel = 0;
    if (section == Section::Build && bar >= 4) {
        // Maps the Build's second half onto 0 to 9000. At bar 4, step 0, progress is 16383 and the
        // level rounds to -1, so the test below skips that pluck; the next step gives 140 and the
        // last one 8859.
        arpLevel = scale(9000, 2 * progress - kFullScale);
    } else if (main || endingGroove) {
        arpLevel = 8000;
    } else if (section == Section::Breakdown) {
        arpLevel = 11000;
    }
    if (arpLevel > 0) {
        pluck.play(chordTones(chord, 2)[kArpOrder[step]], step % 4 == 0 ? 30000 : 20000);
    }
    if (const Note* note = noteStarting(melodyOf(section), sectionStep)) {
        // The gate closes 500 samples before the next note is due; the shortest notes, two steps,
        // get 7000.
        lead.play(note->pitch, note->steps * kStepSamples - 500);
    }
    padLevel = section == Section::Intro       ? scale(15000, progress)
               : section == Section::Breakdown ? 15000
               : main                          ? 7000
                                               : 10000;
}

// Advances every voice by one sample, so it must run exactly once per output sample, even for
// voices that are silent at the moment.
int Band::next() {
    // On a kick the duck envelope is near full scale, so the gain drops to about 32767 - 18000 =
    // 14767, or 45 percent, and recovers as the envelope decays.
    const int duckGain = kFullScale - scale(duck.next(), 18000);
    const int drums = scale(kick.next(), 20000) + scale(snare.next(), 24000) +
                      scale(hat.next(), 14000) + scale(crash.next(), 12000) +
                      scale(riser.next(), 6000);
    const int leadOut = scale(lead.next(), 12000);
    const int arpOut = scale(pluck.next(), arpLevel);
    // The echo takes the arpeggio before ducking, so the repeats do not pump with the kick.
    // Halving the sum leaves headroom for two voices at once.
    const int echoOut = echo.process((leadOut + arpOut) / 2);
    return drums + scale(bass.next(), 26000) +
           scale(scale(pad.next(), padLevel) + arpOut, duckGain) + leadOut + scale(echoOut, 16000);
}

}  // namespace

std::vector<int> renderScore() {
    Band band;
    std::vector<int> mix;
    for (const Span& span : kForm) {
        for (int bar = 0; bar < span.bars; ++bar) {
            for (int step = 0; step < kStepsPerBar; ++step) {
                // Triggers have to come before the step's samples, or each note would sound a
                // sixteenth late.
                band.step(span, bar, step);
                for (int i = 0; i < kStepSamples; ++i) {
                    mix.push_back(band.next());
                }
            }
        }
    }
    return mix;
}

}  // namespace music
