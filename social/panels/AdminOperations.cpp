/*
 * Lets an administrator decide on profile pictures that are waiting for a verdict.
 * GetAllProfilePictures loads the entries and BuildGrid lays out a tile for each pending one.
 * ShowDetailView picks the player to whom the accept and reject buttons then apply, so it has to
 * run before them. AcceptAll works from the entries and the total that BuildGrid left behind, then
 * loads the grid afresh.
 */
#include "social/panels/AdminOperations.h"

#include "backend/PlayFabGateway.h"
#include "core/presentation/ImageManager.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ProfilePictureJudge.h"

namespace {
struct AdminStatics {
    AdminOperations* instance = nullptr;
};

// A missing StatValue counts as 0 and so as not pending. The object test comes first because
// value() throws on other JSON types.
bool Pending(const nlohmann::json& entry) { return entry.is_object() && entry.value("StatValue", 0LL) == 1; }
}  // namespace

AdminOperations*& AdminOperations::instance() { return engine::App::Current().Statics<AdminStatics>().instance; }

void AdminOperations::Awake() {
    // A later duplicate removes itself, and the registered instance stays.
    if (instance() && instance() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance() = this;
    // A panel placed under a parent shares that parent's lifetime instead.
    if (!gameObject()->parent()) engine::GameObject::DontDestroyOnLoad(gameObject());
}

void AdminOperations::OnDestroy() {
    // A destroyed duplicate must not clear the registration of the instance still in use.
    if (instance() == this) instance() = nullptr;
}

void AdminOperations::Start() {
    PanelSupport::SetActive(Ready, false);
    StartCoroutine(WaitForGateway());
}

engine::Routine AdminOperations::WaitForGateway() {
    // The Ready object stays hidden until a gateway exists and reports itself ready.
    co_await engine::WaitUntil([] {
        PlayFabGateway* gw = PanelSupport::Gateway();
        return gw && gw->Ready;
    });
    PanelSupport::SetActive(Ready, true);
}

ImageManager& AdminOperations::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void AdminOperations::GetAllProfilePictures() {
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    // The answer may come after this component is gone; the reference is tested in the callback
    // before use.
    engine::Ref<AdminOperations> self(this);
    // A refused or failed load is the gateway's to report; the grid stays as it was.
    gw->GetCustomLeaderboard(BoardName, [self](const std::vector<Json>& entries, auto) {
        if (!self) return;
        // Stops a grid still being filled, or both routines would add tiles under the same parent.
        self->gridCo_.Stop();
        self->gridCo_ = self->StartCoroutine(self->BuildGrid(entries));
    });
}

engine::Routine AdminOperations::BuildGrid(std::vector<Json> entries) {
    PanelSupport::DestroyChildren(PictureParent.get());
    ProfilePictureResults = std::move(entries);
    TotalCountOfPictures = 0;
    if (Count) Count->SetText("0");
    for (std::size_t i = 0; i < ProfilePictureResults.size(); ++i) {
        const Json entry = ProfilePictureResults[i];
        if (!Pending(entry)) continue;
        // Counts pending entries and not all that were loaded: StatValues 1, 0, 1 give 2. The
        // number grows with the tiles, because the routine pauses after each.
        ++TotalCountOfPictures;
        if (Count) Count->SetText(std::to_string(TotalCountOfPictures));
        engine::GameObject* tile = ProfilePicturePreFab ? ProfilePicturePreFab(PictureParent.get()) : nullptr;
        if (auto* judge = tile ? tile->GetComponent<ProfilePictureJudge>() : nullptr)
            judge->Initialize(entry.value("PlayFabId", std::string()), entry.value("DisplayName", std::string()));
        co_await engine::WaitForSeconds(TilePause);
    }
}

void AdminOperations::ShowDetailView(const std::string& player_id, const std::string& player_name) {
    CurrentPlayfabID = player_id;
    if (UserName) UserName->SetText(player_name, true);
    PanelSupport::SetActive(ProfilePictureDetailView.get(), true);
    if (CurrentImage) Images().UpdateProfilePic(CurrentImage.get(), player_id);
    // The delay applies to the first detail view; later calls start no second routine.
    if (!buttonsShown_) {
        buttonsShown_ = true;
        StartCoroutine(ShowButtonsLater());
    }
}

engine::Routine AdminOperations::ShowButtonsLater() {
    co_await engine::WaitForSeconds(ButtonsDelay);
    if (AcceptButton) AcceptButton->gameObject()->SetActive(true);
    if (RejectButton) RejectButton->gameObject()->SetActive(true);
}

void AdminOperations::Decide(const std::string& player_id, const std::string& decision) {
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->DecideProfilePicture(player_id, decision);
}

void AdminOperations::AcceptProfilePicutre() { Decide(CurrentPlayfabID, "Y"); }

void AdminOperations::RejectProfilePicture() { Decide(CurrentPlayfabID, "R"); }

void AdminOperations::AcceptAllPictures() {
    // A second click during a run is ignored, so no entry is decided twice by parallel runs.
    if (acceptCo_.Running()) return;
    acceptCo_ = StartCoroutine(AcceptAll());
}

engine::Routine AdminOperations::AcceptAll() {
    // A copy, because a reload during the pauses can replace the member list. The total is fixed
    // for the same reason, so the progress text reads "1/3", "2/3", "3/3".
    const std::vector<Json> listed = ProfilePictureResults;
    const int total = TotalCountOfPictures;
    int counter = 0;
    for (const Json& entry : listed) {
        if (!Pending(entry)) continue;
        ++counter;
        if (Count) Count->SetText(PanelSupport::Format("{0}/{1}", std::to_string(counter), std::to_string(total)));
        Decide(entry.value("PlayFabId", std::string()), "Y");
        co_await engine::WaitForSeconds(DecisionPause);
    }
    // The filling routine is stopped before the tiles are removed, otherwise it could add new ones
    // to the emptied grid.
    gridCo_.Stop();
    PanelSupport::DestroyChildren(PictureParent.get());
    co_await engine::WaitForSeconds(DecisionPause);
    GetAllProfilePictures();
}

void AdminOperations::OnExitClicked() { engine::App::Current().Quit(); }
