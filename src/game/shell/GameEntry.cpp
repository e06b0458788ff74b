#include "game/shell/GameEntry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/core/ComponentFactory.h"
#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "framework/ui/UIFormLogic.h"
#include "framework/ui/UIGroup.h"
#include "game/board/BoardComponentFactories.h"
#include "game/board/BoardForms.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardLayers.h"
#include "game/config/AssetUtility.h"
#include "game/net/CommandHandler.h"
#include "game/net/GMTimeUtils.h"
#include "game/platform/PlatformRegistry.h"
#include "game/platform/StatisticsService.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentFormData.h"
#include "game/screens/GardenForms.h"
#include "game/screens/PhotoData.h"
#include "game/screens/SettingForm.h"
#include "game/screens/SmallForms.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/LanguageChoice.h"
#include "game/shell/ProcedureLaunch.h"
#include "game/ui/GameText.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UGuiGroupHelper.h"
#include "game/ui/UIExtension.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

// The game screen and what sits on it (its settings and preview panels, its fruit bag items) and
// the floating hints: any other open form is a pop-up the player sees on top.
bool PartOfTheGameScreen(const fw::UIFormLogic& form) {
    static const std::vector<std::string> own = [] {
        std::vector<std::string> names;
        for (const char* name :
             {"GameForm", "SettingForm", "ForeknowForm", "FruitItem", "HintForm"}) {
            names.push_back(AssetUtility::GetUIFormAsset(name));
        }
        return names;
    }();
    return std::find(own.begin(), own.end(), form.UIFormAssetName()) != own.end();
}

bool OtherPopUpOpen(const fw::UIComponent& ui) {
    for (const fw::UIGroup* group : ui.GetAllUIGroups()) {
        for (const fw::UIFormLogic* form : group->GetAllUIForms()) {
            const fw::Node* node = form->GetNode();
            if (form->Available() && node != nullptr && node->ActiveInHierarchy() &&
                !PartOfTheGameScreen(*form)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

namespace {

StringUtilsSettings StringUtilsSettingsFrom(const GMConfigComponent& config) {
    StringUtilsSettings s;
    for (std::size_t i = 0; i < s.gzipMarker.size() && i < config.NetZipHeaderMarker.size(); ++i) {
        s.gzipMarker[i] = static_cast<std::uint8_t>(config.NetZipHeaderMarker[i]);
    }
    s.aesIv = config.AesIV;
    s.maxInflatedBytes = static_cast<std::size_t>(config.NetMaxInflatedReplySize);
    return s;
}

}  // namespace

GameEntry::GameEntry(fw::App& app, GameEntryDef def) : m_App(app), m_Def(std::move(def)) {}

GameEntry::~GameEntry() {
    BoardHooks::Reset();
    m_AutoPlayer.reset();
    m_Procedures.reset();
    m_TimeRepeat.reset();
    m_PlayerDataFlush.reset();
    m_KeyNavigation.reset();
    m_Ui.reset();
    // The ad overlay unhooks itself from the renderer, the UI and the input: before those go.
    m_Kinaro.reset();
    m_TalkingData.reset();
    m_Platform.reset();
    PlayerService::SetHooks({});
    // Entities and sounds go before the scene and the resources they were made from.
    m_Render.reset();
    m_Entity.reset();
    m_Sound.reset();
    m_Routines.reset();
    m_Tweens.reset();
    m_Scene.reset();
    m_Physics.reset();
    m_DataTable.reset();
    m_Resource.reset();
    PlayerService::SetServerGateway(nullptr);
    m_Gateway.reset();
    m_Download.reset();
    m_WebRequest.reset();
    m_Http.reset();
    if (m_Setting) {
        m_Setting->Save();
    }
    if (m_Preferences) {
        m_Preferences->Save();
    }
    GameEntryBase::Init();
}

std::vector<fw::ExtraOptionSpec> GameEntry::ExtraOptions() {
    return {
        {"autoplay", false, "", "let the built-in player play (use with --headless --games K)"},
        {"games", true, "K", "with --autoplay: games to play before quitting (default 1)"},
        {"language", true, "en|zh",
         "play in English or Chinese this run (default: the "
         "language chosen in the settings, else the system locale)"},
    };
}

void GameEntry::Start() {
    GameEntryBase::Init();
    if (const std::string error = LanguageChoice::OptionError(m_App.Options().extra);
        !error.empty()) {
        throw std::runtime_error(error);
    }

    // Framework components owned by the app.
    App() = &m_App;
    Event() = &m_App.Event();
    DataNode() = &m_App.DataNode();
    Timer() = &m_App.Timer();

    // Configuration: shipped file, then the player's own file, then --config.
    m_Config = std::make_unique<GMConfigComponent>();
    m_Config->SetDataDirectory(m_App.DataDir());
    m_Config->LoadStartupFiles(m_App.AssetDir(), m_App.DataDir(), m_App.Options().configFile);
    m_Config->InitBuildInfo();
    GmConfig() = m_Config.get();
    StringUtils::Configure(StringUtilsSettingsFrom(*m_Config));
    GMTimeUtils::InstallAsStringUtilsClock();

    // The built-in dictionary; the launch phase picks the player's language later.
    fw::LocalizationDef locDef;
    locDef.language = fw::Language::ChineseSimplified;
    locDef.fallbackLanguage = fw::Language::ChineseSimplified;
    m_Localization = std::make_unique<fw::LocalizationComponent>(locDef);
    Localization() = m_Localization.get();
    m_Config->SetDictionaryParser(
        [loc = m_Localization.get()](const std::string& text) { return loc->ParseData(text); });
    m_Config->InitDefaultDictionary();

    // Server communication: one libcurl multi handle polled in the Web stage.
    m_Http = std::make_unique<fw::HttpClient>();
    m_Http->Attach(m_App);
    fw::WebRequestComponentDef webDef;
    webDef.timeout = m_Config->WebRequestTimeout;
    webDef.maxReplyBytes = m_Config->NetMaxReplySize;
    m_WebRequest = std::make_unique<fw::WebRequestComponent>(*m_Http, &m_App.Event(), webDef);
    m_Download = std::make_unique<fw::DownloadComponent>(*m_Http, &m_App.Event());
    WebRequest() = m_WebRequest.get();
    Download() = m_Download.get();
    m_Gateway = std::make_unique<PlayerServerGateway>();
    PlayerService::SetServerGateway(m_Gateway.get());

    // Settings and preferences share one database in the data directory. Normal sync: a change
    // survives the app being killed at any point after the frame that made it; an fsync per
    // frame would stall frames for no gain a player notices.
    fw::SettingsDatabaseDef dbDef;
    dbDef.file = m_App.DataDir() / "fruvia.db";
    dbDef.fullSync = false;
    m_SettingsDb = std::make_unique<fw::SettingsDatabase>(dbDef);
    m_Setting = std::make_unique<fw::SettingComponent>(*m_SettingsDb);
    m_Preferences = std::make_unique<fw::PreferenceStore>(*m_SettingsDb);
    Setting() = m_Setting.get();
    Preferences() = m_Preferences.get();
    m_App.AddStage(fw::FrameStage::Commit, "settings", [this](const fw::FrameTime&) {
        m_Setting->Commit();
        m_Preferences->Commit();
    });
    m_App.OnBackground.Connect([this] {
        m_Setting->Save();
        m_Preferences->Save();
    });
    m_WindowMemory = std::make_unique<WindowMemory>(m_App, *m_Setting);
    m_WindowMemory->Restore();

    StartRuntime();
    StartPlatform();
    // Self-saving preference records are flushed when the app goes to the background.
    m_PlayerDataFlush = std::make_unique<GamePlayerData>(m_App);

    // The one-second tick of the daily rules and the lifecycle duties.
    TimeRepeatHooks hooks;
    hooks.initCommandHandler = [] { CommandHandler::Instance().InitData(); };
    hooks.initSdk = [this] { m_Kinaro->InitSDK(); };
    hooks.isLoadAndShowAd = [this] { return m_Kinaro->IsLoadAndShowAD; };
    hooks.clearLoadAndShowAd = [this] { m_Kinaro->IsLoadAndShowAD = false; };
    hooks.enterForeground = [this] { m_Platform->EnterForeground(); };
    m_TimeRepeat = std::make_unique<TimeRepeat>(hooks);
    m_TimeRepeat->Attach(m_App);
    m_TimeRepeat->Start();

    GameProceduresDef procDef;
    procDef.isTablet = m_Def.isTablet ? m_Def.isTablet : [] {
        return Platform() != nullptr && Platform()->IsIpad();
    };
    m_Procedures = std::make_unique<GameProcedures>(m_App, procDef);
    m_Procedures->Start();

    if (m_App.Options().Has("autoplay")) {
        int games = 1;
        if (auto it = m_App.Options().extra.find("games"); it != m_App.Options().extra.end()) {
            try {
                games = std::stoi(it->second);
            } catch (const std::exception&) {
                throw std::runtime_error("--games needs a whole number, not '" + it->second + "'");
            }
        }
        m_AutoPlayer = std::make_unique<AutoPlayer>(m_App, games);
    }
    fw::Log::Info("Game entry started.");
}

void GameEntry::StartPlatform() {
    m_Platform = std::make_unique<PlatformComponent>();
    Platform() = m_Platform.get();
    m_TalkingData = std::make_unique<TalkingDataComponent>();
    PlatformRegistry::TalkingData() = m_TalkingData.get();
    m_TalkingData->Start();
    m_Kinaro = std::make_unique<KinaroComponent>();
    PlatformRegistry::Kinaro() = m_Kinaro.get();

    PlayerServiceHooks hooks;
    hooks.statisticsEvent = [](int id, int idx, const std::string& k, const std::string& p) {
        StatisticsService::Event(static_cast<StatisticsConstants>(id), idx, k, p, true);
    };
    hooks.customEvent = [this](const std::string& name,
                               const std::map<std::string, std::string>& params) {
        m_TalkingData->SendTalkingDataEvent(name, StatisticsParams(params.begin(), params.end()));
    };
    hooks.stopMusic = [this] { SoundExtension::StopMusic(*m_Sound); };
    PlayerService::SetHooks(hooks);
}

void GameEntry::StartRuntime() {
    m_Scene = std::make_unique<fw::Scene>();
    Scene() = m_Scene.get();
    m_Resource = std::make_unique<fw::ResourceComponent>(m_App.AssetDir());
    m_Resource->Attach(m_App);
    Resource() = m_Resource.get();
    ProcedureLaunch::DecodeFirstPicturesAhead(*m_Resource);
    auto resolve = [res = m_Resource.get()](std::string_view logical) {
        return res->Resolve(logical);
    };

    fw::DataTableComponentDef tableDef;
    tableDef.event = &m_App.Event();
    tableDef.resolve = resolve;
    m_DataTable = std::make_unique<fw::DataTableComponent>(tableDef);
    m_DataTable->Attach(m_App);
    DataTable() = m_DataTable.get();

    // Sleeping fruits need no stay callbacks: landing, merging and the red line all work from
    // enter, exit and the stays of bodies that are awake.
    fw::PhysicsWorldDef physicsDef;
    physicsDef.staysWhileAsleep = false;
    m_Physics = std::make_unique<fw::PhysicsWorld>(physicsDef);
    m_Physics->Attach(m_App);
    Physics() = m_Physics.get();
    m_Tweens = std::make_unique<fw::TweenManager>(m_App);
    Tweens() = m_Tweens.get();
    m_Routines = std::make_unique<fw::RoutineRunner>(m_App);
    Routines() = m_Routines.get();
    if (m_App.Options().headless) {
        // A controller plugged into the machine must not change a replay.
        m_App.GetInput().SetMotionDevicesEnabled(false);
    }

    m_Sound = std::make_unique<fw::SoundComponent>(m_App, resolve);
    fw::SoundGroupDef music;
    music.maxVoices = 1;
    music.streamed = true;
    m_Sound->AddSoundGroup("Music", music);
    fw::SoundGroupDef effects;
    effects.maxVoices = 8;
    effects.minRepeatGap = 0.05f;
    m_Sound->AddSoundGroup("Sound", effects);
    fw::SoundGroupDef ui;
    ui.maxVoices = 4;
    ui.minRepeatGap = 0.03f;
    m_Sound->AddSoundGroup("UISound", ui);
    Sound() = m_Sound.get();

    // Scene objects the rest of the game finds by path.
    fw::Node& root = m_Scene->Root();
    fw::Node* builtin = root.CreateChild("Builtin");
    fw::Node* entityRoot = builtin->CreateChild("Entity");
    builtin->CreateChild("UI");
    root.CreateChild("Customs");
    fw::Node* cameraNode = root.CreateChild("Main Camera");
    m_MainCamera = cameraNode->AddComponent<fw::Camera>(6.f);
    MainCamera() = m_MainCamera;

    // Entity templates name board components and physics layers.
    RegisterBoardComponentFactories();
    BoardLayers::Install(*m_Physics);
    fw::FactoryContext ctx;
    ctx.app = &m_App;
    ctx.resolve = resolve;
    ctx.layerByName = [](std::string_view name) { return BoardLayers::Find(name); };
    m_Entity = std::make_unique<fw::EntityComponent>(m_App, *entityRoot, resolve, ctx);
    for (const char* group : {"Level", "Player", "Effect"}) {
        m_Entity->AddEntityGroup(group);
    }
    Entity() = m_Entity.get();

    m_App.AddStage(fw::FrameStage::Logic, "scene",
                   [this](const fw::FrameTime& t) { m_Scene->Update(t); });
    m_Render = std::make_unique<fw::RenderSystem>(m_App, *m_Scene);
    m_Render->SetMainCamera(m_MainCamera);
    Render() = m_Render.get();

    // The UI canvas over the board, with the form groups the form table names.
    fw::UIComponentDef uiDef;
    uiDef.groupHelper = [](const std::string&) -> std::unique_ptr<fw::UIGroupHelper> {
        return std::make_unique<UGuiGroupHelper>();
    };
    uiDef.localize = GameText::Localizer();
    m_Ui = std::make_unique<fw::UIComponent>(m_App, *m_Resource, m_Render.get(), uiDef);
    m_Ui->AddUIGroup("Default", 0);
    m_Ui->AddUIGroup("Second", 1);
    m_Ui->AddUIGroup("Third", 2);
    UI() = m_Ui.get();
    // Escape that no pop-up's button takes opens the in-game settings panel, or closes it. Not
    // while another pop-up is up (the watermelon celebration, the gravity tilt): the panel would
    // slide out behind it, and the pop-up may take the key itself.
    m_KeyNavigation = std::make_unique<KeyNavigation>(
        m_App, *m_Ui,
        [this] {
            auto* settings = dynamic_cast<SettingForm*>(
                m_Ui->GetUIForm(AssetUtility::GetUIFormAsset("SettingForm")));
            if (settings == nullptr || OtherPopUpOpen(*m_Ui)) {
                return false;
            }
            settings->IsOut() ? settings->OnHideClick() : settings->OnShowClick();
            return true;
        },
        [](const fw::UIFormLogic& form) { return !PartOfTheGameScreen(form); });
    GameUiTypes::Register();
    SmallForms::Register();
    BoardForms::Register();
    GardenForms::Register();

    // The board opens the screens above it through these hooks.
    BoardHooks& board = BoardHooks::Get();
    board.openGameForm = [] { UIExtension::OpenUIForm(*UI(), UIFormId::GameForm); };
    board.openMergeWatermelonComment = [] {
        UIExtension::OpenUIForm(
            *UI(), UIFormId::CommentForm,
            CommentFormData(CommentFormType::MergeWaterMelonArea, {}, {}, std::nullopt));
    };
    board.openComboPhoto = [] {
        UIExtension::OpenUIForm(*UI(), UIFormId::SavePhotoForm,
                                PhotoData("name", PhotoType::Combo));
    };
}

}  // namespace tavrik
