/*
 * Fills one row of the board from a player's place, trophies and level, and works out the prize,
 * VIP days and zone marks which that place earns. Initialize stores the trophies and then calls
 * ShowRank, which reads the tier from the gateway and the prize and zone lists from title data.
 * RefreshRank serves a row that moves: it hides the old marks and calls ShowRank again. Places
 * count from zero throughout and are shown one higher. Awake has to point the widget references
 * into the row's own copy before they are filled.
 */
#include "economy/LeaderBoardEntry.h"

#include <sstream>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/widgets/OwnWidget.h"
#include "economy/LeaderBoardManager.h"
#include "platform/ui/widgets/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {
// The whole numbers of a comma-separated title-data list; none when a part is not one.
std::optional<std::vector<int>> Numbers(const std::optional<std::string>& list) {
    // A missing list and a list with an unreadable part both give none. An empty text gives an
    // empty list, so callers still check the size before they index.
    if (!list) return std::nullopt;
    std::vector<int> out;
    std::stringstream in(*list);
    for (std::string part; std::getline(in, part, ',');) {
        try {
            out.push_back(std::stoi(part));
        } catch (const std::exception&) {
            engine::Debug::LogWarning("A title-data list that is not numbers: " + *list);
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> Title(const char* key) {
    PlayFabGateway* g = PlayFabGateway::Get();
    return g ? g->TitleValue(key) : std::nullopt;
}

void Hide(const engine::Ref<engine::GameObject>& go) {
    if (go) go->SetActive(false);
}

// A mark that bobs and fades, repeating.
void Bob(engine::GameObject* arrow, ui::Image* image, float dy, engine::Color color) {
    if (!arrow) return;
    arrow->SetActive(true);
    // A row can be refreshed many times, so the movement still running is ended before the arrow
    // goes back to the origin and starts anew.
    ui::Tweener::Kill(arrow);
    arrow->transform().SetLocalPosition({0, 0, 0});
    ui::Tweener::MoveLocal(arrow, {0, dy, 0}, 1).SetEase(ui::EaseType::StrongOut).SetLoops(-1);
    if (image) {
        image->color = color;
        // Same colour with zero alpha, so the mark fades out without changing its hue.
        engine::Color clear = color;
        clear.a = 0;
        ui::Tweener::Color(image, clear, 1).SetFrom(color).SetLoops(-1);
    }
}
}  // namespace

namespace widgets {
// The same-named object inside the row, for a reference to the template's.
inline void KeepOwnObject(engine::Ref<engine::GameObject>& ref, engine::GameObject* self) {
    engine::GameObject* go = ref.get();
    // A reference that already points inside the row is kept. Otherwise the first object of that
    // name in the row is taken, and if there is none the reference stays unchanged.
    if (!go || !self || IsInside(go, self)) return;
    engine::GameObject* found = nullptr;
    self->Walk([&](engine::GameObject& g) {
        if (!found && g.name == go->name) found = &g;
    });
    if (found) ref = found;
}
}  // namespace widgets

void LeaderBoardEntry::Awake() {
    engine::GameObject* self = gameObject();
    widgets::KeepOwn(All, self);
    widgets::KeepOwn(Background, self);
    widgets::KeepOwn(ProfilePic, self);
    widgets::KeepOwn(RankValue, self);
    widgets::KeepOwn(NameValue, self);
    widgets::KeepOwn(StatValue, self);
    widgets::KeepOwn(PrizeValue, self);
    widgets::KeepOwn(VIPValue, self);
    widgets::KeepOwn(UpArrowImage, self);
    widgets::KeepOwn(DownArrowImage, self);
    widgets::KeepOwn(Rank, self);
    for (auto& m : Medals) widgets::KeepOwnObject(m, self);
    for (auto& p : Prizes) widgets::KeepOwnObject(p, self);
    for (auto* r : {&PrizeObject, &VIPObject, &UpArrow, &DownArrow}) widgets::KeepOwnObject(*r, self);
    if (auto* button = self->GetComponent<ui::Button>()) {
        // Clearing first leaves the handler added below as the button's only one here.
        button->onClick.Clear();
        engine::Ref<LeaderBoardEntry> ref(this);
        button->onClick.Add([ref] {
            if (ref) ref->OnProfileClicked();
        });
    }
}

Localization& LeaderBoardEntry::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& LeaderBoardEntry::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void LeaderBoardEntry::Initialize(const std::string& PlayFabId, int rank, const std::string& PlayerName, int stat,
                                  int level, bool vip) {
    // The object's name doubles as the player name that OnProfileClicked passes on.
    gameObject()->name = PlayerName;
    if (NameValue) NameValue->SetText(PlayerName, true);
    MyPlayFabId = PlayFabId;
    // Has to come before ShowRank, which decides on prize and marks from Stat.
    SetStat(stat);
    ShowRank(rank);
    Level = level;
    if (Rank) Images().DrawRank(Rank.get(), level, vip);
    SetBackground();
    if (All) {
        All->alpha = 0;
        ui::Tweener::Alpha(All.get(), 1, 0.2f);
    }
}

void LeaderBoardEntry::SetStat(int stat) {
    Stat = stat;
    if (StatValue) StatValue->text = std::to_string(stat);
}

void LeaderBoardEntry::SetBackground() {
    if (Background) Background->color = MyPlayFabId == PlayFabOperation::ID() ? Select : Normal;
}

std::string LeaderBoardEntry::GetMyPrize(int rank) const {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (!g || rank < 0 || rank > 4) return "0";
    const int t = static_cast<int>(LeaderBoardManager::Bounded(g->WorkingTier));
    auto prizes = Numbers(Title("Prize"));
    // The list holds five prizes per tier, one tier after the other: tier 2 with place 3 reads
    // index 13. Places past the fifth win nothing, and a list too short for the index gives "0".
    const std::size_t at = static_cast<std::size_t>(t * 5 + rank);
    if (!prizes || at >= prizes->size()) return "0";
    return std::to_string((*prizes)[at]);
}

void LeaderBoardEntry::ShowRank(int rank) {
    PlayFabGateway* g = PlayFabGateway::Get();
    // Without a gateway the row is drawn as one of the last tier.
    const int t = g ? static_cast<int>(LeaderBoardManager::Bounded(g->WorkingTier)) : TierCount - 1;
    // Medals stand in for the number in tier 0 alone. They are only switched on here; RefreshRank
    // switches them off.
    if (t == 0 && rank >= 0 && rank < static_cast<int>(Medals.size()) && Medals[static_cast<std::size_t>(rank)]) {
        Medals[static_cast<std::size_t>(rank)]->SetActive(true);
        if (RankValue) RankValue->text.clear();
    } else if (RankValue) {
        RankValue->text = std::to_string(rank + 1);
    }
    promoted_ = demoted_ = false;
    if (auto ex = Numbers(Title("TierExchange"))) {
        const auto grow = Numbers(Title("TierGrow"));
        const int step = grow && !grow->empty() ? grow->front() : 100;
        const auto size = static_cast<int>(ex->size());
        // Entry t - 1 is the number of places exchanged between tier t and the tier above, so tier
        // 0 has no way up. Tier t is counted as step * (t + 1) places: with a step of 100 and an
        // entry of 20, tier 2 has 300 places and those from 280 on go down.
        promoted_ = t >= 1 && t - 1 < size && rank < (*ex)[static_cast<std::size_t>(t - 1)];
        demoted_ = t <= 7 && t < size && rank >= step * (t + 1) - (*ex)[static_cast<std::size_t>(t)];
    }
    Hide(VIPObject);
    vipDays_ = 0;
    prizeIcon_ = -1;
    if (Stat <= 0) {
        // Nothing won this season: no prize, and the way is down whatever the zone.
        promoted_ = false;
        demoted_ = true;
    } else {
        if (promoted_) Bob(UpArrow.get(), UpArrowImage.get(), 15, engine::Color(0.2f, 0.8f, 0.3f, 1));
        int prize = 0;
        try {
            prize = std::stoi(GetMyPrize(rank));
        } catch (const std::exception&) {
        }
        if (prize > 0) {
            if (PrizeValue) PrizeValue->text = std::to_string(prize);
            if (PrizeObject) PrizeObject->SetActive(true);
            // Icon 0 stands for the largest prizes: 12001 and more give 0, 4001 to 12000 give 1,
            // 2001 to 4000 give 2, 501 to 2000 give 3, and smaller ones 4.
            prizeIcon_ = prize > 12000 ? 0 : prize > 4000 ? 1 : prize >= 2001 ? 2 : prize >= 501 ? 3 : 4;
            if (auto& icon = Prizes[static_cast<std::size_t>(prizeIcon_)]) {
                icon->SetActive(true);
                ui::Tweener::RotateLocal(icon.get(), {0, 0, -20}, 1)
                    .SetDelay(1)
                    .SetEase(ui::EaseType::StrongInOut)
                    .SetLoops(-1, ui::LoopType::PingPong);
            }
        }
        // A prize of 4000 or more brings 30 days. Below that the first 10 - t places get 7 days,
        // so in tier 3 these are places 0 to 6.
        vipDays_ = prize >= 4000 ? 30 : rank >= 0 && rank < 10 - t ? 7 : 0;
        if (vipDays_ > 0) {
            if (VIPObject) VIPObject->SetActive(true);
            if (VIPValue) VIPValue->SetText(TextFormat::Format(Words().Translate("VipDuration"), {std::to_string(vipDays_)}), true);
        }
    }
    if (demoted_) Bob(DownArrow.get(), DownArrowImage.get(), -15, engine::Color(0.9f, 0.2f, 0.2f, 1));
}

// ShowRank mostly switches things on, so what the old place showed is hidden first. The VIP object
// is missing here because ShowRank hides it itself.
void LeaderBoardEntry::RefreshRank(int rank) {
    for (auto& m : Medals) Hide(m);
    for (auto& p : Prizes) Hide(p);
    Hide(UpArrow);
    Hide(DownArrow);
    Hide(PrizeObject);
    ShowRank(rank);
}

void LeaderBoardEntry::OnProfileClicked() {
    if (OpenProfile) OpenProfile(gameObject()->name, MyPlayFabId, Level);
}

void LeaderBoardEntry::BecameVisible() {
    // The board calls this every frame for the rows in view; the flag keeps it to one picture
    // request per row.
    if (Visible) return;
    Visible = true;
    if (ProfilePic) Images().UpdateProfilePic(ProfilePic.get(), MyPlayFabId);
}
