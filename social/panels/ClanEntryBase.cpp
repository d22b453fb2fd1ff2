#include "social/panels/ClanEntryBase.h"

#include <charconv>

#include "backend/PlayFabGateway.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Tier.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/PanelSupport.h"

namespace {
using Json = nlohmann::json;
ImageManager& Images(ImageManager* given) { return given ? *given : ImageManager::Default(); }
}  // namespace

void ClanEntryBase::Keep(const std::string& player_id, const std::string& title_id, const std::string& search) {
    MyPlayFabId = player_id;
    MyTitlePlayerId = title_id;
    SearchCriteria = search;
    gameObject()->name = player_id;
}

bool ClanEntryBase::MatchSearch(const std::string* name) const {
    return name && PanelSupport::Contains(*name, SearchCriteria);
}

void ClanEntryBase::Update() {
    if (Visible || MyPlayFabId.empty() || !PanelSupport::RowInView(gameObject())) return;
    Visible = true;
    if (ProfilePic) Images(MyImageManager).UpdateProfilePic(ProfilePic, MyPlayFabId);
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    engine::Ref<ClanEntryBase> self(this);
    gw->GetPlayerInfo(MyPlayFabId, [self](const Json& r) {
        if (self) self->PlayerInfoCallback(r);
    });
}

void ClanEntryBase::PlayerInfoCallback(const Json& result) {
    if (!result.is_object() || IsDestroying()) return;
    const Json payload = result.value("InfoResultPayload", Json::object());
    const Json profile = payload.value("PlayerProfile", Json::object());
    const std::string name = profile.value("DisplayName", std::string());
    gameObject()->name = name;
    if (!MatchSearch(&name)) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    if (All) ui::Tweener::Alpha(All.get(), 1, 0.2f);
    if (NameValue) NameValue->SetText(name, true);
    if (StatValue) StatValue->SetText("0");
    for (const Json& s : payload.value("PlayerStatistics", Json::array())) {
        if (!s.is_object()) continue;
        const std::string stat = s.value("StatisticName", std::string());
        const long long value = s.value("Value", 0LL);
        if (stat.rfind(Utils::GetLeaderBoardName(), 0) == 0 && StatValue) StatValue->SetText(std::to_string(value));
        else if (stat == Utils::GetLevelBoardName()) Level = static_cast<int>(value / 100);
    }
    if (LevelValue) LevelValue->SetText(std::to_string(Level));
    PlayFabGateway* gw = PanelSupport::Gateway();
    VIP = gw && gw->IsPlayerVIP(result);
    if (Rank) Images(MyImageManager).DrawRank(Rank, Level, VIP);
    int tier = 8;
    const Json data = payload.value("UserData", Json::object());
    const char* key = Utils::IsItShelem() ? "TierShelem" : "TierHokm";
    if (auto it = data.find(key); it != data.end() && it->is_object()) {
        const std::string v = it->value("Value", std::string());
        int parsed = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        if (ec == std::errc() && p == v.data() + v.size() && parsed >= 0 && parsed <= 8) tier = parsed;
    }
    if (TierIcon) {
        Images(MyImageManager).DrawTier(TierIcon, static_cast<Tier>(tier));
        TierIcon->color = engine::Color::white();
    }
}
