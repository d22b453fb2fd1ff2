#pragma once
// The hand-log viewer: a person pastes a Shelem or Hokm record dump into one of two fields; the
// viewer lays out the widow and every trick with card faces, marks trump and mode, and works out
// each trick's winner. info, Mode and Trump carry over from one pasted log to the next.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "core/cards/CardEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class ImageManager;
namespace ui {
class InputField;
class NotificationDialog;
}  // namespace ui

class GameSummery : public engine::Component {
public:
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    int CardFrontIndex = 0;
    int CardBackIndex = 0;
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<ui::InputField> SummeryShelem;
    engine::Ref<ui::InputField> SummeryHokm;
    std::vector<engine::Ref<Card>> WidowCards;  // six
    std::vector<engine::Ref<Card>> Cards;       // cell trick * 4 + seat

    std::map<Ranks, int> NormalMode;
    std::map<Ranks, int> NarasMode;
    std::map<Ranks, int> AceNarasMode;
    GameMode Mode = GameMode::Normal;
    Suits Trump = Suits::NoSuits;
    std::map<std::string, std::string> info;
    std::vector<std::string> lines;

    engine::Ref<engine::GameObject> Diamond, Hearts, Spades, Clubs, Naras, AceNaras, Saras;

    float panSpeed = 10;
    engine::Vec2 dragOrigin{};  // pointer at the press, in viewport units
    engine::Vec3 offset{};      // the viewer's position at the press
    bool isDragging = false;

    void Start() override;
    void Update() override;

    void UpdateCardsShelem();
    void UpdateCardsHokm();
    GameMode GetGameMode() const { return Mode; }

    // Strength of a card in the log's mode and trump against a led suit; -1 for no card.
    int GetCardValue(std::uint8_t card, Suits led) const;
    void SetFaceUp(Card* card, int value);
    void SetFaceDown(Card* card);

private:
    ImageManager& Images() const;
    Suits SuitOf(std::uint8_t card) const;
    void ReadLog(const std::string& text);
    void ShowTrump();
    std::optional<std::vector<std::uint8_t>> ReadPool();
    void LayTricks(const std::vector<std::uint8_t>& pool, std::size_t first, int leader);
    void InvalidCount(std::size_t n);
};
