/*
 * TableRig builds the app and scene, points the table's fields at freshly made widgets and leaves
 * the table switched off, so a test can adjust the answers first and then call Activate. Time then
 * passes through Step and Run, which tick the app in fixed frames. The fakes answer from plain
 * public fields and append what they are told to vectors, which the test compares afterwards. The
 * rig does not make the reward gateway or the chat hub; a test supplies them, and the rig's
 * destructor clears their instance pointers.
 */
#pragma once
// A headless table for the table controller, scoring and widget tests: one app with the default
// sounds, a card animator, a data manager over the plain record, a small concrete table with the
// widgets it writes to, a gateway that records what the table reports of rewards, and a chat hub
// that records what it is told. Frames are stepped by hand; nothing sleeps.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/DataTestSupport.h"
#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/presentation/AudioManger.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/RizaDuzi.h"
#include "core/table/AbstractGame.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace tabletest {

constexpr float kFrame = 1.0f / 60;

// The plain data manager with the bid and dealer answers a Shelem manager would give.
struct TableDataManager : PlainDataManager {
    int highestBid = 0;
    int dealer = 0;
    int passes = 0;
    std::vector<int> bids;
    // The flag is ignored here and in GetCurrentDealer, so both values of it get the number the
    // test has set.
    int GetHighestBid(bool) override { return highestBid; }
    int GetCurrentDealer(bool) override { return dealer; }
    void PassPlayer() override { ++passes; }
    void PlaceBid(int bid) override { bids.push_back(bid); }
};

// A gateway that records what the table reports; the bookkeeping of pending rewards is the real
// gateway's (backend tests). Level, VIP and each opponent's trophy factor are set by the test.
struct RewardGateway : PlayFabOperation {
    struct Report {
        int value;
        bool friendly;
        // Memberwise equality lets a test compare a whole list of reports at once, value and
        // friendly flag together and in order.
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> trophies, xp;
    int releases = 0, resets = 0;
    int level = 10;
    bool vip = false;
    std::map<std::string, int> farm;  // trophy factor per opponent id; 2 for any other
    std::vector<int> coinChanges;
    int leaderboardRequests = 0;
    std::vector<std::string> opponentsAdded;

    // Sums friendly and other reports alike: {30, false} and {5, true} give 35. With no report it
    // is 0.
    int Trophies() const {
        int n = 0;
        for (const auto& r : trophies) n += r.value;
        return n;
    }
    int Xp() const {
        int n = 0;
        for (const auto& r : xp) n += r.value;
        return n;
    }

    bool VipStatus() const override { return vip; }
    int GetLevel() const override { return level; }
    void GetLeaderboardAroundMe() override { ++leaderboardRequests; }
    void RefreshNextReset() override {}
    void AddNewTrophy(int value, bool friendly) override { trophies.push_back({value, friendly}); }
    void AddNewXP(int value, bool friendly) override { xp.push_back({value, friendly}); }
    void ReleaseRewards() override { ++releases; }
    // Counts the call and leaves the recorded trophies and xp in place, so Trophies and Xp still
    // give the sums from before a reset.
    void ResetTrophyAndXP() override { ++resets; }
    void AddNewOpponent(const std::string& id) override { opponentsAdded.push_back(id); }
    int GetTrophyFarm(const std::string& id) const override {
        // This test comes before the map, so an entry in farm under the gateway's own id or under
        // an empty id has no effect.
        if (id.empty() || id == ID()) return 0;
        auto it = farm.find(id);
        // Looks up with find because the method is const and must not add entries; an opponent
        // stored with 0 gives 0, not the default of 2.
        return it == farm.end() ? 2 : it->second;
    }
    void AddCoin(int value) override { coinChanges.push_back(value); }
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}
};

struct HubFake : RizaDuzi {
    struct Status {
        int status;
        std::string message;
    };
    std::vector<Status> statuses;
    void SendStatusUpdate(int status, const std::string& message) override { statuses.push_back({status, message}); }
};

// A concrete table: every abstract step does the least it can, and every dispatch is recorded.
class TestGame : public AbstractGame {
public:
    std::vector<GameState> flows;      // gameState at each GameFlow
    std::vector<std::string> handlers; // handlers run by DispatchState
    std::vector<std::uint8_t> played;  // PlaySelectedCard
    bool eligible = true;

    void GameFlow() override {
        // Recorded before the dispatch, so the entry is the state GameFlow was entered with, even
        // if dispatching changes gameState.
        flows.push_back(gameState);
        DispatchState();
    }
    void ClearTable() override {}
    void PlaySelectedCard(std::uint8_t card, bool) override { played.push_back(card); }
    // One answer for whichever card is asked about; a test flips eligible to have them all
    // refused.
    bool IsItEligableToPlay(Card*, bool) override { return eligible; }
    void OnCardSelected(Card*) override {}
    // No trick ends by this check, so a test that needs the end of one has to bring about the
    // following state itself.
    bool CheckIfTrickHasEnded(bool) override { return false; }

    void OnGameStarted() override { handlers.push_back("OnGameStarted"); }
    void OnRoundStarted() override { handlers.push_back("OnRoundStarted"); }
    void OnTurnSelectingCard() override { handlers.push_back("OnTurnSelectingCard"); }
    void OnRoundFinished() override { handlers.push_back("OnRoundFinished"); }
};

inline engine::AppOptions Options(const std::string& name = "table") {
    engine::AppOptions o;
    o.name = name;
    o.echoLog = false;
    return o;
}

// Makes a child object that carries a single added component and returns the component, which is
// what most of the table's fields hold.
template <class T>
T* Widget(engine::GameObject* parent, const std::string& name) {
    return engine::GameObject::Create(name, parent)->AddComponent<T>();
}

// Builds the table widgets of a scene under root; the table object stays inactive until Activate.
class TableRig {
public:
    explicit TableRig(bool shelem = true) : app_(Options()), scope_(app_) {
        app_.log().echo = false;
        // The version text tells the shared code which game runs, so it is set before any scene
        // object exists. The destructor does not restore it; the next rig sets its own.
        Utils::AppVersion() = shelem ? "Shelem_1.0" : "Hokm_1.0";
        AudioManger::CreateDefault();
        // The history is shared by the whole process, so without this CountSound and LastSound
        // would also see sounds from an earlier test.
        ui::AudioClips::ClearHistory();

        root = engine::GameObject::Create("Scene");
        auto* cam = engine::GameObject::Create("Camera", root);
        cam->tag = "MainCamera";
        camera = cam->AddComponent<ui::Camera>();
        camera->orthographic = false;

        auto* dmObject = engine::GameObject::Create("DataManager", root);
        data = dmObject->AddComponent<TableDataManager>();
        data->initialize(52, true);

        auto* animObject = engine::GameObject::Create("CardAnimator", root);
        animator = animObject->AddComponent<CardAnimator>();

        tableObject = engine::GameObject::Create("Table", root);
        // Switched off before the component is added, so that the pointers assigned below are all
        // in place when Activate turns the table on.
        tableObject->SetActive(false);
        game = tableObject->AddComponent<TestGame>();
        game->DataManager = data;
        game->Animator = animator;
        game->GameConfig = std::make_shared<GameConfigurationNormal>();
        game->GAME_END_SCORE = 1165;

        auto* ui = engine::GameObject::Create("UI", root);
        message = Widget<ui::NotificationDialog>(ui, "MessageDialog");
        error = Widget<ui::NotificationDialog>(ui, "ErrorDialog");
        game->MessageDialog = message;
        game->ErrorDialog = error;
        game->ScreenAnimation = Widget<ui::Animator>(ui, "ScreenAnimation");
        game->WaitingForTheLeader = engine::GameObject::Create("WaitingForTheLeader", ui);
        game->GameModes = engine::GameObject::Create("GameModes", ui);
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            auto* seat = engine::GameObject::Create("Seat" + n, ui);
            // Each seat gets its own place, so a test can tell seats apart by position: seat 0 is
            // at x = 0 and seat 3 at x = 30. The crown spot below is set relative to its seat, 2
            // units up.
            seat->transform().SetPosition({i * 10.0f, 0, 0});
            game->Players[i] = seat;
            auto* crownSpot = engine::GameObject::Create("CrownSpot" + n, seat);
            crownSpot->transform().SetLocalPosition({0, 2, 0});
            game->Crowns[i] = crownSpot;
            game->ProfileImages[i] = Widget<ui::Image>(seat, "Picture" + n);
            game->PlayerNames[i] = Widget<ui::Text>(seat, "Name" + n);
            game->TeamColor[i] = Widget<ui::Image>(seat, "Team" + n);
            game->PlayerScores[i] = Widget<ui::Text>(ui, "PlayerScore" + n);
            game->ScoreEffectValue[i] = Widget<ui::Text>(ui, "ScoreEffectValue" + n);
            game->TrophyPositions[i] = engine::GameObject::Create("TrophyPosition" + n, ui);
        }
        game->Crown = engine::GameObject::Create("Crown", ui);
        for (int i = 0; i < 7; ++i) game->TrumpSigns[i] = engine::GameObject::Create("Sign" + std::to_string(i), ui);
        for (int t = 0; t < 2; ++t) {
            game->TeamText[t] = Widget<ui::Text>(ui, "TeamText" + std::to_string(t));
            game->TotalScore[t] = Widget<ui::Text>(ui, "TotalScore" + std::to_string(t));
        }
        game->ResumeButton = engine::GameObject::Create("Resume", ui);
        game->GiveUpButton = engine::GameObject::Create("GiveUp", ui);
        game->SettingButton = engine::GameObject::Create("Setting", ui);
        game->ExitButton = engine::GameObject::Create("Exit", ui);
        game->AdButton = engine::GameObject::Create("Ad", ui);
        game->ExitMessage = Widget<ui::Text>(ui, "ExitMessage");
        game->ScoreWindow = Widget<ui::ModalWindow>(ui, "ScoreWindow");
        game->ScoreDescription = Widget<ui::Text>(ui, "ScoreDescription");
        game->ScoreLeaderName = Widget<ui::Text>(ui, "ScoreLeaderName");
        game->TotalTrophyGain = Widget<ui::Text>(ui, "TotalTrophyGain");
        game->TotalXpGain = Widget<ui::Text>(ui, "TotalXpGain");
        game->RewardPanel = engine::GameObject::Create("RewardPanel", ui);
        game->TrohpyIcon = engine::GameObject::Create("TrophyIcon", ui);
        auto* trophy = engine::GameObject::Create("Trophy", ui);
        // The template is switched off so that it does not take part in the scene itself.
        trophy->SetActive(false);
        game->TrophyPrefab = trophy;
    }

    // The body runs before the members are destroyed, so the instance pointers are already null
    // while the app and its scene are torn down.
    ~TableRig() {
        // The fakes live on the stack of the test: make sure no instance outlives them.
        PlayFabOperation::instance() = nullptr;
        RizaDuzi::instance() = nullptr;
    }

    // Call this once the test has set its fields; it also runs the first frame, so the table has
    // had one tick on return.
    void Activate() {
        tableObject->SetActive(true);
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app_.tick(kFrame);
    }
    // Rounds up to whole frames and adds one, so that something due right at the end has happened
    // despite float rounding. For 0.51 seconds, 30.6 frames become 31 and then 32; for 0 seconds
    // one frame still runs.
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame)) + 1); }

    // Matches the full clip name, so "Deal" counts "Sounds/Deal" but not "Sounds/Deal2".
    int CountSound(const std::string& name) const {
        const std::string clip = "Sounds/" + name;
        const auto& h = ui::AudioClips::History();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const ui::PlayedSound& s) { return s.clip == clip; }));
    }
    std::string LastSound() const {
        const auto& h = ui::AudioClips::History();
        // Cuts the folder prefix off by length, so "Sounds/Deal" gives "Deal". It relies on the
        // clip name being at least as long as the prefix, because substr throws otherwise.
        return h.empty() ? std::string() : h.back().clip.substr(std::string("Sounds/").size());
    }

    // Dereferences the entry directly, and the rig does not fill GamePlayers, so the table must
    // have set up its players before this is called.
    CardPlayer& Seat(int screen) { return *game->GamePlayers[screen]; }
    engine::App& app() { return app_; }

    // Each object the rig creates hangs from this one, directly or through another.
    engine::GameObject* root = nullptr;
    engine::GameObject* tableObject = nullptr;
    ui::Camera* camera = nullptr;
    TableDataManager* data = nullptr;
    CardAnimator* animator = nullptr;
    TestGame* game = nullptr;
    ui::NotificationDialog* message = nullptr;
    ui::NotificationDialog* error = nullptr;

private:
    // The order of these two matters: app_ is built before the scope that refers to it and
    // destroyed after it.
    engine::App app_;
    engine::App::Scope scope_;
};

// Card bytes by rank and suit.
inline std::uint8_t C(Ranks r, Suits s) { return Card::GetValue(r, s); }

}  // namespace tabletest
