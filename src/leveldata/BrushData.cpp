/*
 * Formats a brush as text; a null class leaves the last part empty.
 */
#include "leveldata/BrushData.h"

#include "platform/Reflection.h"

std::string BrushData::ToString() const {
    return "BrushData(" + std::to_string(m_id) + "," + m_resourcesPath + "," +
           (m_typeClass ? m_typeClass->name : std::string()) + ")";
}
