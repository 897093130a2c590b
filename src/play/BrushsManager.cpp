/*
 * Loads the brush table, keeps it in memory and builds level elements from its rows. Lookups go
 * through Brushes(), which reads the file on first use and has ReadTable check every row; ForType
 * picks the map both when filling and when looking up. CreateElement takes a BrushData found this
 * way, copies its template into the world and stamps the brush id on the element. Faulty rows are
 * logged and dropped without stopping the load.
 */
#include "play/BrushsManager.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "play/BaseElement.h"

BrushsManager::BrushMap* BrushsManager::BrushTable::ForType(TileObjectType tileType) {
    switch (tileType) {
        case TileObjectType::Tile:
            return &m_tileBrushs;
        case TileObjectType::Enemy:
            return &m_enemyBrushs;
        case TileObjectType::Midground:
            return &m_midgroundBrushs;
        case TileObjectType::Trigger:
            return &m_triggerBoxBrushs;
    }
    return nullptr;
}

BrushsManager::BrushTable BrushsManager::ReadTable(std::string_view text, const std::string& file) {
    using json = nlohmann::json;
    BrushTable table;
    const std::string head = "brush table \"" + file + "\"";
    // The false argument turns off exceptions, so malformed text comes back as a discarded value
    // and is handled below with the non-object case.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Error(head + " is not a JSON object of brush lists: no brush can be placed");
        return table;
    }
    const TypeDesc& element = BaseElement::Reflect();
    for (auto& [kindName, rows] : document.items()) {
        const std::optional<std::int32_t> kind = TypeOf<TileObjectType>().EnumValue(kindName);
        // Null for a name that is no enumerator and for a kind without a map. Either way only this
        // list is skipped and the remaining kinds are still read.
        BrushMap* map = kind ? table.ForType(static_cast<TileObjectType>(*kind)) : nullptr;
        if (!map || !rows.is_array()) {
            Log::Error(head + ": \"" + kindName +
                       "\" is not a list under an element kind (Tile, Enemy, Midground, Trigger)");
            continue;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const json& row = rows[i];
            const std::string at = head + ", " + kindName + "[" + std::to_string(i) + "]: ";
            // Each contains() must come before its lookup: row is const, and operator[] on a const
            // object requires the key to exist.
            if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer() ||
                !row.contains("template") || !row["template"].is_string() || !row.contains("class") ||
                !row["class"].is_string()) {
                Log::Error(at + "a brush needs an integer \"id\", a \"template\" path and a \"class\" name");
                continue;
            }
            // Read as 64 bits so that the range check sees the real number: 2147483648 is reported
            // as out of range instead of wrapping to a negative id.
            const std::int64_t id = row["id"].get<std::int64_t>();
            const std::string className = row["class"].get<std::string>();
            // The class must derive from BaseElement and have a create function, since
            // CreateElement may have to build one for a template that carries no element.
            const TypeDesc* typeClass = ComponentRegistry::Find(className);
            if (id < INT32_MIN || id > INT32_MAX) {
                Log::Error(at + "id " + std::to_string(id) + " is outside the 32-bit range");
            } else if (!typeClass || !typeClass->IsA(element) || !typeClass->create) {
                Log::Error(at + "\"" + className + "\" is no element class");
            } else if (!map->emplace(
                               static_cast<std::int32_t>(id),
                               BrushData(static_cast<std::int32_t>(id), row["template"].get<std::string>(), typeClass))
                            .second) {
                // emplace leaves an existing entry alone, so the first row with an id wins. The
                // same id under another kind is no clash, as each kind has its own map.
                Log::Error(at + "id " + std::to_string(id) + " is taken in " + kindName + "; this row is left out");
            }
        }
    }
    return table;
}

namespace {
constexpr std::string_view kTablePath = "Brush/Brushs";

// Read once per content folder, and kept: callers hold references to the maps.
BrushsManager::BrushTable& Brushes() {
    // Changing the content folder adds a table and keeps the earlier ones, so BrushData pointers
    // already handed out stay valid.
    static std::map<std::filesystem::path, std::unique_ptr<BrushsManager::BrushTable>> byRoot;
    std::unique_ptr<BrushsManager::BrushTable>& table = byRoot[Resources::ContentRoot()];
    if (!table) {
        // Stored before the file is read, so a missing or unreadable table is tried once per
        // folder and afterwards answers as empty.
        table = std::make_unique<BrushsManager::BrushTable>();
        const std::string file = std::string(kTablePath) + ".json";
        if (!Resources::Exists(kTablePath, ".json"))
            Log::Error("brush table \"" + file + "\" is missing from the content folder " +
                       Resources::ContentRoot().string() + ": no brush can be placed");
        else if (auto text = Resources::LoadText(kTablePath, ".json"))
            *table = BrushsManager::ReadTable(*text, file);
    }
    return *table;
}
}  // namespace

const BrushsManager::BrushMap& BrushsManager::GetBrushDatasByType(TileObjectType tileType) {
    if (const BrushMap* map = Brushes().ForType(tileType)) return *map;
    // Unknown kinds: always empty, and const so nobody can fill it.
    static const BrushMap none;
    return none;
}

const BrushData* BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType tileType, std::int32_t id) {
    const BrushMap& map = GetBrushDatasByType(tileType);
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

BaseElement* BrushsManager::CreateElement(const BrushData* brushData) {
    // Lets the result of GetBrushDataByTypeAddBrushID be passed straight in, null included.
    if (!brushData) return nullptr;
    GameObject* copy = SceneFile::InstantiateTemplate(Engine::world(), brushData->m_resourcesPath);
    if (!copy) return nullptr;
    BaseElement* element = copy->GetComponent<BaseElement>();
    // An element already on the template wins over the brush's class. A created one arrives as a
    // plain component, hence the cast.
    if (!element && brushData->m_typeClass && brushData->m_typeClass->create)
        element = dynamic_cast<BaseElement*>(&copy->Attach(brushData->m_typeClass->create()));
    if (element) element->m_id = brushData->m_id;
    return element;
}
