// The setup file: twelve values on the odd lines 3 to 25, each after a free caption line.
#include <cstdint>

#include "config/settings.h"
#include "driver/program_exit.h"

namespace config {

namespace {

constexpr std::string_view setupPath = "C:\\SetupC.ini";

enum class Kind { number, text };

// Stores a converted number by the field's width: its low 16 or 8 bits.
struct Field {
    // Decides which of the two members below is set; the other is null and must not be used.
    Kind kind;
    void (*storeNumber)(Settings&, int32_t);
    platform::ShortString Settings::*text;
};

template <typename T, T Settings::*member>
void storeLow(Settings& s, int32_t value) {
    // Going through uint32_t keeps just the low bits: 70000 is stored as 4464 in a 16-bit field,
    // and 263 as 7 in an 8-bit one.
    s.*member = static_cast<T>(static_cast<uint32_t>(value));
}
void storeSoundEnabled(Settings& s, int32_t value) {
    // Only the low 16 bits are tested, so 65536 counts as off while -1 counts as on.
    s.soundEnabled = static_cast<uint16_t>(static_cast<uint32_t>(value)) != 0;
}

constexpr Field fields[12] = {
    {Kind::number, storeSoundEnabled, nullptr},
    {Kind::number, storeLow<uint16_t, &Settings::basePort>, nullptr},
    {Kind::number, storeLow<uint8_t, &Settings::irq>, nullptr},
    {Kind::number, storeLow<uint8_t, &Settings::dmaChannel>, nullptr},
    {Kind::number, storeLow<uint16_t, &Settings::sampleRate>, nullptr},
    {Kind::number, storeLow<int16_t, &Settings::speakerOnCommand>, nullptr},
    {Kind::number, storeLow<int16_t, &Settings::speakerOffCommand>, nullptr},
    {Kind::number, storeLow<uint16_t, &Settings::bufferSize>, nullptr},
    {Kind::text, nullptr, &Settings::musicPath},
    {Kind::text, nullptr, &Settings::modelDirectory},
    {Kind::text, nullptr, &Settings::bgiDirectory},
    {Kind::number, storeLow<uint16_t, &Settings::delayDivisor>, nullptr},
};

}  // namespace

void readSetup() {
    platform::TextFile file;
    if (platform::openTextForReading(file, setupPath) != 0) {
        driver::askContinue("C:\\SetupC.ini not found!");
        settings = defaultSettings();
        return;
    }
    platform::readLine(file);
    platform::readLine(file);
    for (const Field& field : fields) {
        const platform::ShortString line = platform::readLine(file);
        if (field.kind == Kind::text) {
            settings.*field.text = line;
        } else {
            const platform::IntegerConversion number = platform::convertInteger(line);
            if (number.errorPosition != 0) {
                driver::fatalExit("SetupC.ini Error!");
            }
            field.storeNumber(settings, number.value);
        }
        // Passes over the caption of the next value; after the twelfth value the result is simply
        // dropped.
        platform::readLine(file);
    }
    platform::closeText(file);
}

}  // namespace config
