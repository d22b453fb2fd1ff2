/*
 * One entry of the tier list: it shows a tier's picture and name, highlights the player's own tier
 * and, when clicked, switches the leaderboard to its tier. Init must run before a click means
 * anything, since OnClick uses the tier stored there.
 */
#include "economy/TierEntry.h"

#include "backend/PlayFabGateway.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/widgets/OwnWidget.h"
#include "economy/LeaderBoardManager.h"
#include "platform/ui/widgets/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

void TierEntry::Awake() {
    engine::GameObject* self = gameObject();
    widgets::KeepOwn(Background, self);
    widgets::KeepOwn(TierImage, self);
    widgets::KeepOwn(TierName, self);
    if (auto* button = self->GetComponent<ui::Button>()) {
        // Drops handlers already on the button, such as the one added when the template was built,
        // so one click calls OnClick once and on this entry.
        button->onClick.Clear();
        engine::Ref<TierEntry> ref(this);
        button->onClick.Add([ref] {
            if (ref) ref->OnClick();
        });
    }
}

void TierEntry::Init(Tier tier) {
    CurrentTier = LeaderBoardManager::Bounded(tier);
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    Localization& words = Translator ? *Translator : Localization::Default();
    if (TierImage) images.DrawTier(TierImage.get(), CurrentTier);
    if (TierName) TierName->SetText(words.Translate(CurrentTier), true);
    PlayFabGateway* g = PlayFabGateway::Get();
    // Both sides pass through Bounded, so they compare on the same range. Without a gateway no
    // entry is highlighted.
    const bool own = g && LeaderBoardManager::Bounded(g->GetTier()) == CurrentTier;
    if (Background) Background->color = own ? Select : UnSelect;
    // Searched for only while unset; if none is found, OnClick returns without doing anything.
    if (!LeaderBoardManagerInstance) LeaderBoardManagerInstance = engine::GameObject::FindObjectOfType<LeaderBoardManager>(true);
}

void TierEntry::OnClick() {
    if (!LeaderBoardManagerInstance) return;
    LeaderBoardManagerInstance->FetchLeaderBoardForTier(CurrentTier);
    LeaderBoardManagerInstance->ShowTierInTitle(CurrentTier);
}
