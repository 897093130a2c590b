// Hands the role an authored curve when it runs in: the role leaves its run
// and follows the curve's height until it lands again. The curve is kept in
// the trigger's local space; its world samples are cached at save time so a
// contact in the middle of the run does not have to sample it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "motion/PathToMoveData.h"
#include "play/BaseTriggerBox.h"

class TriggerBoxPathToMoveByRole : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxPathToMoveByRole)
public:
    struct Data {
        // Absent in a record made by the constructor.
        std::optional<PathToMoveData> pathToMove;
        // A newly placed trigger's settings: the one-segment hump.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    // Longer paths are not cached (they are sampled at contact instead).
    static constexpr std::size_t kMaxCachedSamples = 500;

    Data m_data = Data::DefaultValue();

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    // Refreshes the sample cache first.
    Record Write() override;
    // The curve sampled in world space with the trigger's placement now.
    std::vector<Vec3> MathBezierPositions() const;
    void OnTriggerEnterForRole(BoxCollider& other) override;
    void OnDraw() override;

    // --- shared with the paw trigger, which carries the role the same way
    // `path`'s control points sampled in world space through `owner`'s
    // placement; empty when the record has no control points.
    static std::vector<Vec3> SampleWorldPath(const GameObject& owner, const PathToMoveData& path);
    // Stores the world samples in `path.bezierPositions` when there are fewer
    // than kMaxCachedSamples; otherwise leaves the cache as it was.
    static void CachePath(const GameObject& owner, PathToMoveData& path);
    // Gives the running level's role the cached samples (sampling now when
    // the cache is empty) and switches it to PathToMove. `who` names the
    // trigger in the warning for a record that has no path to give.
    static void HandPathToRole(const GameObject& owner, const std::optional<PathToMoveData>& path,
                               const std::string& who);
    // The authoring view's curve: yellow, in `owner`'s local space.
    static void DrawPath(const GameObject& owner, const std::optional<PathToMoveData>& path);
};
