#include "play/BrushsManager.h"

#include "platform/SceneFile.h"
#include "platform/World.h"
#include "play/BaseElement.h"
#include "play/EnemyDefault.h"
#include "play/MidgroundDefault.h"
#include "play/TileDefault.h"
#include "play/TriggerBoxDefault.h"
#include "play/TriggerBoxFail.h"
#include "play/TriggerBoxWin.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxPaw.h"
#include "play/triggers/TriggerBoxPlayAnimation.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {
struct Registry {
    BrushsManager::BrushMap m_tileBrushs;
    BrushsManager::BrushMap m_enemyBrushs;
    BrushsManager::BrushMap m_midgroundBrushs;
    BrushsManager::BrushMap m_triggerBoxBrushs;

    Registry() {
        auto add = [](BrushsManager::BrushMap& map, std::int32_t id, const char* path, const TypeDesc& type) {
            map.emplace(id, BrushData(id, path, &type));
        };
        const TypeDesc& tile = TileDefault::Reflect();
        add(m_tileBrushs, 1, "Brush/Tile/TileTop", tile);
        add(m_tileBrushs, 2, "Brush/Tile/TileLeft", tile);
        add(m_tileBrushs, 3, "Brush/Tile/TileBottom", tile);
        add(m_tileBrushs, 4, "Brush/Tile/TileRight", tile);
        add(m_tileBrushs, 5, "Brush/Tile/TileTopNoMesh", tile);
        add(m_tileBrushs, 6, "Brush/Tile/TileLeftNoMesh", tile);
        add(m_tileBrushs, 7, "Brush/Tile/TileBottomNoMesh", tile);
        add(m_tileBrushs, 8, "Brush/Tile/TileRightNoMesh", tile);
        add(m_tileBrushs, 9, "Brush/Tile/TileTopNoCollider", tile);
        add(m_tileBrushs, 10, "Brush/Tile/TileLeftNoCollider", tile);
        add(m_tileBrushs, 11, "Brush/Tile/TileBottomNoCollider", tile);
        add(m_tileBrushs, 12, "Brush/Tile/TileRightNoCollider", tile);
        add(m_tileBrushs, 13, "Brush/Tile/TileTop_beveled01", tile);
        add(m_tileBrushs, 14, "Brush/Tile/TileTopNoEnemy", tile);

        add(m_enemyBrushs, 1, "Brush/Enemy/EnemyDefault", EnemyDefault::Reflect());
        add(m_enemyBrushs, 2, "Brush/Enemy/EnemyTile", EnemyDefault::Reflect());

        add(m_midgroundBrushs, 1, "Brush/Midground/MidgroundDefault", MidgroundDefault::Reflect());

        add(m_triggerBoxBrushs, 1, "Brush/TriggerBox/TriggerBoxDefault", TriggerBoxDefault::Reflect());
        add(m_triggerBoxBrushs, 4, "Brush/TriggerBox/TriggerBoxPlayAnim01", TriggerBoxPlayAnimation::Reflect());
        add(m_triggerBoxBrushs, 5, "Brush/TriggerBox/TriggerBoxMove", TriggerBoxMove::Reflect());
        add(m_triggerBoxBrushs, 6, "Brush/TriggerBox/TriggerBoxRotation", TriggerBoxRotation::Reflect());
        add(m_triggerBoxBrushs, 7, "Brush/TriggerBox/TriggerBoxWin", TriggerBoxWin::Reflect());
        add(m_triggerBoxBrushs, 8, "Brush/TriggerBox/TriggerBoxFail", TriggerBoxFail::Reflect());
        add(m_triggerBoxBrushs, 9, "Brush/TriggerBox/TriggerBoxPaw", TriggerBoxPaw::Reflect());
    }
};

Registry& Brushes() {
    static Registry r;
    return r;
}
}  // namespace

const BrushsManager::BrushMap& BrushsManager::GetBrushDatasByType(TileObjectType tileType) {
    Registry& r = Brushes();
    switch (tileType) {
        case TileObjectType::Tile:
            return r.m_tileBrushs;
        case TileObjectType::Enemy:
            return r.m_enemyBrushs;
        case TileObjectType::Midground:
            return r.m_midgroundBrushs;
        case TileObjectType::Trigger:
            return r.m_triggerBoxBrushs;
    }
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
    if (!brushData) return nullptr;
    GameObject* copy = SceneFile::InstantiateTemplate(Engine::world(), brushData->m_resourcesPath);
    if (!copy) return nullptr;
    BaseElement* element = copy->GetComponent<BaseElement>();
    if (!element && brushData->m_typeClass && brushData->m_typeClass->create)
        element = dynamic_cast<BaseElement*>(&copy->Attach(brushData->m_typeClass->create()));
    if (element) element->m_id = brushData->m_id;
    return element;
}
