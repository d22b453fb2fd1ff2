#pragma once
// The table's card presenter: owns every card object, turns card bytes into faces and backs of
// the player's chosen designs, lays out the four hands, and plays every card motion through one
// first-in-first-out queue of card moves, starting at most one move per frame. When the queue
// drains after a batch that asked for it (a played card), OnAllAnimationsFinished is raised once.
//
// Card objects are children of the animator's object and are classified by tag (CardTag.h).
//
// With Enabled off every move is instant; unlike a plain instant move, the animator still runs
// the move's callbacks then, so a played card still turns face up and collected cards still turn
// face down.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/animation/CardMove.h"
#include "core/animation/CardTag.h"
#include "core/constants/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/ui/tween/Easing.h"

class AbstractCardAnimation;
class Card;
class CardPlayer;
class ImageManager;

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace ui {
class Image;
class SpriteRenderer;
}  // namespace ui

class CardAnimator : public engine::Component {
public:
    using Players = std::vector<CardPlayer*>;  // the four seats in screen order

    CardAnimator();
    ~CardAnimator() override;

    // ---- scene values (references to scene objects read as null once destroyed; the anchors are
    // transforms of objects the scene keeps for the table's lifetime) ----
    bool Enabled = true;
    engine::Event<Card*> OnCardClicked;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<ui::SpriteRenderer> BackGround;
    int CardFrontIndex = 0;
    int CardBackIndex = 0;
    // Template with a Card and a SpriteRenderer; when unset, card objects are made from scratch.
    engine::Ref<engine::GameObject> CardPrefab;
    engine::Ref<engine::GameObject> DimBackground;
    // Card objects that belong to no hand: the deck while dealing, then the widow, then discards.
    std::vector<engine::Ref<Card>> Cards;
    float BoardLimit = 26;
    engine::Transform* StartPosition = nullptr;
    std::array<engine::Transform*, 4> CardCenterPositions{};
    std::array<engine::Transform*, 4> WinPositions{};
    std::array<engine::Transform*, 4> PlayPositions{};
    std::array<engine::Transform*, 4> RevealPositions{};
    std::array<engine::Ref<engine::GameObject>, 4> PlayerIcons{};
    std::array<engine::Ref<ui::Image>, 4> ProfileShadow{};
    int LastTrickWinner = 255;
    std::deque<std::shared_ptr<AbstractCardAnimation>> CardAnimations;
    std::shared_ptr<AbstractCardAnimation> CurrentCardAnimation;
    VoidFunc OnAllAnimationsFinished;
    bool InvokeState = false;
    std::vector<engine::Ref<Card>> CardsToRemoveFromDeck;
    engine::Vec3 ScaleDownVector{1, 1, 1};
    engine::Vec3 ScaleUpVector{1.5f, 1.4f, 1};
    engine::Vec3 PunchVector{0.8f, 0.8f, 0};
    int LastTrickScore = 0;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    // While moves wait in the queue (or the all-finished event is due) the animator needs every
    // frame, so a fast-forwarding clock does not jump past them.
    void OnEnable() override;
    void OnDisable() override;

    // ---- queueing moves ----
    // A move to `position` at constant speed, easing in (with a back swing) or easing out.
    void AddCardAnimation(Card* card, engine::Vec2 position, const CardMove& move = {});
    void AddEaseInCardAnimation(Card* card, engine::Vec2 position, const CardMove& move = {});
    void AddEaseOutCardAnimation(Card* card, engine::Vec2 position, const CardMove& move = {});
    // Moves waiting or running.
    bool Busy() const;

    // ---- card objects and faces ----
    Card* NewCard(engine::Vec2 position, engine::Quat rotation, int order);
    void SetFaceUp(Card* card, std::uint8_t value, bool animate);
    void SetFaceUp(Card* card);
    void SetFaceDown(Card* card, bool animate);
    void SetFaceDown(Card* card);
    void AnimateCardFlip(Card* card);
    void ClearAllCards();
    // As ClearAllCards, but the card objects made from the card template are kept, hidden, for
    // the next NewCard calls to make over instead of copying the template again (a deal clears
    // the table and makes a whole deck). References to the old cards read as null at once.
    void ClearAllCardsForReuse();
    void CleanNotPlayedCards();
    void RemoveUsedCardsfromDeck();

    // Callbacks bound to this animator, for moves.
    AnimationFunc FaceUpFunc();
    AnimationFunc FaceDownFunc();
    AnimationFunc Func(void (CardAnimator::*member)(Card*));

    // ---- move callbacks ----
    void SetOrderLastHand(Card* card);
    void DiscardPostOpr(Card* card);
    void StoreCardsPostOpr(Card* card);
    void SetOrderPile(Card* card);

    // ---- layout ----
    float GetCardSpace(const CardPlayer* player, int n) const;
    engine::Vec2 CardPosition(const CardPlayer* player, int card_index, float card_space) const;
    engine::Vec2 MyPlayingPosition(int index) const;
    void RepositionCards(CardPlayer* player, bool animate, float speed, float card_space);
    void RepositionCardsForLeader(CardPlayer* leader, const std::vector<std::uint8_t>& widow, bool invoke_state,
                                  float speed);
    void OnSelected(Card* card, bool selected);
    void ClearOutLeftCards();
    void DimPicture(float delay);
    void UnDimPicture(float delay);

    // ---- sequences ----
    virtual void NoAnimationDealCard(Players players);
    virtual engine::Routine DealCardsCoroutine(Players players, CardPlayer* dealer);
    virtual void HideLastTrickWithID(int winner);
    virtual void HideLastTrick();
    virtual void SyncWonTricks(int us, int them, bool winner);
    virtual engine::Routine DealRestOfCardsCoroutine(Players players, std::vector<std::uint8_t> values,
                                                     bool spectator);
    virtual engine::Routine DetermineHakemCoroutine(Players players, std::vector<std::uint8_t> values);
    virtual void EarnCardsForPoint(float new_score, int winner_team, bool left);
    virtual engine::Routine CleanPlayedCards(int score);

    void SendCardToPlayer(CardPlayer* player, Card* card, int index, float speed, bool invoke_state);
    void DrawWidowCards(CardPlayer* player);
    void DrawWidowCardsForLeader(CardPlayer* player, const std::vector<std::uint8_t>& values);
    void DiscardCards(CardPlayer* player, const std::vector<Card*>& cards);
    void DiscardCards(CardPlayer* player, const std::vector<std::uint8_t>& values);
    void SetTagForLastHandCards(CardPlayer* winner);
    engine::Routine CleanPlayedCards();
    void StoreCardForPlayer(Card* card, int player, bool first);
    void StoreOtherCards(const std::vector<Card*>& cards, int player, float delay);
    void RevealLastTrick(const std::vector<std::uint8_t>& last_trick, int winner);
    engine::Routine ShakeAnimation(int player);

    // ---- helpers for the tables and the subclass ----
    // Card objects under the animator in child order (hidden ones too), optionally by tag.
    std::vector<Card*> CardObjects() const;
    std::vector<Card*> CardObjectsWithTag(const std::string& tag) const;
    // World (x, y) of a scene anchor; (0, 0) when the anchor is missing.
    static engine::Vec2 AnchorPosition(const engine::Transform* t);
    // The same for entry i of a per-seat anchor array; (0, 0) for an index outside 0..3.
    static engine::Vec2 AnchorAt(const std::array<engine::Transform*, 4>& anchors, int i);
    // Cards without the entries whose objects are gone.
    std::vector<Card*> LiveCards();
    // Sprites of the chosen face set (null when the set is missing) and the chosen back.
    const std::vector<std::string>* FrontSprites() const;
    std::string BackSprite() const;
    // The same back, read in place (empty when the set is missing).
    const std::string& BackSpriteRef() const;
    // Deck size of the rule set in play (52 when no rule set is set).
    static int DeckSize();
    // Tweens the local turn about the screen normal to z degrees (the x and y turns to 0), taking
    // the equivalent angle nearest the current one so a card never spins a full turn.
    static void RotateZTo(engine::GameObject* go, float z, float time, ui::Easing ease = ui::EaseType::StrongOut);
    // A Move to `to` (with moveEase) and a RotateZTo(z) (with turnEase) of the same time: frame by
    // frame it sets what the two would set. A deal starts them for every card, so they are stepped
    // together (CardMotions.h) unless the card already has tweens running.
    static void MoveAndRotateZTo(engine::GameObject* go, engine::Vec3 to, float z, float time,
                                 ui::Easing moveEase = ui::EaseType::StrongOut,
                                 ui::Easing turnEase = ui::EaseType::StrongOut);
    static void PlaySound(const std::string& name);
    static void StopSound(const std::string& name);

protected:
    // Reads a stored cosmetic index; anything outside 0..count-1 gives 0.
    static int StoredIndex(const char* key, int count);
    virtual const char* BackgroundKey() const;
    void Enqueue(std::shared_ptr<AbstractCardAnimation> move, bool invoke_state);
    // The callback run when a card lands: the face turn, the tag, then the move's own.
    AnimationFunc Landing(const CardMove& move);
    void StartMove(const std::shared_ptr<AbstractCardAnimation>& move);
    void QueueStep();

private:
    // Readies the card template for copying (see NewCard); once per template.
    void WireTemplate(engine::GameObject* templ);
    // Whether NewCard made this card.
    bool Made(const Card* card) const;
    // Adds to `out` the live cards NewCard made that are still the animator's children and wanted.
    template <class Wanted>
    void CollectCards(std::vector<Card*>& out, Wanted wanted) const;

protected:
    // Calls visit(card) for the same cards CardObjects() lists, in its order, without making the
    // list. visit may retag, hide or queue moves for the card it is given; it makes and destroys
    // no card. Defined in CardObjectsVisit.h.
    template <class Visit>
    void VisitCards(Visit visit) const;

private:

    // The card objects NewCard made, in the order made (their child order): the scans by tag run
    // over this list instead of every child's components. Entries whose objects are gone are
    // dropped as the list is read.
    mutable std::vector<engine::Ref<Card>> cardList_;
    // Hidden card objects kept by ClearAllCardsForReuse, copies of wiredTemplate_.
    std::vector<engine::Ref<engine::GameObject>> spareCards_;
    // The spares are the animator's last children, in the order they are made over: making one
    // over needs no move among its siblings.
    bool sparesInPlace_ = false;
    // A kept object made over as a fresh copy of the template, but for what NewCard writes next;
    // null when none fits.
    Card* ReuseSpareCard(engine::GameObject* templ);
    engine::Ref<engine::GameObject> wiredTemplate_;
    std::vector<std::pair<void (CardAnimator::*)(Card*), AnimationFunc>> funcs_;
    engine::RoutineHandle currentRoutine_;
    std::uint64_t wakeId_ = 0;
};
