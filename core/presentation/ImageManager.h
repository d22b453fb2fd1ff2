#pragma once
// The shared image asset: profile pictures through a cache, the loading / default / bot /
// empty-seat pictures, rank badges with a VIP outline, league-tier badges, card faces and backs,
// table backgrounds and the two team colours. One per app (ImageManager::Default()).
//
// Sprites are names that the renderer draws from its sprite set:
//   "CardFront/<set>/<card byte>"  face of a card in a face set (bytes 0..53: 52 black joker,
//                                  53 red joker)
//   "CardBack/<i>"                 card back i
//   "Background/<i>"               table background i
//   "Rank/<i>"                     rank badge i (levels 10*i .. 10*i+9)
//   "Tier/<i>"                     league-tier badge of Tier i
//   "Picture/Loading", "Picture/Default", "Picture/Bot", "Picture/EmptySpot"
// Downloaded profile pictures are in-memory textures (ui::Image::texture), not sprites.
//
// The VIP outline is a material: "_OutlineAlpha" (0 or 1) and "_OutlineColor".
#include <set>
#include <string>
#include <vector>

#include "core/presentation/Tier.h"
#include "core/util/IndexedDictionary.h"
#include "platform/engine/Math.h"
#include "platform/ui/graphics/Material.h"
#include "platform/ui/graphics/Texture.h"

namespace ui {
class Image;
}

// One card-face set, indexed by card byte.
struct SpritePack {
    std::vector<std::string> Cards;
};

class ImageManager {
public:
    static constexpr int MAX_CACHE_SIZE = 500;

    ui::MaterialPtr BaseVIPEffect;
    engine::Color Red{0.86f, 0.2f, 0.2f, 1};
    engine::Color Blue{0.2f, 0.45f, 0.9f, 1};
    std::string LoadingPicture = "Picture/Loading";
    std::string DefaultPicture = "Picture/Default";
    std::string BotPicture = "Picture/Bot";
    std::string EmptySpotTexture = "Picture/EmptySpot";
    // Downloaded pictures by backend player id, oldest first.
    IndexedDictionary<std::string, ui::TexturePtr> CachedImages;
    // Ids known to have no picture.
    std::set<std::string> NoImageCache;
    std::vector<std::string> Backgrounds;
    std::vector<SpritePack> CardFront;
    std::vector<std::string> CardBack;
    std::vector<std::string> Ranks;
    std::vector<engine::Color> RankVIPColors;
    std::vector<std::string> Tiers;
    std::vector<ui::MaterialPtr> VipEffects;
    ui::MaterialPtr CancelVipEffects;

    // Empty asset; WithDefaultContent() fills the sets named above.
    ImageManager() = default;
    static ImageManager WithDefaultContent();
    // The app's asset (default content).
    static ImageManager& Default();

    // ---- profile pictures ----
    // Own id: the gateway's own picture (never cached); "" a bot; cached; known to have none;
    // otherwise the gateway downloads it and answers through UpdateTexture / SetDefaultPicture.
    void UpdateProfilePic(ui::Image* image, const std::string& id);
    // Caches a downloaded picture (dropping the oldest once more than MAX_CACHE_SIZE are held)
    // and shows it. A null picture counts as no picture.
    void UpdateTexture(ui::TexturePtr picture, const std::string& id, ui::Image* image);
    // The picture kept in a player's backend user data (a map of key to a record with a text
    // Value): "ProfilePictureAccepted" "Y" and "ProfilePicture" (Base64 JPEG); otherwise, and for
    // text that does not decode to a picture, the player has none.
    template <class UserData>
        requires requires(const UserData& d) {
            d.find(std::string()) != d.end();
            std::string(d.find(std::string())->second.Value);
        }
    void UpdateTexture(const UserData& data, const std::string& id, ui::Image* image) {
        auto accepted = data.find(std::string("ProfilePictureAccepted"));
        auto picture = data.find(std::string("ProfilePicture"));
        if (accepted != data.end() && std::string(accepted->second.Value) == "Y" && picture != data.end())
            UpdateTextureFromBase64(std::string(picture->second.Value), id, image);
        else
            SetDefaultPicture(id, image);
    }
    void UpdateTextureFromBase64(const std::string& base64Jpeg, const std::string& id, ui::Image* image);
    // Records the id as having no picture (the set is emptied once it holds more than
    // MAX_CACHE_SIZE ids) and shows DefaultPicture.
    void SetDefaultPicture(const std::string& id, ui::Image* image);
    void SetDefaultPicture(ui::Image* image);
    void SetBotPicture(ui::Image* image);
    void ResetPicture(ui::Image* image);
    void EmptySpot(ui::Image* image);

    // ---- badges ----
    // Badge level / 10 (the last badge above its range), shown and made visible, outlined when vip.
    void DrawRank(ui::Image* image, int level, bool vip);
    void DrawTier(ui::Image* image, Tier tier);
    void DisplayVIPEffect(ui::Image* image, int index);
    void CancelVIPEffect(ui::Image* image);
    // Builds VipEffects (one per RankVIPColors entry) and CancelVipEffects from BaseVIPEffect.
    void InitializeVipEffects();

    // Sprite names of the scheme above.
    static std::string CardFaceSprite(int set, int cardByte);

private:
    void ShowSprite(ui::Image* image, const std::string& sprite);
};
