// A minimal data module holding one text.
#pragma once

#include <any>
#include <string>

#include "app/IDataModule.h"
#include "app/LocalMessageType.h"

class PlayerDataModule : public IDataModule {
public:
    PlayerDataModule() = default;

    DataNames GetName() const override { return DataNames::PlayerDataModule; }
    void RegisterEvents(EventSystemManager& manager) override;
    void UnRegisterEvents(EventSystemManager& manager) override;

    // Handler-shaped: `obj` holds a text (std::string or const char*) or is
    // empty; anything else is a std::bad_any_cast for the dispatcher.
    void SetText(LocalMessageType type, const std::any& obj);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text = "this is ok";
};
