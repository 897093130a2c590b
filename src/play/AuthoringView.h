// The level designer's view (F1): what the level's elements, grids and grid
// group draw of themselves, sent to the frame's debug lines. Drawn by the
// level controller after the frame's movement, so it shows where things are
// now; while debug drawing is off nothing here runs past one check.
#pragma once

#include "motion/ThreeBezier.h"
#include "platform/Math.h"

class GameObject;
class MapController;

class AuthoringView {
public:
    AuthoringView() = delete;

    // For the bezier drawing: forwards every line to DebugDraw::Line.
    static GizmoLineDrawer LineDrawer();
    // Every active box collider on `owner` and below: its edges in green and a
    // half-green line from its bounds centre to `owner`; then a sphere of
    // radius 0.5 in `marker` at `owner`.
    static void DrawColliders(const GameObject& owner, Color marker);
    // One frame of the level: each active element the map collected, each
    // grid of its group, then the group.
    static void Draw(const MapController& map);
};
