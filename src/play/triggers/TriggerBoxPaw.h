// A paw that grabs the role: it waits at a start line, closes when the role
// runs in, carries the role along the trigger's curve (as the path-to-move
// trigger does) while keeping level with it in z, and opens at the end line.
// Its collider object is switched off once touched and on again at reset.
#pragma once

#include <optional>
#include <vector>

#include "motion/PathToMoveData.h"
#include "platform/Object.h"
#include "play/BaseTriggerBox.h"

class Animator;

class TriggerBoxPaw : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxPaw)
public:
    struct Data {
        // Trigger-local; only their world z is used, as the start and end lines.
        Vec3 startPos;
        Vec3 endPos;
        // Absent in a record made by the constructor.
        std::optional<PathToMoveData> pathToMove;
        // A newly placed trigger's settings: lines at -3 and 3, a level then
        // falling two-segment curve.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    Data m_data = Data::DefaultValue();
    // "model/paw": travels with the role.
    Ref<GameObject> m_paw;
    // On "model": fired "close" on contact and "open" at the end line.
    Ref<Animator> m_animator;
    // "PawY": looked up, not used.
    Ref<GameObject> m_pawY;
    // "collider": off once touched, on again at reset.
    Ref<GameObject> m_collider;
    bool m_move = false;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    // Refreshes the path's sample cache first.
    Record Write() override;
    std::vector<Vec3> MathBezierPositions() const;

    // Each child is looked up on its own; one that is missing keeps what the
    // level scene set.
    void FindObjects();
    void OnInit() override;
    void OnUpdate(float deltaTime) override;
    void OnRefresh() override;
    void OnTriggerEnterForRole(BoxCollider& other) override;
    void OnDraw() override;

private:
    // The world z of a trigger-local point.
    float WorldZ(Vec3 local) const { return transform().TransformPoint(local).z; }
};
