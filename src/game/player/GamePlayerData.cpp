/*
 * Turns the app's background signal into a flush of the player's data for as long as the object
 * lives. The app is held by reference and used again in the destructor, so it must outlive this
 * object.
 */
#include "game/player/GamePlayerData.h"

#include "framework/app/App.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "game/player/DataManager.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

GamePlayerData::GamePlayerData(fw::App& app) : m_App(app) {
    m_BackgroundConnection = m_App.OnBackground.Connect([] { OnApplicationPause(true); });
}

GamePlayerData::~GamePlayerData() {
    m_App.OnBackground.Disconnect(m_BackgroundConnection);
}

void GamePlayerData::OnApplicationPause(bool paused) {
    if (!paused) {
        return;
    }
    // Must come first: Data objects save into the preference store, which is written out last.
    DataManager::Instance().SaveAll();
    if (fw::SettingComponent* setting = GameEntryBase::Setting()) {
        setting->Save();
    }
    if (fw::PreferenceStore* preferences = GameEntryBase::Preferences()) {
        preferences->Save();
    }
}

}  // namespace tavrik
