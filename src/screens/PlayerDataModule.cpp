/*
 * Keeps one text that SetText replaces from an event payload; registering and unregistering only
 * write a log line.
 */
#include "screens/PlayerDataModule.h"

#include "app/GameApp.h"
#include "platform/Log.h"

HB_REGISTER_DATA_MODULE(PlayerDataModule, 1);

void PlayerDataModule::RegisterEvents(EventSystemManager&) { Log::Info("PlayerDataModule -----> RegisterEvents"); }

void PlayerDataModule::UnRegisterEvents(EventSystemManager&) { Log::Info("PlayerDataModule -----> UnRegisterEvents"); }

void PlayerDataModule::SetText(LocalMessageType, const std::any& obj) {
    // Emptiness is tested first, and a null const char* clears the text too, because a std::string
    // must not be assigned null.
    if (!obj.has_value())
        m_text.clear();
    else if (const auto* literal = std::any_cast<const char*>(&obj))
        m_text = *literal ? *literal : "";
    else
        m_text = std::any_cast<const std::string&>(obj);
}
