// A level scene file loaded for the tools: the objects in a World of their
// own (nothing awakened, nothing run), and the way back from an object or
// component to the JSON pointer it was written at.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "leveltools/LevelMessage.h"

class Component;
class GameObject;
class World;

// A level's beat grid: beat n sounds at offset + n * 60 / tempo seconds of
// music time.
struct BeatGrid {
    double tempo = 120;
    double offset = 0;
    std::string recipe;  // the music recipe it was read from, if any

    double BeatLength() const { return 60.0 / tempo; }
    // Signed seconds from `musicTime` to the nearest beat (negative: early).
    double OffsetFromBeat(double musicTime) const;
    // Signed seconds to the nearest fraction of a beat (2: half beats).
    double OffsetFromGrid(double musicTime, int division) const;
};

class LevelScene {
public:
    ~LevelScene();
    // Reads and builds `file`. The content root must already be set. A fault
    // is returned as a message (with the scene file's own pointer), and the
    // scene is then empty.
    static std::unique_ptr<LevelScene> Load(const std::string& file, LevelMessages& messages);
    // The same from a parsed document (`file` names it in messages).
    static std::unique_ptr<LevelScene> FromJson(const nlohmann::json& doc, const std::string& file,
                                                LevelMessages& messages);

    World& world() const { return *m_world; }
    const std::string& file() const { return m_file; }
    const nlohmann::json& document() const { return m_json; }

    // The pointer of the object's own entry in the file ("/objects/7/children/1");
    // for an object that came from a template, the instance's entry.
    std::string PointerOf(const GameObject& g) const;
    // The component's entry ("/objects/0/components/2"), its template
    // override ("/objects/7/overrides/TriggerBoxJump"), or its object's.
    std::string PointerOf(const Component& c) const;
    // The pointer of a field or key where the file sets it, else of the
    // entry that holds it (a value that comes from a template or a default).
    std::string PointerOf(const Component& c, const std::string& field) const;
    std::string PointerOf(const GameObject& g, const std::string& key) const;

    // The object's own entry in the file; null for objects a template made.
    const nlohmann::json* EntryOf(const GameObject& g) const;

    // Tempo and offset from the level's music recipe (the AudioSource clip
    // "Music/LevelN.ogg" → content/Music/LevelN.json); empty when the level
    // names no clip or the recipe cannot be read (`why` says which).
    std::optional<BeatGrid> ReadBeatGrid(std::string* why) const;

private:
    LevelScene();
    const nlohmann::json* Resolve(const std::string& pointer) const;
    void MapPointers(const nlohmann::json& j, GameObject& g, const std::string& ptr);

    std::unique_ptr<World> m_world;
    std::string m_file;
    nlohmann::json m_json;
    std::map<const GameObject*, std::string> m_pointers;
    std::map<const GameObject*, const nlohmann::json*> m_entries;
};

// Reads a whole file; empty with `why` set when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* why);
