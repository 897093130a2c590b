/*
 * Turns replay text into a checked Replay, or into one error line that says where the fault is.
 * Load only adds reading the file; Parse works in two stages. First each top-level key is checked
 * and stored as it is met, and unknown keys are refused. Then come the checks that need the whole
 * document: that an endFrame was given, and that the presses, once sorted, neither overlap nor run
 * past it. The first fault ends the parse, so the caller gets a complete replay or none.
 */
#include "platform/headless/Replay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/WholeFile.h"

using nlohmann::json;

std::optional<Replay> Replay::Load(const std::string& file, std::string* error) {
    std::string text;
    if (auto why = WholeFile::Read(file, text)) {
        *error = file + ": the replay file " + *why;
        return std::nullopt;
    }
    return Parse(text, file, error);
}

std::optional<Replay> Replay::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    // Writes through `error` unchecked, so callers must pass a real string. The empty result
    // converts to Parse's return type, which lets each check fail in one statement.
    auto fail = [&](const std::string& where, const std::string& what) {
        *error = fileName + ": " + where + ": " + what;
        return std::nullopt;
    };
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // parse_error, and out_of_range for a number too large for a double.
        return fail("/", std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) return fail("/", "a replay is a JSON object");
    Replay r;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "scene") {
            if (!v.is_string()) return fail("/scene", "expected a scene name");
            r.scene = v.get<std::string>();
        } else if (k == "endFrame") {
            // Values stored as unsigned are compared before any conversion: one above the long
            // long range would turn negative in get<long long>, so 2^64-1 would read as -1.
            if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() > kMaxFrame) ||
                v.get<long long>() < 0 || v.get<long long>() > kMaxFrame)
                return fail("/endFrame", "expected a frame number from 0 to " + std::to_string(kMaxFrame));
            r.endFrame = v.get<long long>();
        } else if (k == "dt") {
            if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()) || v.get<double>() > 1)
                return fail("/dt", "expected a time step in seconds (0 < dt <= 1)");
            r.dt = v.get<double>();
        } else if (k == "prefs") {
            if (!v.is_object()) return fail("/prefs", "expected an object of integer values");
            for (auto p = v.begin(); p != v.end(); ++p) {
                if (!p.value().is_number_integer()) return fail("/prefs/" + p.key(), "expected an integer");
                long long x = p.value().get<long long>();
                if (x < INT32_MIN || x > INT32_MAX) return fail("/prefs/" + p.key(), "out of 32-bit range");
                r.prefs[p.key()] = static_cast<int>(x);
            }
        } else if (k == "presses") {
            if (!v.is_array()) return fail("/presses", "expected an array of presses");
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string at = "/presses/" + std::to_string(i);
                const json& p = v[i];
                if (!p.is_object() || !p.contains("frame") || !p["frame"].is_number_integer() ||
                    (p["frame"].is_number_unsigned() && p["frame"].get<unsigned long long>() > kMaxFrame) ||
                    p["frame"].get<long long>() < 1 || p["frame"].get<long long>() > kMaxFrame)
                    return fail(at, "a press needs a \"frame\" from 1 to " + std::to_string(kMaxFrame));
                ReplayPress press;
                press.frame = p["frame"].get<long long>();
                // A misspelt "canvas" would otherwise turn a button press into a plain tap without
                // a word.
                for (auto f = p.begin(); f != p.end(); ++f)
                    if (f.key() != "frame" && f.key() != "canvas") return fail(at + "/" + f.key(), "unknown key");
                if (p.contains("canvas")) {
                    const json& c = p["canvas"];
                    auto coordinate = [](const json& x) { return x.is_number() && std::fabs(x.get<double>()) <= 1e6; };
                    if (!c.is_array() || c.size() != 2 || !coordinate(c[0]) || !coordinate(c[1]))
                        return fail(at + "/canvas", "expected [x, y] on the reference canvas");
                    press.canvas = Vec2{c[0].get<float>(), c[1].get<float>()};
                }
                r.presses.push_back(press);
            }
        } else {
            return fail("/" + k, "unknown key");
        }
    }
    // 0 is a legal endFrame and also the field's default, so only the key's presence tells a
    // missing one.
    if (!j.contains("endFrame")) return fail("/", "a replay needs an \"endFrame\"");
    // The file may list presses in any order. Once sorted, comparing neighbours finds every
    // overlap and the last press is the latest.
    std::stable_sort(r.presses.begin(), r.presses.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    // Presses must be at least two frames apart: after one at 200, 201 fails (201 <= 201) and 202
    // passes.
    for (std::size_t i = 1; i < r.presses.size(); ++i)
        if (r.presses[i].frame <= r.presses[i - 1].frame + 1)
            return fail("/presses", "presses at frames " + std::to_string(r.presses[i - 1].frame) + " and " +
                                        std::to_string(r.presses[i].frame) +
                                        " overlap (a press is released on the next frame)");
    // A press on the end frame itself is accepted.
    if (!r.presses.empty() && r.presses.back().frame > r.endFrame)
        return fail("/presses", "a press comes after the end frame");
    return r;
}
