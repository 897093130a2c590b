// Replay files: every input is a replay or an error naming the file, and an
// accepted replay never presses a pointer or key again before letting it go,
// and reads back from what it writes.
#include "platform/Replay.h"

#include <map>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto replay = Replay::Parse(fuzz::Text(data, size), "fuzz/replay.json", &error);
    if (!replay) {
        fuzz::Expect(error.rfind("fuzz/replay.json: ", 0) == 0, "a replay error without the file: " + error);
        return 0;
    }
    std::map<std::string, const ReplayPress*> last;
    for (const ReplayPress& p : replay->presses) {
        fuzz::Expect(p.frame >= 1 && p.frame <= replay->endFrame, "a press frame out of range was accepted");
        fuzz::Expect(p.releaseFrame() >= p.frame, "a press let go before it was made");
        const ReplayPress*& before = last[p.key];
        fuzz::Expect(!before || p.frame > before->releaseFrame(), "overlapping presses were accepted");
        before = &p;
    }
    fuzz::Expect(replay->dt > 0 && replay->dt <= 1, "a bad time step was accepted");
    (void)replay->Events();
    // What the game writes (--record) reads back.
    std::string again;
    fuzz::Expect(Replay::Parse(replay->ToJson(), "fuzz/written.json", &again).has_value(),
                 "a replay as written does not read back: " + again);
    return 0;
}
