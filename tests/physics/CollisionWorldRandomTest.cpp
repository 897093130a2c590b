/*
 * Random adds, moves, toggles, removals and mask changes go through helper methods that apply each
 * one to two collision worlds and to a brute-force model, so all three hold the same scene when a
 * step begins. Both worlds must hand out equal handles, because one handle addresses an object in
 * both and also keys the model's maps. After the changes of a round each of the three is stepped
 * once, and the reports are compared position by position, so order counts as well as content. The
 * fixed seed makes a failing step come back when the same build runs again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "platform/physics/CollisionWorld.h"

namespace {
using Kind = CollisionWorld::Kind;
using Handle = CollisionWorld::Handle;
using Report = CollisionWorld::Report;

// Compares the data values too, so a report with the right handles but stale data still counts as
// a difference.
bool Same(const Report& a, const Report& b) {
    return a.contact == b.contact && a.mover == b.mover && a.other == b.other && a.moverData == b.moverData &&
           a.otherData == b.otherData;
}

// The naive answer: every mover against every collider, pair sets diffed
// with std::map. Knows nothing of cells.
class NaiveModel {
public:
    struct Collider {
        OrientedBox box;
        int layer;
        bool enabled;
        std::uint64_t data;
    };
    struct Mover {
        OrientedBox box;
        bool enabled = true;
        // A removed mover stays in the map until the next Step, which still has to report the end
        // of its overlaps.
        bool removed = false;
        std::uint32_t mask = ~0u;
        std::uint64_t data;
        // The data is kept beside the handle as it was at the last step, so an End can be reported
        // after the collider has been erased from the model.
        std::map<Handle, std::uint64_t> overlaps;
    };

    // The maps are walked in handle order, which gives the order the worlds must match: all ends
    // first, by mover and then by collider, followed by all begins in the same order.
    std::vector<Report> Step() {
        std::vector<Report> ends, begins;
        for (auto& [mh, m] : movers) {
            std::map<Handle, std::uint64_t> now;
            // For a removed or disabled mover the new set stays empty, so everything it overlapped
            // before falls into the ends below.
            if (!m.removed && m.enabled) {
                for (const auto& [ch, c] : colliders) {
                    // Layers are drawn from 0..31, which keeps the shift within the 32 bits of the
                    // mask. With mask 1u << 13, layer 13 shifts down to 1 and is tested, layer 12
                    // shifts to 2 and is skipped.
                    if (c.enabled && ((m.mask >> c.layer) & 1) && m.box.Overlaps(c.box)) now[ch] = c.data;
                }
            }
            for (const auto& [ch, d] : m.overlaps) {
                if (!now.count(ch)) ends.push_back({CollisionWorld::Contact::End, mh, ch, m.data, d});
            }
            for (const auto& [ch, d] : now) {
                if (!m.overlaps.count(ch)) begins.push_back({CollisionWorld::Contact::Begin, mh, ch, m.data, d});
            }
            // The old set may be replaced only after both loops above have compared it with the
            // new one.
            m.overlaps = std::move(now);
        }
        // Erasing waits until the loop is over, since erasing the current entry inside a range-for
        // would break its iterator.
        std::erase_if(movers, [](const auto& e) { return e.second.removed; });
        ends.insert(ends.end(), begins.begin(), begins.end());
        return ends;
    }

    std::map<Handle, Collider> colliders;
    std::map<Handle, Mover> movers;
};

// Drives a grid world, an all-pairs world and the naive model with the same
// random calls and checks that all three report alike, step by step.
class RandomSteps : public ::testing::TestWithParam<float> {
protected:
    RandomSteps() : grid(GetParam()), allPairs(GetParam()) {}

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Both ends are included, so I(0, 3) == 0 is a chance of one in four.
    int I(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Out of twenty draws, twelve give no turn, two a quarter, half or three-quarter turn about y,
    // three some turn about y and three a free turn.
    Quat RandomRotation() {
        int r = I(0, 19);
        if (r < 12) return Quat::Identity();
        if (r < 14) return Quat::Euler(0, 90.0f * I(1, 3), 0);
        if (r < 17) return Quat::Euler(0, U(0, 360), 0);
        return Quat::Euler(U(0, 360), U(0, 360), U(0, 360));
    }
    // Only the place along z comes from the caller. On the lattice it is rounded as well: z = 3.3
    // doubles to 6.6, rounds to 7 and becomes 3.5.
    OrientedBox RandomBox(float z) {
        if (I(0, 3) == 0) {
            // On a half-unit lattice with half-unit extents: many exact touches.
            return {{0.5f * I(-4, 4), 0.5f * I(-4, 4), 0.5f * std::round(z * 2)}, Quat::Identity(), {0.5f, 0.5f, 0.5f}};
        }
        // One in sixteen of these boxes gets a half length of 2 to 12. At the longest that is 24
        // units, which covers twelve cells of size 2 if it is not turned.
        float longZ = I(0, 15) == 0 ? U(2, 12) : U(0.2f, 1.5f);
        return {{U(-2.5f, 2.5f), U(-2.5f, 2.5f), z}, RandomRotation(), {U(0.2f, 1.5f), U(0.2f, 1.5f), longZ}};
    }
    // Each object gets its own number, so a report that carries another object's data cannot match
    // by chance.
    std::uint64_t NextData() { return nextData++; }

    // Every value is drawn before the first Add, so both worlds and the model receive exactly the
    // same collider.
    void AddCollider(Kind kind) {
        OrientedBox box = RandomBox(U(0, kLength));
        int layer = I(0, 31);
        bool enabled = I(0, 9) != 0;
        std::uint64_t data = NextData();
        Handle h = grid.Add(box, kind, layer, data, enabled);
        ASSERT_EQ(allPairs.Add(box, kind, layer, data, enabled), h);
        model.colliders[h] = {box, layer, enabled, data};
        (kind == Kind::Moving ? moving : statics).push_back(h);
    }
    void AddMover() {
        OrientedBox box{{U(-1, 1), U(-1, 1), U(0, kLength)}, Quat::Identity(), {0.5f, 0.75f, 0.25f}};
        std::uint64_t data = NextData();
        Handle h = grid.Add(box, Kind::Mover, 12, data);
        ASSERT_EQ(allPairs.Add(box, Kind::Mover, 12, data), h);
        // The new entry starts enabled and with a full mask, which is also what the worlds must
        // assume for a mover added without further settings. Its layer is not stored, as movers
        // are not tested against each other.
        model.movers[h].box = box;
        model.movers[h].data = data;
        movers.push_back(h);
    }
    // The handle must belong to a live object. One that is in neither map makes at() throw.
    void Update(Handle h, const OrientedBox& box) {
        ASSERT_TRUE(grid.Update(h, box));
        ASSERT_TRUE(allPairs.Update(h, box));
        if (model.movers.count(h)) {
            model.movers[h].box = box;
        } else {
            model.colliders.at(h).box = box;
        }
    }
    void Toggle(Handle h) {
        // Both branches are bool lvalues, so the reference reaches into the model and the flip
        // below changes the stored state. The worlds are then given the new value.
        bool& enabled = model.movers.count(h) ? model.movers[h].enabled : model.colliders.at(h).enabled;
        enabled = !enabled;
        ASSERT_TRUE(grid.SetEnabled(h, enabled));
        ASSERT_TRUE(allPairs.SetEnabled(h, enabled));
    }
    void RemoveOne(std::vector<Handle>& from) {
        // An empty list must return before the draw, whose range would otherwise be 0 to -1.
        if (from.empty()) return;
        std::size_t k = static_cast<std::size_t>(I(0, static_cast<int>(from.size()) - 1));
        Handle h = from[k];
        from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
        ASSERT_TRUE(grid.Remove(h));
        ASSERT_TRUE(allPairs.Remove(h));
        if (model.movers.count(h)) {
            // A mover is only marked, because its own overlaps are needed for the ends. A collider
            // can go at once, since the movers that overlap it hold its data.
            model.movers[h].removed = true;
        } else {
            model.colliders.erase(h);
        }
    }
    // Either list, never an empty one (statics never run out).
    std::vector<Handle>& Either() { return I(0, 1) && !moving.empty() ? moving : statics; }
    // The list must not be empty.
    Handle Pick(const std::vector<Handle>& from) {
        return from[static_cast<std::size_t>(I(0, static_cast<int>(from.size()) - 1))];
    }

    static constexpr float kLength = 120;
    std::mt19937 rng{20240611};
    CollisionWorld grid, allPairs;
    NaiveModel model;
    std::vector<Handle> statics, moving, movers;
    std::uint64_t nextData = 100;
};

// A mover advances 0.3 along z on average, so 3000 steps carry it about 900 units, more than seven
// times the length of the track.
TEST_P(RandomSteps, GridMatchesAllPairsExactly) {
    for (int i = 0; i < 600; ++i) AddCollider(Kind::Static);
    for (int i = 0; i < 60; ++i) AddCollider(Kind::Moving);
    for (int i = 0; i < 3; ++i) AddMover();

    std::size_t begins = 0, ends = 0;
    for (int step = 0; step < 3000; ++step) {
        // Movers run along z, bob in y and now and then jump elsewhere.
        for (Handle m : movers) {
            OrientedBox b = model.movers[m].box;
            Vec3 c = b.Center() + Vec3{U(-0.05f, 0.05f), U(-0.2f, 0.2f), U(0.1f, 0.5f)};
            // The bound on z keeps a mover among the colliders, which are spread over 0 to
            // kLength.
            if (c.z > kLength || I(0, 199) == 0) c = {U(-1, 1), U(-1, 1), U(0, kLength)};
            // On a quarter-unit lattice the mover exactly touches lattice boxes.
            if (I(0, 3) == 0) c = {std::round(c.x * 4) / 4, std::round(c.y * 4) / 4, std::round(c.z * 4) / 4};
            Update(m, {c, b.Rotation(), b.HalfExtents()});
        }
        for (Handle h : moving) {
            if (I(0, 2) != 0) continue;
            OrientedBox b = model.colliders.at(h).box;
            Vec3 c = b.Center() + Vec3{U(-0.3f, 0.3f), U(-0.3f, 0.3f), U(-1.5f, 1.5f)};
            Quat q = I(0, 3) == 0 ? b.Rotation() * Quat::Euler(0, U(-20, 20), U(-5, 5)) : b.Rotation();
            // One move in fifty replaces the box altogether, so a moving collider can also land
            // far from where it was.
            Update(h, I(0, 49) == 0 ? RandomBox(U(0, kLength)) : OrientedBox{c, q, b.HalfExtents()});
        }
        // At most one such change is made per step, and half of the draws change nothing.
        switch (I(0, 9)) {
            case 0:
                Toggle(Pick(I(0, 1) ? statics : moving));
                break;
            case 1:
                RemoveOne(I(0, 1) ? statics : moving);
                break;
            case 2:
                AddCollider(I(0, 1) ? Kind::Static : Kind::Moving);
                break;
            case 3:
                Update(Pick(statics), RandomBox(U(0, kLength)));
                break;
            case 4:
                // Removal and addition come together, which keeps the number of movers at three
                // and puts the ends of the old mover and the begins of the new one into the same
                // step.
                if (I(0, 9) == 0) {
                    RemoveOne(movers);
                    AddMover();
                } else if (I(0, 4) == 0) {
                    Toggle(Pick(movers));
                } else {
                    Handle m = Pick(movers);
                    std::uint32_t mask = I(0, 1) ? ~0u : static_cast<std::uint32_t>(rng());
                    model.movers[m].mask = mask;
                    ASSERT_TRUE(grid.SetLayerMask(m, mask));
                    ASSERT_TRUE(allPairs.SetLayerMask(m, mask));
                }
                break;
            default:
                break;
        }

        std::vector<Report> expected = model.Step();
        const std::vector<Report>& got = grid.Step();
        // The sizes are checked first, so the index below stays inside both vectors.
        ASSERT_EQ(got.size(), expected.size()) << "step " << step;
        for (std::size_t k = 0; k < got.size(); ++k) ASSERT_TRUE(Same(got[k], expected[k])) << "step " << step;
        const std::vector<Report>& all = allPairs.Step(CollisionWorld::Search::AllPairs);
        ASSERT_EQ(all.size(), expected.size()) << "step " << step;
        for (std::size_t k = 0; k < all.size(); ++k) ASSERT_TRUE(Same(all[k], expected[k])) << "step " << step;
        for (const Report& r : got) (r.contact == CollisionWorld::Contact::Begin ? begins : ends)++;
    }
    // The run must have exercised plenty of both.
    EXPECT_GT(begins, 1500u);
    EXPECT_GT(ends, 1500u);
}

INSTANTIATE_TEST_SUITE_P(CellSizes, RandomSteps, ::testing::Values(2.0f, 0.7f, 13.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is written in tenths without a point: 13.0 becomes cell130.
                             return "cell" + std::to_string(static_cast<int>(info.param * 10));
                         });
}  // namespace
