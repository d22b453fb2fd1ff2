#include "core/animation/CardAnimator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "core/animation/AbstractCardAnimation.h"
#include "core/animation/CardMotions.h"
#include "core/animation/CardObjectsVisit.h"
#include "core/animation/EaseInBackCardAnimation.h"
#include "core/animation/EaseOutCardAnimation.h"
#include "core/animation/NormalCardAnimation.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/rules/Var.h"
#include "core/seats/CardPlayer.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SmallBlocks.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/widgets/Image.h"

namespace {

// An instant move skips its callbacks; the table still needs their effects (a played card must
// turn face up, collected cards face down), so run them once the card has jumped into place.
engine::Routine RunInstantMove(std::shared_ptr<AbstractCardAnimation> move) {
    co_await move->MoveCard();
    Card* c = move->card.get();
    if (!c || c->IsDestroying()) co_return;
    AbstractCardAnimation::CallAnimationFunction(move->PreAnimation, c);
    AbstractCardAnimation::CallAnimationFunction(move->PostAnimation, move->card.get());
}


// A move and its count in one block from the engine's free lists: a round queues hundreds.
template <class Move, class... A>
std::shared_ptr<AbstractCardAnimation> MakeMove(A&&... args) {
    return std::allocate_shared<Move>(engine::detail::SmallBlockAllocator<Move>{}, std::forward<A>(args)...);
}

}  // namespace

CardAnimator::CardAnimator() = default;
CardAnimator::~CardAnimator() = default;

// ---------------------------------------------------------------- lifecycle

const char* CardAnimator::BackgroundKey() const { return Keys::BackGroundChoiceShelem; }

int CardAnimator::StoredIndex(const char* key, int count) {
    const int i = engine::App::Current().prefs().GetInt(key, 0);
    if (i < 0 || i >= count) {
        if (i != 0) engine::Debug::LogWarning(std::string("Stored choice ") + key + " = " + std::to_string(i) +
                                              " is out of range, using 0");
        return 0;
    }
    return i;
}

void CardAnimator::Awake() {
    if (!MyImageManager) MyImageManager = &ImageManager::Default();
    const int count = static_cast<int>(MyImageManager->Backgrounds.size());
    const int i = StoredIndex(BackgroundKey(), count);
    if (BackGround && i < count) BackGround->sprite = MyImageManager->Backgrounds[i];
}

void CardAnimator::Start() {
    const bool shelem = Utils::IsItShelem();
    CardBackIndex = StoredIndex(shelem ? Keys::CardBackChoiceShelem : Keys::CardBackChoiceHokm,
                                static_cast<int>(MyImageManager->CardBack.size()));
    CardFrontIndex = StoredIndex(shelem ? Keys::CardFrontChoiceShelem : Keys::CardFrontChoiceHokm,
                                 static_cast<int>(MyImageManager->CardFront.size()));
    const float d = Constants::CARD_SCALE_DOWN();
    ScaleDownVector = {d, d, 1};
}

void CardAnimator::Update() { QueueStep(); }

void CardAnimator::OnEnable() {
    engine::App& app = gameObject()->app();
    if (wakeId_) app.RemoveWakeSource(wakeId_);
    wakeId_ = app.AddWakeSource([this, &app]() -> std::optional<double> {
        // A running move wakes the app through its own routine.
        const bool running = CurrentCardAnimation && !CurrentCardAnimation->finished && currentRoutine_.Running();
        if (running || (CardAnimations.empty() && !InvokeState)) return std::nullopt;
        return app.time().unscaledTime;
    });
}

void CardAnimator::OnDisable() {
    if (wakeId_) gameObject()->app().RemoveWakeSource(wakeId_);
    wakeId_ = 0;
}

// ---------------------------------------------------------------- queue

void CardAnimator::Enqueue(std::shared_ptr<AbstractCardAnimation> move, bool invoke_state) {
    CardAnimations.push_back(std::move(move));
    InvokeState = InvokeState || invoke_state;
}

void CardAnimator::StartMove(const std::shared_ptr<AbstractCardAnimation>& move) {
    if (move->Animate) {
        currentRoutine_ = StartCoroutine(move->MoveCard());
    } else if (move->Delay > 0) {
        currentRoutine_ = StartCoroutine(RunInstantMove(move));
    } else {
        // Nothing to wait for: done here, as its routine would have done it before returning.
        currentRoutine_ = {};
        if (!move->JumpNow()) return;
        Card* c = move->card.get();
        if (!c || c->IsDestroying()) return;
        AbstractCardAnimation::CallAnimationFunction(move->PreAnimation, c);
        AbstractCardAnimation::CallAnimationFunction(move->PostAnimation, move->card.get());
    }
}

void CardAnimator::QueueStep() {
    // A move whose routine was stopped (the animator was disabled meanwhile) will never report
    // itself finished; treat it as over so the queue does not stall.
    if (CurrentCardAnimation && !CurrentCardAnimation->finished && !currentRoutine_.Running())
        CurrentCardAnimation->finished = true;
    if (CurrentCardAnimation && !CurrentCardAnimation->finished) return;
    CurrentCardAnimation.reset();
    if (!CardAnimations.empty()) {
        CurrentCardAnimation = std::move(CardAnimations.front());
        CardAnimations.pop_front();
        StartMove(CurrentCardAnimation);
    } else if (InvokeState) {
        InvokeState = false;
        OnAllAnimationsFinished.Raise();
    }
}

bool CardAnimator::Busy() const {
    return !CardAnimations.empty() || (CurrentCardAnimation && !CurrentCardAnimation->finished);
}

AnimationFunc CardAnimator::Landing(const CardMove& move) {
    if (move.face == CardFace::Keep && move.tag.empty()) return move.after;
    // Only a face turn: the animator's own bound callback does just that.
    if (move.tag.empty() && move.after.Empty()) return move.face == CardFace::Up ? FaceUpFunc() : FaceDownFunc();
    // One handler for the face, the tag and the move's own callback, in that order.
    AnimationFunc f;
    f.Add([self = engine::Ref<CardAnimator>(this), face = move.face, tag = move.tag, after = move.after](Card* c) {
        if (face != CardFace::Keep)
            if (CardAnimator* a = self.get()) {
                if (face == CardFace::Up) a->SetFaceUp(c);
                else a->SetFaceDown(c);
            }
        if (!tag.empty() && c && c->gameObject()) c->gameObject()->tag = tag;
        if (!after.Empty()) after.Raise(c);
    });
    return f;
}

void CardAnimator::AddCardAnimation(Card* card, engine::Vec2 position, const CardMove& move) {
    Enqueue(MakeMove<NormalCardAnimation>(card, position, move.rotation.value_or(engine::Quat::Identity()),
                                                  move.speed, move.delay, move.smooth && Enabled, move.waits,
                                                  move.scaleDown, move.sound, move.before, Landing(move)),
            move.endsStep);
}

void CardAnimator::AddEaseInCardAnimation(Card* card, engine::Vec2 position, const CardMove& move) {
    Enqueue(MakeMove<EaseInBackCardAnimation>(card, position, move.rotation.value_or(engine::Quat::Identity()),
                                                      move.speed, move.delay, move.smooth && Enabled, move.waits,
                                                      move.scaleDown, move.sound, move.before, Landing(move)),
            move.endsStep);
}

void CardAnimator::AddEaseOutCardAnimation(Card* card, engine::Vec2 position, const CardMove& move) {
    Enqueue(MakeMove<EaseOutCardAnimation>(card, position, move.rotation.value_or(engine::Quat::Identity()),
                                                   move.speed, move.delay, move.smooth && Enabled, move.waits,
                                                   move.scaleDown, move.sound, move.before, Landing(move)),
            move.endsStep);
}

// ---------------------------------------------------------------- card objects and faces

void CardAnimator::WireTemplate(engine::GameObject* templ) {
    if (wiredTemplate_.get() == templ) return;
    if (engine::GameObject* old = wiredTemplate_.get())
        if (Card* c = old->GetComponent<Card>()) c->ClickEvent.RemoveOwner(this);
    wiredTemplate_ = templ;
    Card* card = templ ? templ->GetComponent<Card>() : nullptr;
    if (!card) return;
    // Copies take the template's hook and click handler along, so making a card adds neither.
    // Another animator may use the same template: each answers only for the cards it made.
    card->AddClickHook();
    engine::Ref<CardAnimator> self(this);
    card->ClickEvent.Add(
        [self](Card* c) {
            if (CardAnimator* a = self.get(); a && a->Made(c)) a->OnCardClicked.Raise(c);
        },
        this);
}

bool CardAnimator::Made(const Card* card) const {
    return card && std::any_of(cardList_.begin(), cardList_.end(),
                               [card](const engine::Ref<Card>& r) { return r.get() == card; });
}

Card* CardAnimator::NewCard(engine::Vec2 position, engine::Quat rotation, int order) {
    engine::GameObject* go = nullptr;
    bool wired = false;
    Card* card = nullptr;
    if (engine::GameObject* templ = CardPrefab.get()) {
        WireTemplate(templ);
        if ((card = ReuseSpareCard(templ))) {
            go = card->gameObject();
        } else {
            go = engine::GameObject::Instantiate(templ, gameObject());
            if (go && !go->activeSelf()) go->SetActive(true);
        }
        wired = true;
    }
    if (!card) card = go ? go->GetComponent<Card>() : nullptr;
    if (!card) {
        if (go) engine::GameObject::DestroyImmediate(go);
        go = engine::GameObject::Create("Card", gameObject());
        go->AddComponent<ui::SpriteRenderer>();
        card = go->AddComponent<Card>();
        wired = false;
    }
    cardList_.emplace_back(card);
    go->tag = CardTag::Untagged;
    // "Card" and the order, written into the name's own buffer.
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, order);
    go->name.assign("Card", 4).append(digits, ec == std::errc() ? end : digits);
    auto& t = go->transform();
    t.SetPosition({position.x, position.y, 0});
    t.SetRotation(rotation);
    t.SetLocalScale(ScaleUpVector);
    if (!wired) {
        engine::Ref<CardAnimator> self(this);
        card->ClickEvent.Add([self](Card* c) {
            if (CardAnimator* a = self.get()) a->OnCardClicked.Raise(c);
        });
    }
    card->SetDisplayingOrder(order);
    SetFaceDown(card, false);
    return card;
}

const std::vector<std::string>* CardAnimator::FrontSprites() const {
    if (!MyImageManager || CardFrontIndex < 0 || CardFrontIndex >= static_cast<int>(MyImageManager->CardFront.size()))
        return nullptr;
    return &MyImageManager->CardFront[CardFrontIndex].Cards;
}

namespace {
const std::string* BackSpriteOf(const CardAnimator& a) {
    if (!a.MyImageManager || a.CardBackIndex < 0 || a.CardBackIndex >= static_cast<int>(a.MyImageManager->CardBack.size()))
        return nullptr;
    return &a.MyImageManager->CardBack[a.CardBackIndex];
}
}  // namespace

std::string CardAnimator::BackSprite() const { return BackSpriteRef(); }

const std::string& CardAnimator::BackSpriteRef() const {
    static const std::string kNone;
    const std::string* s = BackSpriteOf(*this);
    return s ? *s : kNone;
}

void CardAnimator::SetFaceUp(Card* card, std::uint8_t value, bool animate) {
    if (!card) return;
    if (animate && card->card_value == Constants::NO_CARD) AnimateCardFlip(card);
    card->SetCardValue(value);
    const auto* faces = FrontSprites();
    if (faces && value < faces->size()) {
        card->SetFaceUp(true);
        card->UpdateSprite((*faces)[value]);
    } else {
        engine::Debug::LogError("Invalid SetFaceUp " + std::to_string(value) + " is out of index");
    }
}

void CardAnimator::SetFaceUp(Card* card) {
    if (card) SetFaceUp(card, card->card_value, false);
}

void CardAnimator::SetFaceDown(Card* card, bool animate) {
    if (!card) return;
    if (animate && card->card_value != Constants::NO_CARD) AnimateCardFlip(card);
    static const std::string kNone;
    const std::string* back = BackSpriteOf(*this);
    // The hidden hands are turned down on every display; a card that already shows its back
    // is left as it is.
    if (card->ShowsBack(back ? *back : kNone)) return;
    card->SetFaceUp(false);
    card->UpdateSprite(back ? *back : kNone);
}

void CardAnimator::SetFaceDown(Card* card) { SetFaceDown(card, false); }

void CardAnimator::AnimateCardFlip(Card* card) {
    // A flip is decoration; with animation off the card just changes.
    if (!card || !Enabled) return;
    engine::GameObject* go = card->gameObject();
    const engine::Vec3 s = go->transform().localScale();
    ui::Tweener::Scale(go, s, Constants::CARD_SPEED_MEDIUM).SetFrom(engine::Vec3{0.2f, s.y, s.z}).SetEase(
        ui::EaseType::StrongOut);
}

void CardAnimator::ClearAllCards() {
    if (DimBackground) DimBackground->SetActive(false);
    for (Card* c : CardObjects()) engine::GameObject::Destroy(c->gameObject());
    Cards.clear();
    CardsToRemoveFromDeck.clear();
}

void CardAnimator::ClearAllCardsForReuse() {
    engine::GameObject* templ = wiredTemplate_.get();
    if (!templ || templ != CardPrefab.get()) {
        ClearAllCards();
        return;
    }
    if (DimBackground) DimBackground->SetActive(false);
    const std::vector<Card*> cards = CardObjects();
    for (Card* c : cards) {
        engine::GameObject* go = c->gameObject();
        // Out of sight until it is made over, then ended for whatever kept hold of it, in the
        // order destruction goes.
        go->SetActive(false);
        c->Renew();
    }
    // Taken from the back: the first card made over is the first of this deal's, so cards that
    // were last among the children in the order made stay so, made over in that order.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) spareCards_.emplace_back((*it)->gameObject());
    const auto& children = gameObject()->children();
    const std::size_t n = spareCards_.size();
    sparesInPlace_ = children.size() >= n;
    for (std::size_t i = 0; sparesInPlace_ && i < n; ++i)
        sparesInPlace_ = children[children.size() - 1 - i].get() == spareCards_[i].get();
    Cards.clear();
    CardsToRemoveFromDeck.clear();
}

namespace {
// The components a make-over sets back to the template's, in full.
struct MadeOverParts {
    Card* card = nullptr;
    ui::SpriteRenderer* renderer = nullptr;
    ui::Clickable* click = nullptr;
};

// The parts of a copy of `templ`: the same components, of the same types in the same order, as
// the template has, each one of the parts; false when `go` is not such a copy.
bool PartsLike(const engine::GameObject& go, const engine::GameObject& templ, MadeOverParts& own,
               MadeOverParts& templParts) {
    if (!go.children().empty() || !templ.children().empty()) return false;
    const auto& a = go.components();
    const auto& b = templ.components();
    std::size_t j = 0;
    for (const auto& c : b) {
        if (c->IsDestroying()) continue;
        if (j >= a.size() || a[j]->IsDestroying() || a[j]->typeId() != c->typeId()) return false;
        const engine::TypeId t = c->typeId();
        // The first of each kind, as a lookup by type would find it.
        if (t == engine::TypeIdOf<Card>()) {
            if (!own.card) own.card = static_cast<Card*>(a[j].get()), templParts.card = static_cast<Card*>(c.get());
        } else if (t == engine::TypeIdOf<ui::SpriteRenderer>()) {
            if (!own.renderer)
                own.renderer = static_cast<ui::SpriteRenderer*>(a[j].get()),
                templParts.renderer = static_cast<ui::SpriteRenderer*>(c.get());
        } else if (t == engine::TypeIdOf<ui::Clickable>()) {
            if (!own.click)
                own.click = static_cast<ui::Clickable*>(a[j].get()), templParts.click = static_cast<ui::Clickable*>(c.get());
        } else {
            return false;
        }
        ++j;
    }
    return j == a.size() && own.card;
}
}  // namespace

Card* CardAnimator::ReuseSpareCard(engine::GameObject* templ) {
    while (!spareCards_.empty()) {
        engine::GameObject* go = spareCards_.back().get();
        spareCards_.pop_back();
        const std::size_t later = spareCards_.size();
        MadeOverParts own, from;
        if (!go || go->IsDestroying() || go->parent() != gameObject()) {
            sparesInPlace_ = false;
            continue;
        }
        if (!PartsLike(*go, *templ, own, from)) {
            engine::GameObject::Destroy(go);
            sparesInPlace_ = false;
            continue;
        }
        // Made over as Instantiate would make it: the template's data on every component, the
        // object last among the animator's children, then woken as a copy is. The name, tag,
        // place, turn, scale, sprite and order are left out: NewCard writes each of them next, and
        // nothing woken here reads them.
        Card* card = own.card;
        card->ResetLike(*from.card);
        if (ui::SpriteRenderer* renderer = own.renderer) {
            const ui::SpriteRenderer* t = from.renderer;
            renderer->color = t->color;
            renderer->flipX = t->flipX;
            renderer->flipY = t->flipY;
            renderer->sortingLayerName = t->sortingLayerName;
            renderer->size = t->size;
            renderer->SetEnabled(t->enabled());
            card->spriteRenderer = renderer;
        }
        if (ui::Clickable* click = own.click) {
            click->interactable = from.click->interactable;
            click->onClick = from.click->onClick;
            click->SetEnabled(from.click->enabled());
        }
        // Spares still in the order they are made over, after every other child, stay where
        // they are: each goes after the one made before it, as moving it last would put it.
        const auto& children = gameObject()->children();
        if (!sparesInPlace_ || children.size() <= later || children[children.size() - later - 1].get() != go) {
            sparesInPlace_ = false;
            go->transform().SetAsLastSibling();
        }
        go->SetActive(true);
        return card;
    }
    return nullptr;
}

void CardAnimator::CleanNotPlayedCards() {
    for (Card* c : CardObjectsWithTag(CardTag::Untagged)) {
        std::erase_if(Cards, [c](const engine::Ref<Card>& r) { return r.get() == c; });
        engine::GameObject::Destroy(c->gameObject());
    }
}

void CardAnimator::RemoveUsedCardsfromDeck() {
    // Looked up in a sorted list: a deal removes most of the deck. A gone card (null) matches a
    // gone one, as comparing the references did.
    std::vector<const Card*> used;
    used.reserve(CardsToRemoveFromDeck.size());
    for (const auto& d : CardsToRemoveFromDeck) used.push_back(d.get());
    std::sort(used.begin(), used.end(), std::less<>());
    std::erase_if(Cards, [&used](const engine::Ref<Card>& r) {
        return std::binary_search(used.begin(), used.end(), r.get(), std::less<>());
    });
}

AnimationFunc CardAnimator::Func(void (CardAnimator::*member)(Card*)) {
    // Made once per member: copies share the handler, so a move takes one without allocating.
    for (const auto& [m, f] : funcs_)
        if (m == member) return f;
    AnimationFunc f;
    engine::Ref<CardAnimator> self(this);
    f.Add([self, member](Card* c) {
        if (CardAnimator* a = self.get()) (a->*member)(c);
    });
    funcs_.emplace_back(member, f);
    return f;
}

AnimationFunc CardAnimator::FaceUpFunc() {
    return Func(static_cast<void (CardAnimator::*)(Card*)>(&CardAnimator::SetFaceUp));
}

AnimationFunc CardAnimator::FaceDownFunc() {
    return Func(static_cast<void (CardAnimator::*)(Card*)>(&CardAnimator::SetFaceDown));
}

// ---------------------------------------------------------------- move callbacks

void CardAnimator::SetOrderLastHand(Card* card) {
    if (!card) return;
    card->SetDisplayingOrder(-1);
    PlaySound("Clean");
}

void CardAnimator::DiscardPostOpr(Card* card) {
    if (!card) return;
    card->SetDisplayingOrder(-2);
    SetFaceDown(card, true);
}

void CardAnimator::StoreCardsPostOpr(Card* card) {
    if (!card) return;
    SetFaceDown(card, false);
    if (!card->Owner) return;
    const int i = card->Owner->index;
    if (i >= 0 && i < 4 && PlayerIcons[i])
        ui::Tweener::Scale(PlayerIcons[i], PunchVector, 0.4f).SetEase(ui::EaseType::Wobble);
}

void CardAnimator::SetOrderPile(Card* card) {
    if (card) card->SetDisplayingOrder(-2);
}

// ---------------------------------------------------------------- layout

engine::Vec2 CardAnimator::AnchorPosition(const engine::Transform* t) {
    if (!t) return {};
    const engine::Vec3 p = t->position();
    return {p.x, p.y};
}

engine::Vec2 CardAnimator::AnchorAt(const std::array<engine::Transform*, 4>& anchors, int i) {
    if (i < 0 || i >= 4) return {};
    return AnchorPosition(anchors[i]);
}

float CardAnimator::GetCardSpace(const CardPlayer* player, int n) const {
    constexpr float kMaxSpace = 3.0f;
    if (!player || !(player->IsLocal && player->index == 0)) return std::min(Constants::CARD_POSITION_OFFSET_TIGHT(), kMaxSpace);
    if (n <= 0) return kMaxSpace;  // a single card needs no spacing; never divide by zero
    return std::min(BoardLimit / static_cast<float>(n), kMaxSpace);
}

engine::Vec2 CardAnimator::CardPosition(const CardPlayer* player, int card_index, float card_space) const {
    if (!player) return {};
    if (card_space == 0) card_space = player->GetCardOffset();
    const int n = static_cast<int>(player->DisplayingCards.size());
    const engine::Vec2 c = AnchorAt(CardCenterPositions, player->index);
    const float b = card_space * static_cast<float>(std::max(n - 1, 0));
    const float step = card_space * static_cast<float>(card_index);
    switch (player->index) {
        case 1: return {c.x, c.y - b / 2 + step};
        case 2: return {c.x + b / 2 - step, c.y};
        case 3: return {c.x, c.y + b / 2 - step};
        default: return {c.x - b / 2 + step, c.y};
    }
}

engine::Vec2 CardAnimator::MyPlayingPosition(int index) const { return AnchorAt(PlayPositions, index); }

void CardAnimator::RepositionCards(CardPlayer* player, bool animate, float speed, float card_space) {
    if (!player) return;
    player->SetNumDisplayingCards();
    const int n = player->NumberOfDisplayingCards;
    if (n == 0) return;
    const float space = card_space == 0 ? player->GetCardOffset() : GetCardSpace(player, n - 1);
    for (int i = 0; i < n; ++i) {
        Card* card = player->DisplayingCards[i].get();
        if (!card) continue;
        card->SetDisplayingOrder(i);
        const engine::Vec2 p = CardPosition(player, i, space);
        if (animate) {
            if (player->index == 0)
                AddCardAnimation(card, p, {.speed = speed});
            else
                AddCardAnimation(card, p, {.rotation = player->rotation(), .speed = speed});
        } else {
            auto& t = card->transform();
            t.SetPosition({p.x, p.y, 0});
            t.SetRotation(player->rotation());
        }
    }
}

void CardAnimator::RepositionCardsForLeader(CardPlayer* leader, const std::vector<std::uint8_t>& widow,
                                            bool invoke_state, float speed) {
    if (!leader) return;
    const int n = static_cast<int>(leader->DisplayingCards.size());
    if (n == 0) return;
    const float s = GetCardSpace(leader, n - 1);
    const engine::Vec2 c = AnchorAt(CardCenterPositions, leader->index);
    for (int i = 0; i < n; ++i) {
        Card* card = leader->DisplayingCards[i].get();
        if (!card) continue;
        engine::Vec2 p{c.x - s * static_cast<float>(n - 1) / 2 + s * static_cast<float>(i), c.y};
        if (std::find(widow.begin(), widow.end(), card->card_value) != widow.end())
            p.y += Constants::CARD_SELECTED_OFFSET;
        card->SetDisplayingOrder(i);
        card->OnHighlight(false);
        AddCardAnimation(card, p, {.speed = speed, .endsStep = invoke_state});
    }
}

void CardAnimator::OnSelected(Card* card, bool selected) {
    if (!card) return;
    card->Selected = selected;
    const engine::Vec3 p = card->transform().position();
    const float dy = selected ? Constants::CARD_SELECTED_OFFSET : -Constants::CARD_SELECTED_OFFSET;
    AddCardAnimation(card, {p.x, p.y + dy}, {.speed = 0.1f});
}

void CardAnimator::ClearOutLeftCards() {
    for (Card* c : CardObjects()) {
        const std::string& tag = c->gameObject()->tag;
        const bool pile = tag == "Pile" || tag == CardTag::LastHand || tag == CardTag::Discard;
        c->transform().SetLocalScale(pile ? ScaleDownVector : ScaleUpVector);
    }
}

void CardAnimator::DimPicture(float delay) {
    for (ui::Image* img : ProfileShadow)
        if (img) ui::Tweener::Color(img, engine::Color(0, 0, 0, 0.75f), 1).SetDelay(delay).SetEase(ui::EaseType::Linear);
}

void CardAnimator::UnDimPicture(float delay) {
    for (ui::Image* img : ProfileShadow)
        if (img) ui::Tweener::Alpha(img, 0, 1).SetDelay(delay).SetEase(ui::EaseType::Linear);
}

// ---------------------------------------------------------------- helpers

template <class Wanted>
void CardAnimator::CollectCards(std::vector<Card*>& out, Wanted wanted) const {
    VisitCards([&out, &wanted](Card* c, const engine::GameObject& go) {
        if (wanted(go)) out.push_back(c);
    });
}

std::vector<Card*> CardAnimator::CardObjects() const {
    std::vector<Card*> out;
    out.reserve(cardList_.size());
    CollectCards(out, [](const engine::GameObject&) { return true; });
    return out;
}

std::vector<Card*> CardAnimator::CardObjectsWithTag(const std::string& tag) const {
    std::vector<Card*> out;
    CollectCards(out, [&tag](const engine::GameObject& go) { return go.tag == tag; });
    return out;
}

std::vector<Card*> CardAnimator::LiveCards() {
    std::erase_if(Cards, [](const engine::Ref<Card>& r) { return !r || r->IsDestroying(); });
    std::vector<Card*> out;
    out.reserve(Cards.size());
    for (auto& r : Cards) out.push_back(r.get());
    return out;
}

int CardAnimator::DeckSize() {
    if (auto& config = Var::Config()) return config->TOTAL_NUMBER_OF_CARDS;
    return Constants::TOTAL_NUMBER_OF_CARDS;
}

namespace {
// The angle equal to z that is nearest the object's turn now, so a card never spins a full turn.
float NearestZ(const engine::GameObject& go, float z) {
    const float current = go.transform().localEulerAngles().z;
    float delta = std::fmod(z - current, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta <= -180) delta += 360;
    return current + delta;
}
}  // namespace

void CardAnimator::RotateZTo(engine::GameObject* go, float z, float time, ui::Easing ease) {
    if (!go) return;
    ui::Tweener::RotateLocal(go, {0, 0, NearestZ(*go, z)}, time).SetEase(ease);
}

void CardAnimator::MoveAndRotateZTo(engine::GameObject* go, engine::Vec3 to, float z, float time, ui::Easing moveEase,
                                    ui::Easing turnEase) {
    if (!go) return;
    // The turn's end as RotateZTo works it out, from the angle now.
    const float endZ = NearestZ(*go, z);
    // A card no tween moves yet joins the motions stepped together; one that has tweens running
    // gets a tween of its own after them, so that the latest still has the last word.
    if (!ui::Tweener::IsTweening(go)) {
        CardMotions::Current().Start(go, to, endZ, time, moveEase, turnEase);
        return;
    }
    const bool ownTurn = CardMotions::TurnsApart(moveEase, turnEase);
    engine::App& app = engine::App::Current();
    // The tween runs 0 to 1 under the move's ease, so it hands over the move's eased progress; the
    // start values are read when it first moves.
    struct Motion {
        engine::Transform* t;
        const engine::Time* clock;
        CardMotions::Path path;
        // Set when the turn eases apart from the move: it is then eased here, from the tween's
        // elapsed fraction, worked out as the tweener does for a tween without delay or loops.
        bool ownTurn;
        float time;
        double created;
        ui::Easing turn;
        float k = 0;
    };
    CardMotions::Path path;
    path.byP = to;
    path.endZ = endZ;
    auto m = std::make_shared<Motion>(Motion{&go->transform(), &app.time(), path, ownTurn, time, app.time().time, turnEase});
    auto set = [m](const std::array<float, 4>& v) {
        if (!m->path.begun) m->path.Begin(*m->t);
        m->k = v[0];
        float kt = m->k;
        if (m->ownTurn) {
            // The tweener's last frame applies the end (fraction 1); before that the fraction is
            // elapsed / length.
            const double elapsed = m->clock->time - m->created;
            const bool end = CardMotions::AtEnd(elapsed, m->time);
            kt = CardMotions::Eased(m->turn, end ? 1.0f : static_cast<float>(elapsed / m->time));
        }
        m->path.Apply(*m->t, m->k, kt);
    };
    // Killed with completion, the tween ends the move early: the turn ends with it.
    auto done = [m] {
        if (m->ownTurn) m->path.Apply(*m->t, m->k, CardMotions::Eased(m->turn, 1.0f));
    };
    ui::Tweener::Current()
        .Add(go, {}, 1, [] { return std::array<float, 4>{0, 0, 0, 0}; }, std::move(set), {1, 0, 0, 0}, time)
        .SetFrom(0.0f)
        .SetEase(moveEase)
        .OnComplete(std::move(done));
}

void CardAnimator::PlaySound(const std::string& name) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(name);
}

void CardAnimator::StopSound(const std::string& name) {
    if (auto* audio = AudioManger::instance()) audio->Stop(name);
}
