// Replay files: every input is a replay or an error naming the file.
#include "platform/Replay.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto replay = Replay::Parse(fuzz::Text(data, size), "fuzz/replay.json", &error);
    if (!replay) {
        fuzz::Expect(error.rfind("fuzz/replay.json: ", 0) == 0, "a replay error without the file: " + error);
        return 0;
    }
    long long last = 0;
    for (const ReplayPress& p : replay->presses) {
        fuzz::Expect(p.frame > last + 1 || last == 0, "overlapping presses were accepted");
        fuzz::Expect(p.frame >= 1 && p.frame <= Replay::kMaxFrame && p.frame <= replay->endFrame,
                     "a press frame out of range was accepted");
        last = p.frame;
    }
    fuzz::Expect(replay->dt > 0 && replay->dt <= 1, "a bad time step was accepted");
    return 0;
}
