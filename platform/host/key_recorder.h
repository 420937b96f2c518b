// --record-keys: every key the machine takes, as a key script entry, one a line, once it is
// taken: fN when the frame loop's poll took it in frame N; otherwise the stamp of where it
// was typed, exact to the nanosecond and the service point (tMS.FRACTION/ORDINAL), so that
// a replay types it at the same point of the program's flow (a key typed during a wait, at
// a prompt, the Pause key and the key that ends its hold). Keys never taken change nothing
// the program sees and are left out. Replayed with --keys @FILE, the run takes the same
// keys at the same points. Each line is written as it comes, so an interrupted run keeps
// its keys. A run ended from outside the program (a signal, a closed window,
// --exit-after) ends the file with an end entry where it ended (the stamp of the service
// point that took the request; fN after frame N for an end at a frame's copy) and how in
// a comment, so that a replay ends there too; a run the program ended itself needs none,
// its keys lead a replay to the same end (F10, a declined prompt).
//
// A run put back to an earlier moment (a rewind, a jump: platform/pc/moments.h) takes its
// keys after that moment again, or others. The lines after it stay until the run goes
// otherwise: a key taken again as its line says moves past that line (so a jump forward to
// a keyframe, which takes none of the keys before it again, keeps them); the first that
// differs is a new branch, and the lines from there go, the file written anew; at the end
// the lines after where the run stood go too. So the file is always one key file whose
// replay gives the run as it went, its last branch. Only a file can be written anew
// (isRewritable); a pipe cannot.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace host {

class KeyRecorder : public pc::KeyTakeListener {
  public:
    // Gives nothing (and a reason) when the file cannot be created.
    static std::unique_ptr<KeyRecorder> create(const std::filesystem::path& file,
                                               pc::Machine& machine, std::string& whyNot);
    ~KeyRecorder() override;
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    void keyTaken(uint16_t keyWord, bool pauseKey, pc::InputStamp typed, pc::KeyTaker by) override;
    void putBack(pc::InputStamp lastKept) override;
    // Whether the file can be written anew from its start (a file, not a pipe).
    bool isRewritable() const;
    // Once the run has ended: writes its end when it was asked for, or when the program
    // never got to its end (abrupt), endedBy saying how ("closing the window"), and closes
    // the file. False when a write failed.
    bool finish(std::string_view endedBy = {}, bool abrupt = false);

  private:
    KeyRecorder(std::FILE* file, pc::Machine& machine) : file_(file), machine_(machine) {}

    void write(const std::string& text);
    // The lines from next_ on go; the file is written anew with the others.
    void dropFromNext();

    struct Line {
        pc::InputStamp taken;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    std::FILE* file_;
    pc::Machine& machine_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;  // the first line the run has not taken again since a put-back
    bool failed_ = false;
};

}  // namespace host
