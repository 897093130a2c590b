// Encoded records: the bytes decoded as each record type the game and the
// authoring tool store (the level map table, the brush buffer, every
// element's settings) and as untyped JSON, plain and nested. Damage is a
// thrown error, never a crash, and JSON output is always printable.
#include "leveldata/Bson.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "leveldata/BrushBufferScripTabel.h"
#include "leveldata/BsonJson.h"
#include "leveldata/TileMapScripTable.h"
#include "platform/Component.h"
#include "play/ReadOrWrite.h"

namespace {
std::vector<const TypeDesc*> StoredTypes() {
    std::vector<const TypeDesc*> types = {&TileMapScripTable::Reflect(), &BrushBufferScripTabel::Reflect(),
                                          &GridData::Reflect(), &TypeOf<std::vector<std::int32_t>>(),
                                          &TypeOf<std::map<std::string, std::string>>()};
    for (const TypeDesc* component : ComponentRegistry::All()) {
        if (!component->create) continue;
        std::unique_ptr<Component> made = component->create();
        if (auto* element = dynamic_cast<ReadOrWrite*>(made.get()))
            if (const TypeDesc* settings = element->GetReadType())
                if (std::find(types.begin(), types.end(), settings) == types.end()) types.push_back(settings);
    }
    return types;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    static const std::vector<const TypeDesc*> types = StoredTypes();
    const std::span<const std::uint8_t> bytes(data, size);
    for (const TypeDesc* type : types) {
        try {
            BsonValue value = Bson::ToObject(*type, bytes);
            (void)value;
        } catch (const std::exception&) {
        }
    }
    for (bool nested : {false, true}) {
        nlohmann::ordered_json j;
        try {
            j = BsonJson::ToJson(bytes, nested);
        } catch (const std::exception&) {
            continue;
        }
        try {
            (void)j.dump();
        } catch (const nlohmann::json::exception& e) {
            fuzz::Finding(std::string("decoded JSON cannot be printed: ") + e.what());
        }
    }
    return 0;
}
