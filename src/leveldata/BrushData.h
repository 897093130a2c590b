// One brush: the template object a placed element is made from and the
// element class that drives it.
#pragma once

#include <cstdint>
#include <string>

struct TypeDesc;

struct BrushData {
    // Unique within its element kind.
    std::int32_t m_id = 0;
    std::string m_resourcesPath;
    // The element's component record (a BaseElement class).
    const TypeDesc* m_typeClass = nullptr;

    BrushData() = default;
    BrushData(std::int32_t id, std::string resourcesPath, const TypeDesc* typeClass)
        : m_id(id), m_resourcesPath(std::move(resourcesPath)), m_typeClass(typeClass) {}

    // "BrushData(1,Brush/Tile/TileTop,TileDefault)"
    std::string ToString() const;
};
