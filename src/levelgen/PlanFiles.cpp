/*
 * Reads a level plan from JSON and writes the scene and the replay that belong to it. ReadPlan
 * checks the plan's fields, takes the tempo from the recipe it names and unfolds its move list
 * into a PlannedLevel. WriteScene and WriteReplay then need a Layout with the positions and frames
 * of those moves, which the caller supplies. Writer turns that layout's pieces into scene objects,
 * and SceneText and ReplayText turn the resulting JSON into file text. Bad input ends in a
 * LayoutError, so a caller gets a complete level or none. The JSON type keeps insertion order, so
 * the order in which keys are added here is their order in the output.
 */
#include "levelgen/PlanFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace levelgen {

using json = nlohmann::ordered_json;

namespace {

// Being noreturn, it lets callers use it as a guard: code after a Refuse check may rely on the
// condition, and value-returning lambdas need no return on the failing path.
[[noreturn]] void Refuse(const std::filesystem::path& file, const std::string& what) {
    throw LayoutError{file.string() + ": " + what};
}

// Rounds to three decimals. A value such as -0.0004 rounds to negative zero, which compares equal
// to 0 and is therefore replaced by a plain 0.
double R3(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;  // no "-0" in the files
}

json Vec(double x, double y, double z) { return json::array({R3(x), R3(y), R3(z)}); }
// Only the three colour channels are rounded; the alpha is written exactly as passed, 1 meaning
// opaque by default.
json Col(const Rgb& c, double a = 1) { return json::array({R3(c[0]), R3(c[1]), R3(c[2]), a}); }

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so callers have to
// keep it within 0-1 to stay between the two colours.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// The cap keeps brightening inside the 0-1 colour range: 0.95 scaled by 1.12 would be 1.064 and
// becomes 1. A channel that hits the cap shifts the hue slightly.
Rgb Scale(const Rgb& a, double s) {
    return {std::min(1.0, a[0] * s), std::min(1.0, a[1] * s), std::min(1.0, a[2] * s)};
}

// The key serves only the error text. Out-of-range channels are refused rather than clamped, so a
// colour written as 0-255 is reported instead of turning white.
Rgb ReadRgb(const json& v, const std::filesystem::path& file, const std::string& key) {
    if (!v.is_array() || v.size() != 3) Refuse(file, "look." + key + " must be [r, g, b]");
    Rgb c{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
            Refuse(file, "look." + key + " must hold numbers 0-1");
        c[i] = v[i].get<double>();
    }
    return c;
}

// Built once, on first use, by asking KindName for the name of each value from 0 up to Section.
// This needs the enum to be contiguous with Section last: a kind placed after Section would never
// be recognised in a plan. Two kinds with one name would leave only the later one.
const std::map<std::string, Move::Kind>& Kinds() {
    static const std::map<std::string, Move::Kind> kinds = [] {
        std::map<std::string, Move::Kind> k;
        for (int i = 0; i <= static_cast<int>(Move::Kind::Section); ++i)
            k[KindName(static_cast<Move::Kind>(i))] = static_cast<Move::Kind>(i);
        return k;
    }();
    return kinds;
}

// "<beat> <kind> [key=value ...]", or "<beat> <pattern>" to place a named
// pattern's moves from that beat on.
void ParseMoves(const json& list, double offset, const json& patterns, const std::filesystem::path& file,
                const std::string& where, int depth, std::vector<Move>& out) {
    // Moves are appended to out in the order they are listed, not sorted by beat. The where text
    // grows into a path such as "patterns.intro[2]", so an error inside a pattern points at the
    // pattern's own entry.
    if (!list.is_array()) Refuse(file, where + " must be a list of moves");
    // The top list has depth 0, so patterns may sit inside each other four deep. The limit also
    // stops a pattern that places itself, which would otherwise recurse without end.
    if (depth > 4) Refuse(file, where + ": patterns nest too deep");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!list[i].is_string()) Refuse(file, at + " must be a text \"<beat> <kind> [key=value ...]\"");
        std::istringstream in(list[i].get<std::string>());
        double beat = 0;
        std::string kind;
        if (!(in >> beat) || !(in >> kind)) Refuse(file, at + " must start with a beat and a kind");
        // Patterns are looked up before the built-in kinds, so a pattern with the same name as a
        // kind takes its place.
        if (patterns.contains(kind)) {
            // Offsets add up through the nesting: a pattern placed at beat 32 that holds "4 riff"
            // starts riff at 36, and a move at beat 1.5 inside riff lands on 37.5.
            ParseMoves(patterns[kind], offset + beat, patterns, file, "patterns." + kind, depth + 1, out);
            continue;
        }
        auto k = Kinds().find(kind);
        if (k == Kinds().end()) Refuse(file, at + ": unknown move or pattern \"" + kind + "\"");
        Move m;
        m.kind = k->second;
        m.beat = offset + beat;
        std::string kv;
        while (in >> kv) {
            const auto eq = kv.find('=');
            if (eq == std::string::npos) Refuse(file, at + ": \"" + kv + "\" is not key=value");
            // The split is at the first '=', so "name=a=b" gives the value "a=b". Settings are
            // separated by whitespace, which means that a name cannot contain a space.
            const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
            // The name is the one text setting, so it has to be taken before the number conversion
            // below.
            if (key == "name") {
                m.name = value;
                continue;
            }
            double v = 0;
            try {
                std::size_t used = 0;
                v = std::stod(value, &used);
                // stod accepts a numeric prefix, so "3x" would pass as 3 if the used length (1)
                // were not compared with the full length (2). It also reads "inf" and "nan", hence
                // the isfinite test. The throw joins stod's own exceptions in the handler, giving
                // one message for every bad number.
                if (used != value.size() || !std::isfinite(v)) throw std::invalid_argument(value);
            } catch (const std::exception&) {
                Refuse(file, at + ": " + key + " needs a number, not \"" + value + "\"");
            }
            // A setting that is not given keeps the value Move starts with. A setting is accepted
            // here for every kind, whether or not that kind has a use for it.
            if (key == "second")
                m.second = v;
            else if (key == "dy")
                m.dy = v;
            else if (key == "beats")
                m.beats = v;
            else if (key == "width")
                m.width = v;
            else if (key == "hole")
                m.hole = v;
            else
                Refuse(file, at + ": unknown setting \"" + key + "\"");
        }
        out.push_back(m);
    }
}

// Deterministic scatter for scenery.
struct Rng {
    // The whole sequence follows from this one number, so equal seeds give equal scenery. Writing
    // a plan again without changes therefore yields the same file.
    unsigned state;
    double Next() {
        // Unsigned overflow wraps by definition in C++, and the generator relies on that wrap. A
        // signed type would make it undefined.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in this sort of generator, and divides the
        // other 24 by 2^24. The result is at least 0 and stays below 1.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }
};

// Holds references to the level and the layout and copies neither, so both must outlive it.
// WriteScene uses it as a temporary within a single expression, which satisfies that.
class Writer {
public:
    // Collects the ground pieces in layout order for GroundY, whose scan stops at the first piece
    // starting beyond z. The layout must therefore list its ground by rising z0.
    Writer(const PlannedLevel& level, const Layout& layout) : m_level(level), m_layout(layout), m_look(level.look) {
        for (const Piece& p : layout.pieces)
            if (p.kind == Piece::Kind::Ground) m_ground.push_back(&p);
    }

    // Objects refer to each other by id, written as "#id": the controller names #player, #start,
    // #end, #map, #cam and #wineffect, and tiles name #grid1. Changing an id here or in Camera
    // means changing its references as well. SceneText also depends on the names "Map" and
    // "Scenery".
    json Scene() {
        json objects = json::array();
        objects.push_back(Controller());
        objects.push_back(Camera());
        objects.push_back({{"name", "Directional Light"},
                           {"rotation", Vec(m_look.lightAngles[0], m_look.lightAngles[1], 0)},
                           {"components", json::array({{{"type", "Light"},
                                                        {"color", Col(m_look.light)},
                                                        {"intensity", m_look.lightIntensity},
                                                        {"ambient", Col(m_look.ambient)}}})}});
        objects.push_back({{"name", "Start"}, {"id", "start"}, {"position", Vec(0, 0, m_layout.startZ)}});
        objects.push_back({{"name", "End"}, {"id", "end"}, {"position", Vec(0, 0, m_layout.endZ)}});
        objects.push_back({{"template", "Brush/Role/Player"},
                           {"id", "player"},
                           {"overrides",
                            {{"PlayerController", {{"m_speed", R3(m_layout.speed)}}},
                             {"Role/Trail:TrailRenderer", {{"color", Col(m_look.accent, 0.7)}}}}}});
        json elements = json::array();
        // Pieces come first in layout order, then the trees. One piece can append two elements, so
        // an element's index is not its piece's index.
        for (const Piece& p : m_layout.pieces) Element(p, elements);
        Trees(elements);
        // The grid runs 40 units past the goal, beyond the last tree, which stands before winZ +
        // 20.
        const double length = m_layout.winZ + 40;
        // Every element must lie inside the grid's slab for the map export: from
        // the fail floor under the lowest path to the lamps over the highest.
        const double low = std::floor(m_layout.minY) - 7, high = std::ceil(m_layout.maxY) + 6;
        // With minY = -2.5 and maxY = 3.2, low is -3 - 7 = -10 and high is 4 + 6 = 10, so the slab
        // is 20 thick and centred on 0. Rounding outward before adding the margins means the slab
        // never comes out thinner than those margins ask.
        const double gridY = (low + high) / 2, slab = high - low;
        // The grid's origin at x = -10.5 and z = -10 and its 21 units of width are the same
        // figures Point uses to find a cell. Change them together. The 10 added to the length
        // makes up for the start at z = -10.
        json grid = {{"name", "Grid_1"},
                     {"id", "grid1"},
                     {"layer", 8},
                     {"position", Vec(-10.5, gridY, -10)},
                     {"components", json::array({{{"type", "Grid"},
                                                  {"m_x", static_cast<int>(std::ceil(length + 10))},
                                                  {"m_y", 21},
                                                  {"m_samplingInterval", slab}}})}};
        objects.push_back({{"name", "Map"},
                           {"id", "map"},
                           {"components", json::array({{{"type", "GridGroup"}}})},
                           {"children", json::array({grid, {{"name", "Elements"}, {"children", elements}}})}});
        // Scenery stays outside the Map object and gets no grid point, so its blocks may stand far
        // beyond the grid's width and stick out of its slab.
        objects.push_back({{"name", "Scenery"}, {"children", Scenery()}});
        return {{"objects", objects}};
    }

private:
    // Gives the grid cell under a position, shifted by the grid's origin: x = -1.25 and z = 37.5
    // give 9 across and 47 along. Positions beside the grid go to its edge cell, and those before
    // its start to cell 0. The far end is not clamped, so z has to stay within the grid's length.
    json Point(double x, double z) const {
        const int px = std::clamp(static_cast<int>(std::floor(x + 10.5)), 0, 20);
        const int pz = std::max(0, static_cast<int>(std::floor(z + 10)));
        return {{"m_grid", "#grid1"}, {"point", {{"m_x", px}, {"m_y", pz}}}};
    }

    // The controllers and the audio source all sit on one object, which is why so many references
    // lead back to "#game". The start position, angles and field of view repeat those in Camera
    // and have to be kept equal to them, or the view would start from two different settings.
    json Controller() const {
        return {{"name", "GameController"},
                {"id", "game"},
                {"components",
                 json::array(
                     {{{"type", "GameController"},
                       {"m_mapController", "#game"},
                       {"m_cameraController", "#game"},
                       {"m_playerController", "#player"},
                       {"m_inputController", "#game"},
                       {"m_musicController", "#game"}},
                      {{"type", "MapController"}, {"m_start", "#start"}, {"m_end", "#end"}, {"m_gridGroup", "#map"}},
                      {{"type", "InputController"}, {"m_jumpHeight", 2}, {"m_jumpDistance", 3}, {"m_jumpMaxCount", 2}},
                      {{"type", "MusicController"}, {"m_background", "#game"}},
                      {{"type", "AudioSource"}, {"clipPath", m_level.music}, {"loop", false}, {"volume", 0.9}},
                      {{"type", "CameraController"},
                       {"m_camera", "#cam"},
                       {"m_gameWinEffect", "#wineffect"},
                       {"m_startPos", Vec(6, 3.5, -5)},
                       {"m_startEuler", Vec(19.9, -42.7, 0)},
                       {"m_makeType", m_look.camera},
                       {"m_lerpSpeed", 2},
                       // Below this the camera stops following: only a role falling past
                       // the lowest path goes there.
                       {"m_minY", std::floor(m_layout.minY) - 3},
                       {"m_startFieldOfView", 40},
                       {"m_maxFieldOfView", 60},
                       {"m_lookY", 0},
                       {"m_clampY", 10}}})}};
    }

    // Besides the camera this builds the win burst that the controller refers to as "#wineffect".
    // The burst is a child of the camera, so its position is relative to the view and it stays in
    // front of the lens wherever the camera has moved to.
    json Camera() const {
        json components = json::array({{{"type", "Camera"},
                                        {"fieldOfView", 40},
                                        {"nearClipPlane", 0.3},
                                        {"farClipPlane", 400},
                                        {"backgroundColor", Col(m_look.sky)},
                                        {"isMain", true}}});
        // Added only on request, so a look without it has no such component at all rather than a
        // disabled one.
        if (m_look.depthOfField)
            components.push_back({{"type", "DepthOfFiled"}, {"focalDistance", 9}, {"farBlurScale", 6}});
        // A single burst that runs from the accent colour to the crown colour at alpha 0, so
        // particles fade out instead of vanishing.
        json burst = {{"type", "ParticleSystem"},
                      {"looping", false},
                      {"duration", 1.5},
                      {"emissionRate", 60},
                      {"burstCount", 80},
                      {"startSpeed", 6},
                      {"startLifetime", 1.6},
                      {"startSize", 0.18},
                      {"startColor", Col(m_look.accent)},
                      {"endColor", Col(m_look.crown, 0)},
                      {"gravity", 4},
                      {"spread", 0.9},
                      {"maxParticles", 220}};
        return {{"name", "Main Camera"},
                {"id", "cam"},
                {"position", Vec(6, 3.5, -5)},
                {"rotation", Vec(19.9, -42.7, 0)},
                {"components", components},
                {"children", json::array({{{"name", "WinEffect"},
                                           {"id", "wineffect"},
                                           {"position", Vec(0, -1.5, 9)},
                                           {"components", json::array({burst})}}})}};
    }

    // Takes the overrides by value and returns them with three colours added, so the grid point
    // that Tile has put in is kept. The keys are a child's path and a component type, joined by a
    // colon.
    json TileColours(json overrides) const {
        overrides["model/top:MeshRenderer"] = {{"color", Col(m_look.top)}};
        overrides["model/body:MeshRenderer"] = {{"color", Col(m_look.body)}};
        overrides["model/stripe:MeshRenderer"] = {{"color", Col(m_look.stripe)}};
        return overrides;
    }

    // A tile brush instance; a split one is its collider and its look as two
    // elements sharing the transform.
    void Tile(const std::string& brush, bool split, const std::string& name, json position, json rotation, json scale,
              double x, double z, json& out) const {
        // Writes one instance. Both halves of a split tile go through here with the same captured
        // position, rotation and scale, so they cannot drift apart.
        auto one = [&](const std::string& b, const std::string& suffix, bool look) {
            json o = {
                {"template", "Brush/Tile/" + b}, {"name", name + suffix}, {"position", position}, {"scale", scale}};
            // Callers pass a null JSON for an unturned tile, and the key is then left out
            // altogether.
            if (!rotation.is_null()) o["rotation"] = rotation;
            json ov = {{"TileDefault", Point(x, z)}};
            o["overrides"] = look ? TileColours(ov) : ov;
            out.push_back(o);
        };
        // A split "TileTop" becomes "TileTopNoMesh", named with " (collider)", and
        // "TileTopNoCollider", named with " (look)". Only the second gets the colours, since there
        // is no mesh to tint on the first.
        if (!split) {
            one(brush, "", true);
        } else {
            one(brush + "NoMesh", " (collider)", false);
            one(brush + "NoCollider", " (look)", true);
        }
    }

    void Element(const Piece& p, json& out) const {
        using K = Piece::Kind;
        const double z = p.at.z;
        switch (p.kind) {
            case K::Ground: {
                // A slope is a flat tile that is stretched and tilted about its middle. From z 10
                // to 14 rising from y 0 to 3, len is 4 and dy is 3: the tile is hypot = 5 long,
                // sits at y 1.5, z 12, and is pitched by -36.87 degrees. Using len as the length
                // would leave gaps at both ends.
                const double len = p.z1 - p.z0, dy = p.y1 - p.y0;
                const double mid = (p.z0 + p.z1) / 2;
                const std::string name = (dy == 0 ? "Tile z" : "Slope z") + Txt(p.z0) + "-" + Txt(p.z1);
                json rot = dy == 0 ? json() : Vec(-std::atan2(dy, len) * 180 / M_PI, 0, 0);
                // Split pieces exist only for the plain tile's family.
                const std::string brush = p.split ? "TileTop" : m_look.tile;
                Tile(brush, p.split, name, Vec(0, (p.y0 + p.y1) / 2, mid), rot, Vec(1, 1, std::hypot(len, dy)), 0, mid,
                     out);
                break;
            }
            case K::WallLeft:
            case K::WallRight: {
                // The two sides differ in height as well as in side: for a path at y 2 the left
                // wall is centred at 2.25 and the right curb at 1.55, so the curb stays low.
                const bool left = p.kind == K::WallLeft;
                const double mid = (p.z0 + p.z1) / 2;
                Tile(left ? "TileLeft" : "TileRight", p.split, std::string(left ? "Wall" : "Curb") + " z" + Txt(p.z0),
                     Vec(left ? -1.25 : 1.25, p.y0 + (left ? 0.25 : -0.45), mid), json(), Vec(1, 1, p.z1 - p.z0),
                     left ? -1.25 : 1.25, mid, out);
                break;
            }
            case K::Awning:
                Tile("TileBottom", p.split, "Awning z" + Txt(z), Vec(p.at.x, p.at.y, z), json(), Vec(1.6, 1, 3), p.at.x,
                     z, out);
                break;
            case K::FailBox:
                // The name shows the span widened by 0.1 at each end, while the box keeps the
                // piece's own: z0 = 20.1 and z1 = 22.9 are labelled 20-23, but the box is 2.8
                // long. The 0.2 minimum prevents a box of zero or negative length when the span is
                // tiny.
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxFail"},
                               {"name", "Gap fail z" + Txt(p.z0 - 0.1) + "-" + Txt(p.z1 + 0.1)},
                               {"position", Vec(0, p.at.y, z)},
                               {"scale", Vec(3, 1, std::max(0.2, p.z1 - p.z0))},
                               {"overrides", {{"TriggerBoxFail", Point(0, z)}}}});
                break;
            case K::FailFloor: {
                // As a child of the floor it takes on the floor's scale, so a local size of 1 by 1
                // covers the full 10 units of width and the whole length. At y 0.45 and 0.05
                // thick, its top is at 0.475, just under the top of a unit-high box.
                json glow = {{"name", "glow"},
                             {"position", Vec(0, 0.45, 0)},
                             {"scale", Vec(1, 0.05, 1)},
                             {"components", json::array({{{"type", "MeshRenderer"},
                                                          {"mesh", "Cube"},
                                                          {"color", Col(Mix(m_look.sky, m_look.accent, 0.35))},
                                                          {"emission", 0.5}}})}};
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxFail"},
                               {"name", "Fail floor z" + Txt(p.z0) + "-" + Txt(p.z1)},
                               {"position", Vec(0, p.at.y, z)},
                               {"scale", Vec(10, 1, p.z1 - p.z0)},
                               {"children", json::array({glow})},
                               {"overrides", {{"TriggerBoxFail", Point(0, z)}}}});
                break;
            }
            case K::Spike: {
                json spike = {{"template", "Brush/Enemy/EnemyDefault"},
                              {"name", "Spike z" + Txt(z)},
                              {"position", Vec(0, p.at.y, z)}};
                // The scale is written only when it differs from the template's, which keeps
                // ordinary spikes short in the file.
                if (m_look.spikeScale != 1)
                    spike["scale"] = Vec(m_look.spikeScale, m_look.spikeScale, m_look.spikeScale);
                spike["overrides"] = {{"EnemyDefault", Point(0, z)}};
                out.push_back(spike);
            } break;
            case K::Crate:
                out.push_back({{"template", "Brush/Enemy/EnemyTile"},
                               {"name", "Crate z" + Txt(z)},
                               {"position", Vec(0, p.at.y, z)},
                               {"scale", Vec(1, 0.7, 0.6)},
                               {"overrides", {{"EnemyDefault", Point(0, z)}}}});
                break;
            case K::Pad: {
                json pad = Mesh("pad", Vec(0, -0.48, 0), Vec(1.0, 0.06, 0.6), "Cube", m_look.accent, 0.6);
                json arrow = Mesh("arrow", Vec(0, -0.38, 0), Vec(0.5, 0.14, 0.4), "Wedge", m_look.accent, 0.5);
                // The pad uses no template, so its trigger is written out as a full component
                // instead of an override. Merged puts the type together with the grid point and
                // the jump data that a templated piece would carry under "overrides".
                json data = Point(0, z);
                data["m_data"] = {{"jumpData", {{"height", p.height}, {"distance", R3(p.distance)}}}};
                out.push_back(
                    {{"name", "Jump pad z" + Txt(z)},
                     {"layer", 11},
                     {"position", Vec(0, p.at.y, z)},
                     {"components",
                      json::array({Merged({{"type", "TriggerBoxJump"}}, data),
                                   {{"type", "BoxCollider"}, {"center", Vec(0, 1.5, 0)}, {"size", Vec(1.2, 4, 0.6)}}})},
                     {"children", json::array({pad, arrow})}});
                break;
            }
            case K::Rail: {
                json links = json::array();
                int n = 0;
                // Lays links along each stretch between neighbouring points, 1.05 apart and
                // starting afresh at every point. A 4-unit stretch gets links at 0, 1.05, 2.1 and
                // 3.15. Writing the test as i + 1 < size also covers an empty list, where size - 1
                // would wrap around.
                for (std::size_t i = 0; i + 1 < p.points.size(); ++i) {
                    const V3 a = p.points[i], b = p.points[i + 1];
                    const double len = std::hypot(b.y - a.y, b.z - a.z);
                    // Two equal points give len 0 and the loop body never runs, so the divisions
                    // by len are not reached.
                    for (double s = 0; s < len; s += 1.05)
                        links.push_back(Mesh("link " + std::to_string(n++),
                                             Vec(0, a.y + (b.y - a.y) * s / len - 0.05, a.z + (b.z - a.z) * s / len),
                                             Vec(0.9, 0.08, 0.45), "Cube", m_look.accent, 0.7));
                }
                // The trigger gets the same points that the links were drawn from, so the visible
                // rail and the path ridden stay in agreement.
                json data = Point(0, z);
                data["m_data"] = {
                    {"pathToMove", {{"positions", Points(p.points)}, {"smooth", 20}, {"isLookAt", false}}}};
                out.push_back(
                    {{"name", "Rail z" + Txt(z)},
                     {"layer", 11},
                     {"position", Vec(0, p.at.y, z)},
                     {"components",
                      json::array({Merged({{"type", "TriggerBoxPathToMoveByRole"}}, data),
                                   {{"type", "BoxCollider"}, {"center", Vec(0, 2, 0)}, {"size", Vec(1.2, 4, 0.5)}}})},
                     {"children", json::array({{{"name", "rail"}, {"children", links}}})}});
                break;
            }
            case K::Paw: {
                json data = Point(0, z);
                data["m_data"] = {
                    {"startPos", Vec(0, 0, -3)},
                    {"endPos", Vec(0, 0, 8)},
                    {"pathToMove", {{"positions", Points(p.points)}, {"smooth", 20}, {"isLookAt", false}}}};
                // The palm is derived from the look's own colours and the claws are the palm at 80
                // percent brightness, so the paw follows the palette without settings of its own.
                const Rgb palm = Mix(m_look.block2, m_look.crown, 0.3);
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxPaw"},
                               {"name", "Paw z" + Txt(z)},
                               {"position", Vec(0, p.at.y, z)},
                               {"overrides",
                                {{"TriggerBoxPaw", data},
                                 {"collider:BoxCollider", {{"center", Vec(0, 1, 0)}, {"size", Vec(2, 5, 0.5)}}},
                                 {"model/paw/palm:MeshRenderer", {{"color", Col(palm)}}},
                                 {"model/paw/clawL:MeshRenderer", {{"color", Col(Scale(palm, 0.8))}}},
                                 {"model/paw/clawR:MeshRenderer", {{"color", Col(Scale(palm, 0.8))}}}}}});
                break;
            }
            case K::Arm: {
                // An arm may stand beside the centre line, so its cell is looked up with its own x
                // and not the 0 that centred pieces use.
                json data = Point(p.at.x, z);
                data["m_data"] = {{"rotateName", "model"},
                                  {"rotate",
                                   {{"m_from", Vec(0, 0, -90)},
                                    {"m_to", Vec(0, 0, 0)},
                                    {"m_startDistance", -14},
                                    {"m_endDistance", -5},
                                    {"m_easeType", "OutBackCubic"},
                                    {"m_easeProcess", "Once"},
                                    {"m_pingPongCount", 1}}}};
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxRotation"},
                               {"name", "Gate z" + Txt(z)},
                               {"position", Vec(p.at.x, p.at.y, z)},
                               {"overrides",
                                {{"TriggerBoxRotation", data},
                                 {"model/bar:MeshRenderer", {{"color", Col(m_look.accent)}, {"emission", 0.3}}}}}});
                break;
            }
            case K::Column: {
                // The object is scaled 30 high and the model moves in that scaled space, so a
                // start offset of -0.333 is about 10 units below the final place. Changing the
                // height scale also changes how far the column rises.
                json data = Point(p.at.x, z);
                data["m_data"] = {{"moveName", "model"},
                                  {"moveData",
                                   {{"m_from", Vec(0, -0.333, 0)},
                                    {"m_to", Vec(0, 0, 0)},
                                    {"m_startDistance", -26},
                                    {"m_endDistance", -8},
                                    {"m_easeType", "OutBackCubic"},
                                    {"m_easeProcess", "Once"},
                                    {"m_pingPongCount", 1}}}};
                // An odd variant takes the plain block colour and an even one is moved 35 percent
                // toward the accent, so columns with alternating variants can be told apart.
                const Rgb c = p.variant % 2 ? m_look.block2 : Mix(m_look.block2, m_look.accent, 0.35);
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxMove"},
                               {"name", "Column z" + Txt(z)},
                               {"position", Vec(p.at.x, p.at.y, z)},
                               {"scale", Vec(1.667, 30, 2)},
                               {"overrides",
                                {{"TriggerBoxMove", data},
                                 {"model/slab:MeshRenderer", {{"color", Col(c)}, {"emission", 0.15}}}}}});
                break;
            }
            case K::Orb:
            case K::PopOrb: {
                const bool pop = p.kind == K::PopOrb;
                // The effect number is an index into effectObjNames below, which has one entry: 0
                // picks it and -1 picks none.
                auto play = [](int effect) {
                    return json{{"animObjIndex", 0}, {"animName", "anim01"}, {"effectObjIndex", effect}};
                };
                json distances = json::array();
                // Each distance plays the animation, but only the last one adds the effect. With
                // three distances the effect indices are -1, -1 and 0; an empty list gives no
                // entries.
                for (std::size_t i = 0; i < p.distances.size(); ++i)
                    distances.push_back(
                        {{"distance", R3(p.distances[i])}, {"playData", play(i + 1 == p.distances.size() ? 0 : -1)}});
                json data = Point(p.at.x, z);
                // The trigger entry is what sets the two lamps apart: a pop lamp plays its
                // animation and effect there, while a beat lamp gets an empty animation name and
                // relies on its distances.
                data["m_data"] = {
                    {"animObjNames", {"model"}},
                    {"effectObjNames", {"effect"}},
                    {"distanceDatas", distances},
                    {"initData", {{"animObjIndex", 0}, {"animName", ""}, {"effectObjIndex", -1}}},
                    {"triggerData",
                     pop ? play(0) : json{{"animObjIndex", 0}, {"animName", ""}, {"effectObjIndex", -1}}}};
                json o = {{"template", "Brush/TriggerBox/TriggerBoxPlayAnim01"},
                          {"name", std::string(pop ? "Pop lamp z" : "Beat lamp z") + Txt(z)},
                          {"position", Vec(p.at.x, p.at.y, z)},
                          {"overrides",
                           {{"TriggerBoxPlayAnimation", data},
                            {"model/body:MeshRenderer", {{"color", Col(m_look.accent)}}},
                            {"effect:ParticleSystem",
                             {{"startColor", Col(Mix(m_look.accent, {1, 1, 1}, 0.5))},
                              {"endColor", Col(m_look.accent, 0)}}}}}};
                // The post hangs under the lamp and shares its 1.5 scale, so the offset of 1.733
                // comes to 2.6 units and the length of 3.467 to 5.2. The lamp's scale and these
                // numbers have to change together.
                if (!pop) {
                    o["scale"] = Vec(1.5, 1.5, 1.5);
                    o["children"] = json::array(
                        {Mesh("post", Vec(0, -1.733, 0), Vec(0.12, 3.467, 0.12), "Cylinder", m_look.trunk, 0)});
                }
                out.push_back(o);
                break;
            }
            case K::Marker:
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxDefault"},
                               {"name", "Section " + (p.name.empty() ? Txt(z) : p.name)},
                               {"position", Vec(0, p.at.y, z)},
                               {"scale", Vec(1.2, 2, 0.2)},
                               {"overrides", {{"TriggerBoxDefault", Point(0, z)}}}});
                break;
            case K::Win: {
                json data = Point(0, z);
                data["m_data"] = {{"listenDistance", 5}, {"animDistance", 3}};
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxWin"},
                               {"name", "Win"},
                               {"position", Vec(0, p.at.y, z)},
                               {"overrides", {{"TriggerBoxWin", data}}}});
                // One fail floor under the whole run: nothing falls forever.
                const double len = m_layout.winZ + 70;
                // With winZ = 100, len is 170 and the centre lies at z 65, so the floor reaches
                // from -20 to 150 and covers the run with room at both ends. It is written along
                // with the Win piece, so a layout needs exactly one of those to get exactly one
                // such floor.
                out.push_back({{"template", "Brush/TriggerBox/TriggerBoxFail"},
                               {"name", "Fail floor"},
                               {"position", Vec(0, m_layout.minY - 6, len / 2 - 20)},
                               {"scale", Vec(40, 2, len)},
                               {"overrides", {{"TriggerBoxFail", Point(0, len / 2 - 20)}}}});
                break;
            }
        }
    }

    // For names only, never for positions. It keeps at most two decimals and no trailing zeros, so
    // 12.50 reads "12.5". The stream's default of six significant digits applies too, so labels
    // get coarser from 10000 on.
    static std::string Txt(double v) {
        std::ostringstream s;
        s << R3(std::round(v * 100) / 100);
        return s.str();
    }

    // On a shared key, b's value wins. Keys already in a keep their place, so "type" stays first
    // in the merged component.
    static json Merged(json a, const json& b) {
        for (const auto& [k, v] : b.items()) a[k] = v;
        return a;
    }

    static json Points(const std::vector<V3>& pts) {
        json a = json::array();
        for (const V3& v : pts) a.push_back(Vec(v.x, v.y, v.z));
        return a;
    }

    // Builds a plain object with one coloured mesh and no template. An emission of 0 is left out
    // of the component rather than written as 0.
    static json Mesh(const std::string& name, json pos, json scale, const std::string& mesh, const Rgb& c,
                     double emission) {
        json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", Col(c)}};
        if (emission > 0) r["emission"] = emission;
        return {{"name", name}, {"position", pos}, {"scale", scale}, {"components", json::array({r})}};
    }

    // The path's height at z (the piece under it, or the nearest one before).
    double GroundY(double z) const {
        // Stays 0 when z lies before the first ground piece or when there is no ground.
        double y = 0;
        for (const Piece* g : m_ground) {
            // Correct only while the pieces are ordered by z0: a nearer piece listed after this
            // point would be missed.
            if (g->z0 > z) break;
            // Inside a piece the height is interpolated: from z 10 to 14 rising 0 to 3, z = 11
            // gives 0.75. Past its end the piece's last height holds, which carries the path's
            // level across a gap. A piece of zero length always takes the first branch, so the
            // division never sees 0.
            y = z >= g->z1 ? g->y1 : g->y0 + (g->y1 - g->y0) * (z - g->z0) / (g->z1 - g->z0);
        }
        return y;
    }

    // Tells whether a tree at z would crowd something beside the path. Walls count over their
    // whole length, the others as 2.5 each way, and 1.5 is added to both: a column at z 50 blocks
    // trees between 46 and 54. The piece's x is not looked at, so an orb on either side counts.
    bool NearSideElement(double z) const {
        for (const Piece& p : m_layout.pieces) {
            const bool side = p.kind == Piece::Kind::Column || p.kind == Piece::Kind::Orb ||
                              p.kind == Piece::Kind::Arm || p.kind == Piece::Kind::Awning ||
                              p.kind == Piece::Kind::WallLeft;
            if (!side) continue;
            const double a = p.kind == Piece::Kind::WallLeft ? p.z0 : p.at.z - 2.5;
            const double b = p.kind == Piece::Kind::WallLeft ? p.z1 : p.at.z + 2.5;
            if (z > a - 1.5 && z < b + 1.5) return true;
        }
        return false;
    }

    // Trees on the far side of the path, where the camera never looks through them.
    void Trees(json& out) const {
        // The seed is scrambled so that trees and Scenery, which starts from the bare seed, draw
        // different sequences.
        Rng rng{m_look.seed * 7919u + 13u};
        for (double z = 3; z < m_layout.winZ + 20; z += 9) {
            // Skipped places draw no random numbers. A new side element that removes one tree
            // therefore also changes the offset and size of the trees after it.
            if (NearSideElement(z)) continue;
            const double x = -3 - 0.6 * rng.Next();
            const double s = 0.9 + 0.3 * rng.Next();
            out.push_back({{"template", "Brush/Midground/MidgroundDefault"},
                           {"name", "Tree z" + Txt(z)},
                           {"position", Vec(x, GroundY(z), z)},
                           {"scale", Vec(s, s, s)},
                           {"overrides",
                            {{"MidgroundDefault", Point(x, z)},
                             {"model/crown:MeshRenderer", {{"color", Col(m_look.crown)}}},
                             {"model/crownTop:MeshRenderer", {{"color", Col(Scale(m_look.crown, 1.12))}}},
                             {"model/trunk:MeshRenderer", {{"color", Col(m_look.trunk)}}}}}});
        }
    }

    // Blocks and lamps well clear of the path on both sides, fading toward
    // the sky with distance the way haze would.
    json Scenery() const {
        json out = json::array();
        // Everything below draws from this one sequence, even the step along z. Adding, removing
        // or reordering a draw changes all scenery that follows. The draws stand in separate
        // statements because C++ does not fix the order in which function arguments are evaluated.
        Rng rng{m_look.seed};
        int n = 0;
        for (double z = -12; z < m_layout.winZ + 60; z += rng.Range(4, 7)) {
            const double base = GroundY(z);
            for (int side : {-1, 1}) {
                // Leaves out about one block in five, so the rows do not look even.
                if (rng.Next() < 0.2) continue;
                // Blocks begin at 9 units on the left and 11 on the right and go out to 22. Even
                // the widest, 5 across, keeps its near face at least 6.5 from the centre line.
                const double x = side * rng.Range(side < 0 ? 9 : 11, 22);
                const double w = rng.Range(2.4, 5);
                const double h = rng.Range(6, 15);
                // Maps the distance 9-22 to 0-1, the range Mix needs: a block at x = -15.5 gets
                // 0.5, and with a haze of 0.4 its colour moves 20 percent toward the sky.
                const double far = (std::abs(x) - 9) / 13;
                const Rgb c = Mix(rng.Next() < 0.5 ? m_look.block1 : m_look.block2, m_look.sky, m_look.haze * far);
                // Places the block by its foot, which lands 9 to 6.5 units below the path. With h
                // = 10 and a draw of 1 the centre is at base - 3, so the block runs from base - 8
                // to base + 2. The tallest ends 8.5 above the path.
                const double y = base - 9 + h / 2 + rng.Range(0, 2.5);
                out.push_back(
                    {{"name", "Block " + std::to_string(n++)},
                     {"position", Vec(x, y, z)},
                     {"scale", Vec(w, h, w)},
                     {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"color", Col(c)}}})},
                     {"layer", 13}});
                // The orb's centre floats 1.2 above the block's top edge. It takes its number from
                // the same counter as the blocks, so no two numbers repeat.
                if (rng.Next() < 0.3) {
                    out.push_back({{"name", "Orb " + std::to_string(n++)},
                                   {"position", Vec(x, y + h / 2 + 1.2, z)},
                                   {"scale", Vec(1.2, 1.2, 1.2)},
                                   {"components", json::array({{{"type", "MeshRenderer"},
                                                                {"mesh", "Sphere"},
                                                                {"color", Col(m_look.orb)},
                                                                {"emission", 0.8}}})},
                                   {"layer", 13}});
                }
            }
        }
        return out;
    }

    const PlannedLevel& m_level;
    const Layout& m_layout;
    const Look& m_look;
    // Points into the layout's own pieces vector, so that vector must not change while the Writer
    // is in use.
    std::vector<const Piece*> m_ground;
};

}  // namespace

// The recipe's path is resolved against contentDir, while the scene and music names are stored as
// written, without a check that they exist.
PlannedLevel ReadPlan(const std::filesystem::path& planFile, const std::filesystem::path& contentDir) {
    std::ifstream in(planFile);
    if (!in) Refuse(planFile, "cannot be read");
    json j;
    try {
        // The last two arguments ask for exceptions on bad JSON and for comments to be skipped, so
        // plans may carry comments.
        j = json::parse(in, nullptr, true, true);
    } catch (const json::exception& e) {
        Refuse(planFile, std::string("is not JSON: ") + e.what());
    }
    static const char* known[] = {"scene", "music", "recipe",   "levelNumber", "unitsPerBeat",
                                  "win",   "look",  "patterns", "moves"};
    // A misspelt optional field would otherwise just fall back to its default without notice. A
    // new plan field has to be added to the list above as well as read below.
    for (const auto& [key, value] : j.items())
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            Refuse(planFile, "unknown field \"" + key + "\"");
    PlannedLevel level;
    auto text = [&](const char* key) {
        // The contains test has to come first: on a non-const object, operator[] would add the
        // missing key as a null.
        if (!j.contains(key) || !j[key].is_string()) Refuse(planFile, std::string(key) + " must be a text");
        return j[key].get<std::string>();
    };
    // A missing key gives the fallback, but a key of the wrong type is refused, so "unitsPerBeat":
    // "5" does not quietly become the default.
    auto number = [&](const json& obj, const char* key, double fallback, const std::string& where) {
        if (!obj.contains(key)) return fallback;
        if (!obj[key].is_number()) Refuse(planFile, where + key + " must be a number");
        return obj[key].get<double>();
    };
    level.scene = text("scene");
    level.music = text("music");
    level.recipe = text("recipe");
    level.levelNumber = static_cast<int>(number(j, "levelNumber", 0, ""));
    level.plan.unitsPerBeat = number(j, "unitsPerBeat", 5, "");
    // Tested separately because number would turn a missing goal into beat 0.
    if (!j.contains("win")) Refuse(planFile, "win (the goal's beat) is required");
    level.plan.winBeat = number(j, "win", 0, "");

    std::ifstream rin(contentDir / level.recipe);
    if (!rin) Refuse(planFile, "its recipe " + level.recipe + " cannot be read");
    try {
        json recipe = json::parse(rin, nullptr, true, true);
        // The tempo is read from the recipe alone; a "tempo" in the plan is refused as an unknown
        // field, so the two cannot disagree. A missing entry and one that is not a number both
        // throw a json::exception and end in the message below.
        level.plan.tempo = recipe.at("tempo").get<double>();
    } catch (const json::exception& e) {
        Refuse(planFile, "its recipe " + level.recipe + " has no readable tempo: " + e.what());
    }

    // The look is optional, and so is each setting in it: whatever is not named keeps the value a
    // new Look has.
    if (j.contains("look")) {
        const json& l = j["look"];
        if (!l.is_object()) Refuse(planFile, "look must be an object");
        Look& look = level.look;
        // Maps each colour's name to its place in level.look, so one branch below handles all
        // twelve. A new colour needs only an entry here.
        const std::map<std::string, Rgb*> colours = {
            {"sky", &look.sky},   {"ambient", &look.ambient}, {"light", &look.light},   {"top", &look.top},
            {"body", &look.body}, {"stripe", &look.stripe},   {"block1", &look.block1}, {"block2", &look.block2},
            {"orb", &look.orb},   {"crown", &look.crown},     {"trunk", &look.trunk},   {"accent", &look.accent}};
        for (const auto& [key, value] : l.items()) {
            if (auto c = colours.find(key); c != colours.end()) {
                *c->second = ReadRgb(value, planFile, key);
            } else if (key == "lightIntensity") {
                look.lightIntensity = number(l, "lightIntensity", 1.1, "look.");
            } else if (key == "lightAngles") {
                if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                    Refuse(planFile, "look.lightAngles must be [pitch, yaw]");
                look.lightAngles = {value[0].get<double>(), value[1].get<double>()};
            } else if (key == "spikeScale") {
                // Numbers outside the range are pulled to its edge and not refused: a spikeScale
                // of 3 becomes 1.5.
                look.spikeScale = std::clamp(number(l, "spikeScale", 1, "look."), 0.4, 1.5);
            } else if (key == "haze") {
                look.haze = std::clamp(number(l, "haze", 0.35, "look."), 0.0, 1.0);
            } else if (key == "tile") {
                if (!value.is_string()) Refuse(planFile, "look.tile must be a text");
                look.tile = value.get<std::string>();
                // The name goes straight into a template path in the scene, so only these exact
                // names are let through.
                if (look.tile != "TileTop" && look.tile != "TileTop_beveled01" && look.tile != "TileTopNoEnemy")
                    Refuse(planFile, "look.tile must be TileTop, TileTop_beveled01 or TileTopNoEnemy");
            } else if (key == "camera") {
                if (!value.is_string() || (value != "YLerp" && value != "FieldOfView"))
                    Refuse(planFile, "look.camera must be YLerp or FieldOfView");
                look.camera = value.get<std::string>();
            } else if (key == "depthOfField") {
                if (!value.is_boolean()) Refuse(planFile, "look.depthOfField must be true or false");
                look.depthOfField = value.get<bool>();
            } else if (key == "seed") {
                // The fraction is dropped, so 7.9 and 7 give the same scenery.
                look.seed = static_cast<unsigned>(number(l, "seed", 1, "look."));
            } else {
                Refuse(planFile, "unknown look setting \"" + key + "\"");
            }
        }
    }
    // Without patterns this is an empty object, so the lookup in ParseMoves simply finds nothing.
    // The contents of a pattern are checked only when a move places it.
    const json patterns = j.value("patterns", json::object());
    if (!patterns.is_object()) Refuse(planFile, "patterns must be an object");
    if (!j.contains("moves")) Refuse(planFile, "moves are required");
    ParseMoves(j["moves"], 0, patterns, planFile, "moves", 0, level.plan.moves);
    return level;
}

json WriteScene(const PlannedLevel& level, const Layout& layout) { return Writer(level, layout).Scene(); }

// One element a line: small diffs when a plan changes.
std::string SceneText(const json& scene) {
    // Writes the outer levels by hand and leaves each element to dump(). For Map, Elements and
    // Scenery only the fields spelled out here reach the text, so a field added to one of them in
    // Scene must be added here too.
    std::ostringstream out;
    out << "{\"objects\": [\n";
    const auto& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& o = objects[i];
        // Some objects, such as the player, have no name. The default makes them compare as an
        // empty text instead of throwing.
        const bool map = o.value("name", "") == "Map";
        const bool scenery = o.value("name", "") == "Scenery";
        if (map) {
            // Relies on the order in which Scene builds the map's children: the grid first, the
            // elements second.
            out << "  {\"name\": \"Map\", \"id\": \"map\", \"components\": " << o["components"].dump()
                << ", \"children\": [\n    " << o["children"][0].dump()
                << ",\n    {\"name\": \"Elements\", \"children\": [\n";
            const auto& els = o["children"][1]["children"];
            for (std::size_t k = 0; k < els.size(); ++k)
                out << "      " << els[k].dump() << (k + 1 < els.size() ? ",\n" : "\n");
            out << "    ]}\n  ]}";
        } else if (scenery) {
            out << "  {\"name\": \"Scenery\", \"children\": [\n";
            const auto& els = o["children"];
            for (std::size_t k = 0; k < els.size(); ++k)
                out << "    " << els[k].dump() << (k + 1 < els.size() ? ",\n" : "\n");
            out << "  ]}";
        } else {
            out << "  " << o.dump();
        }
        // JSON allows no comma after the last entry, hence the test here and in the two inner
        // loops.
        out << (i + 1 < objects.size() ? ",\n" : "\n");
    }
    out << "]}\n";
    return out.str();
}

std::string ReplayText(const json& replay) { return replay.dump(1) + "\n"; }

// Lists the presses that play the level: the start press, then one entry for each tap of the
// layout. The start press is placed first without being sorted, so frames rise throughout only if
// no tap comes before startPressFrame.
json WriteReplay(const PlannedLevel& level, const Layout& layout) {
    json presses = json::array({{{"frame", level.plan.startPressFrame}, {"canvas", {0, -230}}}});
    // A copy, because the layout is const and its taps may come in any order.
    std::vector<long long> taps = layout.tapFrames;
    std::sort(taps.begin(), taps.end());
    for (long long f : taps) presses.push_back({{"frame", f}});
    // Runs on for 240 frames after the win, about 4 seconds at this fixed step of a sixtieth of a
    // second. Frame numbers mean the intended times only at that step.
    json r = {{"scene", level.scene}, {"endFrame", layout.winFrame + 240}, {"dt", 0.016666667}};
    r["prefs"] = {{"CurrentLevelNum", level.levelNumber}};
    r["presses"] = presses;
    return r;
}

}  // namespace levelgen
