#include "musicsynth/Arrangement.h"

#include <algorithm>

namespace musicsynth {

std::vector<Arrangement::Event> Arrangement::Notes(const Recipe& recipe, const Recipe::Track& track) {
    std::vector<Event> events;
    const double end = recipe.Beats();
    for (const Recipe::Part& part : track.parts) {
        const double stop = std::min(end, part.until.value_or(end));
        const double loop = part.loop.value_or(0);
        // Each pass starts a whole number of loops after `from`, so that long
        // pieces do not drift by adding up rounding errors.
        for (long pass = 0;; ++pass) {
            const double offset = part.from + static_cast<double>(pass) * loop;
            if (offset >= stop) break;
            for (const Recipe::Note& n : part.notes)
                if (offset + n.start < stop) events.push_back({offset + n.start, n.length, n.key, n.velocity});
            if (!part.loop) break;
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.beat != b.beat ? a.beat < b.beat : a.key < b.key; });
    return events;
}

}  // namespace musicsynth
