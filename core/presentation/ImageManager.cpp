/*
 * Turns player ids, levels and tiers into what an image widget shows, with one asset per app
 * behind Default(). UpdateProfilePic chooses between the own, bot, cached and known-missing
 * picture and otherwise asks the gateway, whose answer comes back through UpdateTexture or
 * SetDefaultPicture and fills CachedImages or NoImageCache for the next display. DrawRank adds or
 * clears a VIP outline by badge index. InitializeVipEffects has to run before an outline can be
 * drawn, because the default content brings only the colours and the base material.
 */
#include "core/presentation/ImageManager.h"

#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include "core/services/PlayFabOperation.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace {

struct ImageStatics {
    std::unique_ptr<ImageManager> asset;
};

constexpr engine::Color kOpaqueWhite{1, 1, 1, 1};

// The gateway's own picture, whichever form the gateway keeps it in.
bool ShowOwn(ui::Image* image, const std::optional<std::string>& sprite) {
    if (!sprite || sprite->empty()) return false;
    image->SetSprite(*sprite);
    return true;
}
// The type of the gateway's ProfilePicture selects the overload at compile time, so the ones it
// passes over may go unused; hence maybe_unused.
[[maybe_unused]] bool ShowOwn(ui::Image* image, const ui::TexturePtr& picture) {
    if (!picture) return false;
    image->SetTexture(picture);
    return true;
}
[[maybe_unused]] bool ShowOwn(ui::Image* image, const std::optional<ui::TexturePtr>& picture) {
    return picture && ShowOwn(image, *picture);
}
[[maybe_unused]] bool ShowOwn(ui::Image* image, const PlayFabOperation::OwnPicture& picture) {
    if (const auto* sprite = std::get_if<std::string>(&picture)) return ShowOwn(image, std::optional<std::string>(*sprite));
    if (const auto* texture = std::get_if<ui::TexturePtr>(&picture)) return ShowOwn(image, *texture);
    return false;
}

// Null when the text cannot be decoded, holds no bytes or is not a loadable image; the caller
// treats all three as a missing picture.
ui::TexturePtr DecodePicture(const std::string& base64) {
    auto bytes = web::Base64::Decode(base64);
    if (!bytes || bytes->empty()) return nullptr;
    web::Texture decoded;
    if (!decoded.LoadImage(*bytes)) return nullptr;
    auto t = std::make_shared<ui::Texture>();
    t->width = decoded.width();
    t->height = decoded.height();
    t->rgba = decoded.pixels();
    return t;
}

}  // namespace

ImageManager ImageManager::WithDefaultContent() {
    ImageManager m;
    for (int i = 0; i < 10; ++i) m.Backgrounds.push_back("Background/" + std::to_string(i));
    for (int set = 0; set < 12; ++set) {
        SpritePack pack;
        for (int b = 0; b < 54; ++b) pack.Cards.push_back(CardFaceSprite(set, b));
        m.CardFront.push_back(std::move(pack));
    }
    for (int i = 0; i < 26; ++i) m.CardBack.push_back("CardBack/" + std::to_string(i));
    // Ranks and RankVIPColors are matched by index, so both need ten entries here; a badge without
    // a colour gets no outline.
    for (int i = 0; i < 10; ++i) m.Ranks.push_back("Rank/" + std::to_string(i));
    // One outline colour per badge, from bronze through silver and gold to ruby and diamond.
    m.RankVIPColors = {{0.80f, 0.50f, 0.20f, 1}, {0.75f, 0.75f, 0.78f, 1}, {1.00f, 0.84f, 0.00f, 1},
                       {0.30f, 0.85f, 0.45f, 1}, {0.25f, 0.65f, 1.00f, 1}, {0.60f, 0.40f, 0.95f, 1},
                       {0.95f, 0.35f, 0.70f, 1}, {0.90f, 0.15f, 0.25f, 1}, {0.20f, 0.95f, 0.95f, 1},
                       {1.00f, 1.00f, 1.00f, 1}};
    for (int i = 0; i < 9; ++i) m.Tiers.push_back("Tier/" + std::to_string(i));
    m.BaseVIPEffect = std::make_shared<ui::Material>("UI/Outline");
    m.BaseVIPEffect->name = "VIPOutline";
    return m;
}

ImageManager& ImageManager::Default() {
    auto& st = engine::App::Current().Statics<ImageStatics>();
    if (!st.asset) st.asset = std::make_unique<ImageManager>(WithDefaultContent());
    return *st.asset;
}

std::string ImageManager::CardFaceSprite(int set, int cardByte) {
    return "CardFront/" + std::to_string(set) + "/" + std::to_string(cardByte);
}

void ImageManager::ShowSprite(ui::Image* image, const std::string& sprite) {
    if (image) image->SetSprite(sprite);
}

// ---- profile pictures ----

void ImageManager::UpdateProfilePic(ui::Image* image, const std::string& id) {
    if (!image) return;
    try {
        auto* gateway = PlayFabOperation::instance();
        // An empty id is a bot seat even before sign-in, when the own id is still empty too.
        if (!id.empty() && id == PlayFabOperation::ID()) {
            image->color = kOpaqueWhite;
            if (!gateway || !ShowOwn(image, gateway->ProfilePicture)) image->SetSprite(DefaultPicture);
            return;
        }
        image->color = kOpaqueWhite;
        // The order matters: CachedImages is asked before NoImageCache, so a picture that arrived
        // after its id was recorded as missing still shows. An id in neither goes to the gateway;
        // without a gateway the widget keeps the picture it had.
        if (id.empty()) {
            image->SetSprite(BotPicture);
        } else if (CachedImages.ContainsKey(id)) {
            image->SetTexture(CachedImages[id]);
        } else if (NoImageCache.count(id)) {
            image->SetSprite(DefaultPicture);
        } else if (gateway) {
            gateway->DownloadProfilePicture(id, image);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        engine::Debug::LogError("Unable to set the profile picture for ID:" + id);
    }
}

void ImageManager::UpdateTexture(ui::TexturePtr picture, const std::string& id, ui::Image* image) {
    if (!picture) {
        SetDefaultPicture(id, image);
        return;
    }
    // Cached even when the widget that asked is gone, so the next display needs no download.
    if (CachedImages.Count() > MAX_CACHE_SIZE) CachedImages.Remove(CachedImages.GetKeyAtIndex(0));
    // At most one entry is dropped per call, and the size test runs before the insert: with 500
    // held nothing goes and a new id makes 501; from then on each new id pushes out the entry at
    // index 0.
    CachedImages.Set(id, picture);
    if (!image) return;
    image->color = kOpaqueWhite;
    image->SetTexture(std::move(picture));
}

void ImageManager::UpdateTextureFromBase64(const std::string& base64Jpeg, const std::string& id, ui::Image* image) {
    auto picture = DecodePicture(base64Jpeg);
    if (!picture) {
        engine::Debug::LogWarning("Profile picture of " + id + " is not a picture");
        SetDefaultPicture(id, image);
        return;
    }
    UpdateTexture(std::move(picture), id, image);
}

void ImageManager::SetDefaultPicture(const std::string& id, ui::Image* image) {
    // The set keeps no age order, so it is emptied whole instead of losing its oldest id; a
    // forgotten id is simply asked of the gateway again.
    if (NoImageCache.size() > static_cast<std::size_t>(MAX_CACHE_SIZE)) NoImageCache.clear();
    NoImageCache.insert(id);
    ShowSprite(image, DefaultPicture);
}

void ImageManager::SetDefaultPicture(ui::Image* image) { ShowSprite(image, DefaultPicture); }
void ImageManager::SetBotPicture(ui::Image* image) { ShowSprite(image, BotPicture); }
void ImageManager::ResetPicture(ui::Image* image) { ShowSprite(image, LoadingPicture); }
void ImageManager::EmptySpot(ui::Image* image) { ShowSprite(image, EmptySpotTexture); }

// ---- badges ----

void ImageManager::DrawRank(ui::Image* image, int level, bool vip) {
    if (!image) return;
    if (Ranks.empty()) {
        engine::Debug::LogError("No rank badges to draw");
        return;
    }
    // Integer division gives ten levels per badge: level 37 draws badge 3, and with ten badges
    // level 250 gives 25 and is cut to 9. Negative levels take badge 0. The cut index also picks
    // the outline, so badge and colour stay together.
    int index = level < 0 ? 0 : level / 10;
    if (index >= static_cast<int>(Ranks.size())) index = static_cast<int>(Ranks.size()) - 1;
    image->SetSprite(Ranks[static_cast<std::size_t>(index)]);
    image->gameObject()->SetActive(true);
    if (vip)
        DisplayVIPEffect(image, index);
    else
        CancelVIPEffect(image);
}

void ImageManager::DrawTier(ui::Image* image, Tier tier) {
    if (!image) return;
    int i = static_cast<int>(tier);
    if (i < 0 || i >= static_cast<int>(Tiers.size())) {
        engine::Debug::LogError("No badge for tier " + std::to_string(i));
        return;
    }
    image->SetSprite(Tiers[static_cast<std::size_t>(i)]);
}

void ImageManager::DisplayVIPEffect(ui::Image* image, int index) {
    if (!image) return;
    if (index < 0 || index >= static_cast<int>(VipEffects.size()) || !VipEffects[static_cast<std::size_t>(index)]) {
        engine::Debug::LogError("No VIP outline for badge " + std::to_string(index));
        return;
    }
    auto& effect = VipEffects[static_cast<std::size_t>(index)];
    // Images with the same badge share this material, so a property set here changes the look of
    // them all.
    effect->SetFloat("_OutlineAlpha", 1);
    image->material = effect;
}

void ImageManager::CancelVIPEffect(ui::Image* image) {
    // Swaps in the shared material with outline alpha 0 rather than changing the current one,
    // which other VIP images may be using.
    if (image) image->material = CancelVipEffects;
}

// Each outline is a separate copy of the base, since the colour lives in the material: with one
// shared object the last colour would win for every badge. Entry i takes RankVIPColors[i], the
// index DrawRank passes on.
void ImageManager::InitializeVipEffects() {
    ui::Material base = BaseVIPEffect ? *BaseVIPEffect : ui::Material("UI/Outline");
    CancelVipEffects = std::make_shared<ui::Material>(base);
    CancelVipEffects->SetFloat("_OutlineAlpha", 0);
    VipEffects.clear();
    for (const auto& colour : RankVIPColors) {
        auto m = std::make_shared<ui::Material>(base);
        m->SetFloat("_OutlineAlpha", 1);
        m->SetColor("_OutlineColor", colour);
        VipEffects.push_back(std::move(m));
    }
}
