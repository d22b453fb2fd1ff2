/*
 * Creates the objects of a four-seat card table in code and leaves pointers to them in the fields
 * of the game, the bidding and the card animator, which drive them afterwards. BuildTableBase
 * comes first and needs no game; AttachTableBase then hands its result over, and the canvas
 * builders add icons, boards, dialogs and buttons. Some builders read what others stored: the
 * summary needs the score board's total labels, and KeepTable looks up the discard button through
 * the game. FitTable takes the seat rectangles that BuildSeatIcons filled and moves seats and card
 * anchors to suit the screen's shape. Button and event handlers hold a Ref and test it before use,
 * so a call that comes after its target is gone does nothing.
 */
#include "modes/shelem/scenes/ShelemTablePanels.h"

#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/seats/CardPlayer.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/widgets/ScoreEffect.h"
#include "core/widgets/SummeryEntry.h"
#include "core/presentation/Localization.h"
#include "modes/session/panels/LabelRules.h"
#include "modes/session/panels/TableWiring.h"
#include "modes/session/panels/ShownWithAny.h"
#include "modes/session/panels/TurnMarker.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace Shelem {
namespace table {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using TableScene::Anchor;

const Color kInk(0.1f, 0.1f, 0.1f, 1);
// Marks what matters at the moment: the ring of the seat on turn, the contract's bid with its
// caption, and the celebration stars.
const Color kGold(1, 0.85f, 0.3f, 1);

// ---- world layout (camera half-height 10 around (0, -1)) ----
constexpr std::array<Vec2, 4> kHandCenters{Vec2{0, -8.6f}, Vec2{14.5f, -0.5f}, Vec2{0, 7.2f}, Vec2{-14.5f, -0.5f}};
// Indexed by seat like the tables around it: 0 bottom, 1 right, 2 top, 3 left. The spots lie
// around the camera centre (0, -1), 3.2 units to the sides and 2.6 up or down, so seat 0 plays at
// y = -1 - 2.6 = -3.6.
constexpr std::array<Vec2, 4> kPlaySpots{Vec2{0, -3.6f}, Vec2{3.2f, -1}, Vec2{0, 1.6f}, Vec2{-3.2f, -1}};
// Like the other world tables this is only the starting layout: FitTable moves the same anchors
// once the screen's shape is known, so a lasting change of position has to be made there too.
constexpr std::array<Vec2, 4> kWinSpots{Vec2{11, -8}, Vec2{14.5f, 5.5f}, Vec2{-11, 7}, Vec2{-14.5f, -7}};
// Revealed hands lie in four rows with a common x. From bottom to top the rows belong to seats 0,
// 1, 3 and 2 (y = -6.2, -3.2, 0.4, 3.6), which keeps the top seat's row uppermost.
constexpr std::array<Vec2, 4> kRevealRows{Vec2{-4.8f, -6.2f}, Vec2{-4.8f, -3.2f}, Vec2{-4.8f, 3.6f},
                                          Vec2{-4.8f, 0.4f}};
constexpr std::array<Vec2, 4> kSeatSpots{Vec2{-7.5f, -8}, Vec2{14.5f, 3.2f}, Vec2{-6, 7.5f}, Vec2{-14.5f, 3.2f}};
// Each crown spot lies about 1.5 units from its seat spot towards the middle of the table: above
// the bottom seat, below the top one, and inward from the two side seats.
constexpr std::array<Vec2, 4> kCrownSpots{Vec2{-7.5f, -6.4f}, Vec2{13, 3.2f}, Vec2{-6, 6}, Vec2{-13, 3.2f}};

// Lays the bid buttons made under it out in rows.
class BidButtonGrid : public engine::Component {
public:
    // Six cells of 112 make 672, which fits the 700 wide button parent. The bid buttons are 104 by
    // 48, so a cell of 112 by 56 leaves a gap of 8 between neighbours both ways.
    int columns = 6;
    Vec2 cell{112, 56};
    // Works by polling: every frame it gathers the children that are not being destroyed and
    // places them only if that list differs from the last one laid out. Whoever adds or removes
    // bid buttons therefore need not tell the grid. Children already marked for destruction are
    // left out, so they take up no cell while they wait to go.
    void LateUpdate() override {
        live_.clear();
        for (auto& child : gameObject()->children())
            if (!child->IsDestroying()) live_.push_back(child.get());
        // Laid out again whenever the row changed: the panel keeps the buttons that stay.
        if (!live_.empty() && SameAsLaidOut()) return;
        // Remembered before placing, so the next frame can compare. With no buttons left this
        // empties the list, the row count becomes 0 and the loop below does nothing.
        laidOut_.assign(live_.begin(), live_.end());
        // Rounds up, so a part-filled row counts: 8 buttons in 6 columns give (8 + 5) / 6 = 2
        // rows.
        const int rows = static_cast<int>((live_.size() + columns - 1) / columns);
        for (std::size_t i = 0; i < live_.size(); ++i) {
            auto* rt = live_[i]->GetComponent<ui::RectTransform>();
            if (!rt) continue;
            const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
            rt->anchor = {0.5f, 0.5f};
            // Centres the whole block on the parent, with row 0 at the top since y grows upwards.
            // For 8 buttons, index 7 is column 1, row 1: x = (1 - 2.5) * 112 = -168 and y = (0.5 -
            // 1) * 56 = -28. A short last row starts at the left column and is not centred by
            // itself.
            rt->anchoredPosition = {(col - (columns - 1) / 2.0f) * cell.x, ((rows - 1) / 2.0f - row) * cell.y};
        }
    }

private:
    // Compares identity and order, not just the count: replacing one button by another, or
    // swapping two, also leads to a new layout.
    bool SameAsLaidOut() const {
        if (live_.size() != laidOut_.size()) return false;
        for (std::size_t i = 0; i < live_.size(); ++i)
            if (laidOut_[i].get() != live_[i]) return false;
        return true;
    }
    std::vector<GameObject*> live_;
    // Kept from frame to frame while buttons come and go, hence Refs; live_ holds plain pointers
    // because it is filled afresh at the start of each LateUpdate.
    std::vector<engine::Ref<GameObject>> laidOut_;
};

// A dialog with its own title and description texts.
template <class Dialog>
Dialog* MakeDialog(GameObject* parent, const std::string& name, Vec2 size) {
    // Dialog must offer titleObject and descriptionObject. The texts are sized from the dialog:
    // 520 by 180 gives a title 480 wide and a description of 480 by 80, which leaves 50 free above
    // and below it. The dialog is returned active, so the caller has to hide it.
    GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0, 40}, size);
    auto* d = go->AddComponent<Dialog>();
    d->titleObject = Label(go, "Title", {0.5f, 1}, {0, -30}, {size.x - 40, 40}, "", 26, kInk);
    d->descriptionObject = Label(go, "Description", {0.5f, 0.5f}, {0, 0}, {size.x - 40, size.y - 100}, "", 22, kInk);
    return d;
}

}  // namespace

// Copies kInk, so it must stay below it: objects at namespace scope in one file are initialised in
// the order they are defined.
const TableScene::PanelStyle kStyle{Color(0.95f, 0.95f, 0.9f, 0.95f), kInk};

// Makes a pattern for one kind of bid button, with an empty text to be filled per bid. It does not
// hide itself: the parent has to be an inactive object, such as the Templates object of
// BuildTableBase, or the pattern would show on the table.
GameObject* BidTemplate(GameObject* parent, const std::string& name, bool enabled, Color tint) {
    GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {104, 48});
    go->AddComponent<ui::Image>("Button")->color = tint;
    go->AddComponent<ui::Button>()->interactable = enabled;
    Label(go, "Text", {0.5f, 0.5f}, {0, 0}, {100, 44}, "", 20, Color(0.1f, 0.1f, 0.1f, 1));
    return go;
}

// The grid class is local to this file, so this function is the way for other scene builders to
// put one on their button parent.
void AddBidButtonGrid(GameObject* parent) { parent->AddComponent<BidButtonGrid>(); }

// Makes the parts that need neither a game nor a canvas and returns plain pointers to them; the
// objects themselves hang under root. The animator's object comes back inactive, so the caller
// must activate it once the table is wired.
TableBase BuildTableBase(GameObject* root) {
    TableBase t;
    t.screenAnimation = root->AddComponent<ui::Animator>();
    // ---- camera and table ----
    GameObject* camGo = GameObject::Create("Main Camera", root);
    camGo->tag = "MainCamera";
    // FitTable gives ScreenFit the same position as the camera's rest, so the two have to be
    // changed together.
    camGo->transform().SetPosition({0, -1, -10});
    auto* cam = camGo->AddComponent<ui::Camera>();
    // Half the visible height: centred on y = -1, the view runs from -11 to 9. The 40 by 22
    // background is therefore one unit taller at the top and at the bottom.
    cam->orthographicSize = 10;
    cam->backgroundColor = Color(0.02f, 0.2f, 0.1f, 1);

    GameObject* bgGo = GameObject::Create("Background", root);
    bgGo->transform().SetPosition({0, -1, 0});
    auto* background = bgGo->AddComponent<ui::SpriteRenderer>("Background/0");
    background->size = {40, 22};
    background->sortingOrder = -100;

    // ---- data and bots ----
    auto* data = GameObject::Create("DataManager", root)->AddComponent<ShelemDataManager>();
    // The reader and the bot player share one object and the one data manager, so both work from
    // the same table data.
    GameObject* botGo = GameObject::Create("Bots", root);
    auto* reader = botGo->AddComponent<RuleBasedReader>();
    auto* bot = botGo->AddComponent<ShelemRuleBasedPlayer>();
    reader->DataManager = data;
    bot->DataManager = data;

    // ---- cards: the template lives outside the animator, whose children are the card objects ----
    GameObject* templates = GameObject::Create("Templates", root);
    // Being inactive, this parent keeps the patterns under it off the table: the card here, and
    // later the bid buttons and the summary row when the builders are passed this object.
    templates->SetActive(false);
    GameObject* cardPrefab = GameObject::Create("CardPrefab", templates);
    auto* cardSprite = cardPrefab->AddComponent<ui::SpriteRenderer>();
    cardSprite->size = {1, 1.5f};
    cardSprite->sortingLayerName = "Card";
    cardPrefab->AddComponent<Card>();

    GameObject* anchors = GameObject::Create("Anchors", root);
    GameObject* animGo = GameObject::Create("CardAnimator", root);
    // Switched off before the animator is added, so the component does not wake while its card
    // prefab, background and anchors are still unset.
    animGo->SetActive(false);
    auto* animator = animGo->AddComponent<CardAnimator>();
    animator->CardPrefab = cardPrefab;
    animator->BackGround = background;
    animator->StartPosition = Anchor(anchors, "StartPosition", {0, -1});
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        animator->CardCenterPositions[i] = Anchor(anchors, "CardCenter" + n, kHandCenters[i]);
        animator->PlayPositions[i] = Anchor(anchors, "PlayPosition" + n, kPlaySpots[i]);
        animator->WinPositions[i] = Anchor(anchors, "WinPosition" + n, kWinSpots[i]);
        animator->RevealPositions[i] = Anchor(anchors, "RevealPosition" + n, kRevealRows[i]);
    }
    // Order 1000 in the Card layer puts the dim over everything in that layer with a lower order,
    // the crown at 500 among it. At 0.6 alpha the table still shows through.
    GameObject* dim = GameObject::Create("DimBackground", root);
    auto* dimSprite = dim->AddComponent<ui::SpriteRenderer>("Dim");
    dimSprite->size = {40, 22};
    dimSprite->color = Color(0, 0, 0, 0.6f);
    dimSprite->sortingLayerName = "Card";
    dimSprite->sortingOrder = 1000;
    dim->transform().SetPosition({0, -1, 0});
    dim->SetActive(false);
    animator->DimBackground = dim;

    // ---- seats in the world: anchors for the crown ----
    GameObject* seats = GameObject::Create("Seats", root);
    std::array<GameObject*, 4> seatAnchors{}, crownAnchors{};
    for (int i = 0; i < 4; ++i) {
        seatAnchors[i] = GameObject::Create("Player" + std::to_string(i), seats);
        seatAnchors[i]->transform().SetPosition({kSeatSpots[i].x, kSeatSpots[i].y, 0});
        // A child of the seat anchor but placed with world coordinates, so it is positioned after
        // its parent; moving the seat afterwards would call for placing the crown spot again.
        crownAnchors[i] = GameObject::Create("CrownSpot" + std::to_string(i), seatAnchors[i]);
        crownAnchors[i]->transform().SetPosition({kCrownSpots[i].x, kCrownSpots[i].y, 0});
    }
    // One crown sprite serves all four seats. The game receives it together with the four crown
    // spots and it starts hidden, as no one holds a contract yet.
    GameObject* crown = GameObject::Create("Crown", seats);
    auto* crownSprite = crown->AddComponent<ui::SpriteRenderer>("Crown");
    crownSprite->size = {1.2f, 0.8f};
    crownSprite->color = Color(1, 0.8f, 0.2f, 1);
    crownSprite->sortingLayerName = "Card";
    crownSprite->sortingOrder = 500;
    crown->SetActive(false);

    t.background = background;
    t.data = data;
    t.reader = reader;
    t.bot = bot;
    t.templates = templates;
    t.animGo = animGo;
    t.animator = animator;
    t.seatAnchors = seatAnchors;
    t.crownAnchors = crownAnchors;
    t.crown = crown;
    return t;
}

// Copies pointers only, so the base stays usable for WireTable, FitTable and KeepTable. The
// profile panel operations are the exception: they are created here, under root. The game's
// bidding is not set here, which matters to BuildDialogs.
void AttachTableBase(Game* game, const TableBase& base, GameObject* root) {
    game->DataManager = base.data;
    game->Animator = base.animator;
    game->MyRuleBasedPlayer = base.bot;
    game->BotReader = base.reader;
    game->Crown = base.crown;
    game->ScreenAnimation = base.screenAnimation;
    game->ProfilePanelOpr = ProfilePanelOperations::CreateFor(root);
    for (int i = 0; i < 4; ++i) {
        game->Players[i] = base.seatAnchors[i];
        game->Crowns[i] = base.crownAnchors[i];
    }
}

// Adds to the common wiring what only Shelem has: bids found by the reader go to the game's
// PlaceBid, and the reader can ask for a seat's name. Each call adds another bid handler, so
// wiring the same reader twice would place each bid twice.
void WireTable(Game* game, CardAnimator* animator, RuleBasedReader* reader, ShelemRuleBasedPlayer* bot) {
    TableScene::WireTable(game, animator, bot);
    engine::Ref<Game> g(game);
    reader->BidCallback.Add([g](int bid) {
        if (g) g->PlaceBid(bid);
    });
    // Looked up at each call, so a player who takes the seat later is named correctly. If the game
    // is gone or the seat has no player, seat 2 is called "Bot2".
    reader->SeatName = [g](int seat) -> std::string {
        CardPlayer* p = g ? g->SeatOf(seat) : nullptr;
        return p ? p->PlayerName : "Bot" + std::to_string(seat);
    };
}

// Builds each seat's icon group, stores its parts with the game, the bidding and the animator, and
// records their rectangles in rects for PlaceSeats. All parts of a seat share the seat's screen
// anchor and differ only in offset, so PlaceSeats can move the group to another layout without
// rebuilding it.
std::array<GameObject*, 4> BuildSeatIcons(GameObject* canvas, Game* game, Bidding* bidding, CardAnimator* animator,
                                          const SeatIconLayout& layout, SeatRects& rects) {
    std::array<GameObject*, 4> icons{};
    auto* marker = canvas->AddComponent<TableScene::TurnMarker>();
    marker->game = game;
    // An existing LabelRules on the canvas is reused, so the rules added here join those already
    // there instead of being split over two components.
    auto* rules = canvas->GetComponent<LabelRules>();
    if (!rules) rules = canvas->AddComponent<LabelRules>();
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const SeatIconLayout::Place p = layout.icons[i];
        // Team colour and ring are larger squares on the same centre as the picture: the colour
        // reaches 5 pixels beyond it on each side, the ring 13.
        GameObject* team = Rect("TeamColor" + n, canvas, p.anchor, p.pos, {kIconSize + 10, kIconSize + 10});
        game->TeamColor[i] = team->AddComponent<ui::Image>("Team");
        // The seat on turn is ringed.
        GameObject* ring = Rect("TurnRing" + n, canvas, p.anchor, p.pos, {kIconSize + 26, kIconSize + 26});
        ring->AddComponent<ui::Image>("Ring")->color = kGold;
        ring->SetActive(false);
        marker->rings[i] = ring;
        GameObject* icon = Rect("PlayerIcon" + n, canvas, p.anchor, p.pos, {kIconSize, kIconSize});
        game->ProfileImages[i] = icon->AddComponent<ui::Image>("Picture/Bot");
        icons[i] = icon;
        bidding->PlayerIcon[i] = icon;
        animator->PlayerIcons[i] = icon;
        // Starts fully transparent and is a child of the icon, so it moves with the picture and
        // needs no slot of its own in rects.
        auto* shade = Rect("ProfileShadow" + n, icon, {0.5f, 0.5f}, {0, 0}, {kIconSize, kIconSize})
                          ->AddComponent<ui::Image>("Shadow");
        shade->color = Color(0, 0, 0, 0);
        animator->ProfileShadow[i] = shade;
        game->PlayerNames[i] = Label(canvas, "PlayerName" + n, p.anchor, {p.pos.x, p.pos.y - 62}, {160, 30}, "", 20);
        // Label offsets count from the icon, not from the screen's edge: the top seat in landscape
        // has its icon at (-250, -70) and an offset of (130, 0), so its bid stands at (-120, -70).
        const Vec2 at{p.pos.x + layout.bidLabels[i].x, p.pos.y + layout.bidLabels[i].y};
        auto* shadowImg = Rect("BidShadow" + n, canvas, p.anchor, at, {120, 36})->AddComponent<ui::Image>("BidShadow");
        shadowImg->color = Color(0, 0, 0, 0);
        bidding->BidShadow[i] = shadowImg;
        bidding->BidText[i] = Label(canvas, "BidText" + n, p.anchor, at, {120, 36}, "", 22);
        rules->ShowBehindText(shadowImg, bidding->BidText[i].get());
        const Vec2 scoreAt{p.pos.x + layout.scores[i].x, p.pos.y + layout.scores[i].y};
        game->PlayerScores[i] = Label(canvas, "PlayerScore" + n, p.anchor, scoreAt, {90, 30}, "", 22);
        game->ScoreEffectValue[i] =
            Label(canvas, "ScoreEffectValue" + n, p.anchor, {scoreAt.x, scoreAt.y - 30}, {90, 30}, "", 18);
        // Takes both labels as they are now, so the score and the effect value must have been made
        // first.
        rules->ShowWhenDifferent(game->ScoreEffectValue[i].get(), game->PlayerScores[i].get());
        // Fills the eight slots for the parts made here. Slots for other parts are left as the
        // caller passed them, and PlaceSeats skips those that are empty.
        auto& r = rects[i];
        r[kTeam] = team->GetComponent<ui::RectTransform>();
        r[kIcon] = icon->GetComponent<ui::RectTransform>();
        r[kRing] = ring->GetComponent<ui::RectTransform>();
        r[kName] = game->PlayerNames[i]->gameObject()->GetComponent<ui::RectTransform>();
        r[kBidShadow] = shadowImg->gameObject()->GetComponent<ui::RectTransform>();
        r[kBidText] = bidding->BidText[i]->gameObject()->GetComponent<ui::RectTransform>();
        r[kScore] = game->PlayerScores[i]->gameObject()->GetComponent<ui::RectTransform>();
        r[kEffect] = game->ScoreEffectValue[i]->gameObject()->GetComponent<ui::RectTransform>();
    }
    TableScene::FollowTableLabels(game, rules);
    return icons;
}

const SeatIconLayout& SeatsFor(bool portrait, bool online) {
    // Design pixels anchored to the screen's edges. A seat's bid label sits above its icon, or
    // beside the top seat's; its round score beside the icon (under the top one).
    static const SeatIconLayout kLandscape{
        {{{{0, 0}, {90, 160}}, {{1, 0.5f}, {-70, 180}}, {{0.5f, 1}, {-250, -70}}, {{0, 0.5f}, {70, 180}}}},
        {{{0, 66}, {0, 66}, {130, 0}, {0, 66}}},
        {{{90, 0}, {-100, 0}, {0, -100}, {90, 0}}}};
    static const SeatIconLayout kLandscapeOnline{
        {{{{0, 0}, {90, 160}}, {{1, 0.5f}, {-70, 190}}, {{0.5f, 1}, {-250, -70}}, {{0, 0.5f}, {70, 190}}}},
        {{{0, 66}, {0, 66}, {130, 0}, {0, 66}}},
        {{{90, 0}, {-100, 0}, {0, -100}, {90, 0}}}};
    // Portrait: the own seat above its hand at the bottom left, the partner under the scores at
    // the top, the two others at the sides above their hands.
    static const SeatIconLayout kPortrait{
        {{{{0, 0}, {70, 300}}, {{1, 0.5f}, {-62, 250}}, {{0.5f, 1}, {-170, -170}}, {{0, 0.5f}, {62, 250}}}},
        {{{0, 66}, {0, 66}, {-130, 0}, {0, 66}}},
        {{{90, 0}, {0, -100}, {0, -100}, {0, -100}}}};
    // Portrait is tested first, so an online table held upright uses the same seats as an offline
    // one. The two landscape layouts differ only in the side seats, which sit 10 pixels higher
    // online. The result refers to a static table, so callers may keep the reference.
    if (portrait) return kPortrait;
    return online ? kLandscapeOnline : kLandscape;
}

// Moves existing parts to a layout and creates nothing, so it can run at every change of the
// screen. It sets the anchor as well as the offset, because a seat's offset only has meaning from
// its own anchor.
void PlaceSeats(const SeatRects& rects, const SeatIconLayout& layout) {
    for (int i = 0; i < 4; ++i) {
        const auto& r = rects[i];
        const SeatIconLayout::Place p = layout.icons[i];
        const Vec2 bid = p.pos + layout.bidLabels[i], score = p.pos + layout.scores[i];
        // The entries follow the order of the seat part constants used to index rects; a new or
        // moved constant needs its entry in the same place. For the top seat in portrait the icon
        // is at (-170, -170), the bid at (-300, -170), the score at (-170, -270) and its effect
        // value at (-170, -300).
        const std::array<Vec2, kSeatParts> at{p.pos,
                                              p.pos,
                                              p.pos,
                                              {p.pos.x, p.pos.y - 64},
                                              bid,
                                              bid,
                                              score,
                                              {score.x, score.y - 30},
                                              {p.pos.x - 48, p.pos.y + 48},
                                              {p.pos.x + 48, p.pos.y + 48},
                                              {p.pos.x, p.pos.y - 47},
                                              {p.pos.x, p.pos.y + 100}};
        for (int part = 0; part < kSeatParts; ++part)
            if (ui::RectTransform* rt = r[part].get()) {
                rt->anchor = p.anchor;
                rt->anchoredPosition = at[part];
            }
    }
}

namespace {

// A design point of an anchored position on a design screen of that size.
Vec2 Resolve(Vec2 anchor, Vec2 pos, Vec2 design) { return {design.x * anchor.x + pos.x, design.y * anchor.y + pos.y}; }

// Changes x and y only, so the depth given when the anchor was built survives; a missing anchor is
// skipped.
void SetPoint(engine::Transform* t, Vec2 world) {
    if (t) t->SetPosition({world.x, world.y, t->position().z});
}

}  // namespace

// Installs the callback that lays out seats and anchors for a screen shape, and runs a first fit.
// The callback keeps its own copy of rects, so all slots, including those filled by other
// builders, must be set before this call; later changes to the caller's rects are not seen.
TableScene::ScreenFit* FitTable(GameObject* root, GameObject* canvas, Game* game, const TableBase& base,
                                const SeatRects& rects, bool online) {
    auto* fit = root->AddComponent<TableScene::ScreenFit>();
    fit->canvas = canvas->AddComponent<ui::CanvasScaler>();
    fit->cameraRest = {0, -1, -10};
    fit->unitsPerDesignPixel = 1.0f / 36;  // a 720 pixel high screen shows 20 units
    engine::Ref<Game> g(game);
    CardAnimator* animator = base.animator;
    engine::Ref<CardAnimator> anim(animator);
    std::array<engine::Ref<GameObject>, 4> seats{}, crowns{};
    for (int i = 0; i < 4; ++i) {
        seats[i] = base.seatAnchors[i];
        crowns[i] = base.crownAnchors[i];
    }
    // Seats on the canvas are placed first, since they need no animator; the world anchors follow
    // only while the animator lives. Points are worked out in design pixels from the bottom left
    // corner and turned into world positions by WorldAt.
    fit->apply = [g, anim, seats, crowns, rects, online](const TableScene::ScreenFit& f) {
        const TableScene::ScreenShape& shape = f.shape();
        const SeatIconLayout& layout = SeatsFor(shape.portrait, online);
        PlaceSeats(rects, layout);
        CardAnimator* a = anim.get();
        if (!a) return;
        const Vec2 d = shape.design(), c{d.x / 2, d.y / 2};
        std::array<Vec2, 4> icon{}, hand{}, play{}, reveal{};
        // Turns edge offsets into plain design points. On a 1280 by 720 screen the right seat,
        // anchored at (1, 0.5) with offset (-70, 180), lies at (1210, 540).
        for (int i = 0; i < 4; ++i) icon[i] = Resolve(layout.icons[i].anchor, layout.icons[i].pos, d);
        if (shape.portrait) {
            // The side hands hang 170 below their icons, so they follow when the layout moves the
            // seats. The top hand shares its icon's height and is shifted 90 to the right to make
            // room for the icon.
            hand = {Vec2{d.x / 2, 120}, Vec2{d.x - 62, icon[1].y - 170}, Vec2{d.x / 2 + 90, icon[2].y},
                    Vec2{62, icon[3].y - 170}};
            play = {Vec2{c.x, c.y - 110}, Vec2{c.x + 110, c.y}, Vec2{c.x, c.y + 110}, Vec2{c.x - 110, c.y}};
            reveal = {Vec2{c.x - 200, c.y - 250}, Vec2{c.x - 200, c.y - 130}, Vec2{c.x - 200, c.y + 190},
                      Vec2{c.x - 200, c.y + 70}};
        } else {
            hand = {Vec2{c.x, 100}, Vec2{d.x - 118, c.y + 18}, Vec2{c.x, d.y - 62}, Vec2{118, c.y + 18}};
            // These are the world play spots in design pixels at 36 to the unit: 3.2 units are 115
            // and 2.6 units are 94.
            play = {Vec2{c.x, c.y - 94}, Vec2{c.x + 115, c.y}, Vec2{c.x, c.y + 94}, Vec2{c.x - 115, c.y}};
            reveal = {Vec2{c.x - 173, c.y - 197}, Vec2{c.x - 173, c.y - 89}, Vec2{c.x - 173, c.y + 166},
                      Vec2{c.x - 173, c.y + 50}};
        }
        for (int i = 0; i < 4; ++i) {
            SetPoint(a->CardCenterPositions[i], f.WorldAt(hand[i]));
            SetPoint(a->PlayPositions[i], f.WorldAt(play[i]));
            SetPoint(a->RevealPositions[i], f.WorldAt(reveal[i]));
            // Won tricks gather where the seat's bid was shown.
            SetPoint(a->WinPositions[i], f.WorldAt(icon[i] + layout.bidLabels[i]));
            // Seat before crown: the crown spot is a child of the seat anchor, so placing it last
            // keeps a move of its parent from carrying it off.
            if (seats[i]) SetPoint(&seats[i]->transform(), f.WorldAt(icon[i]));
            if (crowns[i]) SetPoint(&crowns[i]->transform(), f.WorldAt({icon[i].x - 36, icon[i].y + 50}));
        }
        SetPoint(a->StartPosition, f.WorldAt(c));
        // The own hand spreads over the screen's width, less the seat icon's corner.
        const float u = f.UnitsPerDesignPixel();
        // At 1/36 unit per pixel a 1280 wide landscape gives 950 / 36 = 26.4, capped at 26, and a
        // 720 wide portrait gives 610 / 36 = 16.9. Twelve cards have eleven gaps between them,
        // hence the division by 11: 2.0 (capped) in the first case, about 1.54 in the second. That
        // offset is a shared constant, so the new value reaches all code that reads it.
        a->BoardLimit = std::min(26.0f, (d.x - (shape.portrait ? 110 : 330)) * u);
        // Twelve cards fit the same width; the table and its dim cover the whole view.
        Constants::CARD_POSITION_OFFSET_WIDE() = std::min(2.0f, a->BoardLimit / 11);
        // A tenth larger than the view but at least the built size of 40 by 22. A 720 by 1280
        // portrait needs 22 by 39.1 units and gets 40 by 39.1.
        const engine::Vec2 cover{std::max(40.0f, d.x * u * 1.1f), std::max(22.0f, d.y * u * 1.1f)};
        if (a->BackGround) a->BackGround->size = cover;
        if (a->DimBackground)
            if (auto* dim = a->DimBackground->GetComponent<ui::SpriteRenderer>()) dim->size = cover;
        // Cards already dealt still lie at the old anchors, so they are laid out again, but only
        // once the game has a local player; during the first fit there may be none.
        if (g && g->LocalPlayer()) g->RepositionAllCards();
    };
    // Called after apply is set, so the table has its proper layout before the first frame.
    fit->Fit();
    return fit;
}

namespace {
// The index is the link between sign and meaning: 0 to 3 are the suits, as passed to
// OnNormalModeSelected, and 4 to 6 the special modes. The game's TrumpSigns uses the same order,
// so entries cannot be reordered here alone.
const std::array<const char*, 7> kSigns{"\u2660", "\u2666", "\u2663", "\u2665", "Naras", "Ace Naras", "Saras"};
}

// rightX and trumpY are offsets from the top right corner, so callers can shift the contract block
// for their own layout; values to the left and downwards are negative. It must run before
// BuildSummaryAndCelebration, which uses the total score labels made here.
void BuildScoreBoard(GameObject* canvas, Game* game, float rightX, float trumpY) {
    game->TeamText[0] = Label(canvas, "TeamText0", {0, 1}, {80, -30}, {140, 30}, "", 22);
    game->TotalScore[0] = Label(canvas, "TotalScore0", {0, 1}, {80, -62}, {140, 30}, "0", 26);
    game->TeamText[1] = Label(canvas, "TeamText1", {0, 1}, {230, -30}, {140, 30}, "", 22);
    game->TotalScore[1] = Label(canvas, "TotalScore1", {0, 1}, {230, -62}, {140, 30}, "0", 26);
    // The contract: its bid and, once chosen, its trump, each under a caption; the crown marks its holder.
    const Localization& texts = Localization::Default();
    ui::Text* bidCaption =
        Label(canvas, "BidCaption", {1, 1}, {rightX - 60, -30}, {100, 30}, texts.Translate("PointsBid"), 18, kGold);
    ui::Text* trumpCaption = Label(canvas, "TrumpCaption", {1, 1}, {rightX - 60, trumpY}, {100, 40},
                                   texts.Translate("TrumpInfo"), 18, Color::white());
    // Both captions start hidden and are switched by the ShownWithAny components below. Those sit
    // on the canvas and not on the captions, since a component on a hidden object could not bring
    // it back.
    bidCaption->gameObject()->SetActive(false);
    trumpCaption->gameObject()->SetActive(false);
    game->HighestBid = Label(canvas, "HighestBid", {1, 1}, {rightX + 30, -30}, {120, 30}, "", 24, kGold, true);
    game->ConfigText = Label(canvas, "ConfigText", {1, 0}, {-200, 20}, {380, 26}, "", 16);
    // All seven signs share one spot and start hidden, so no more than one should be active at a
    // time. Suit glyphs are set at 34, the worded modes at 20 to fit the 120 wide label; 1 and 3,
    // the diamond and the heart, are red.
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
        ui::Text* sign = Label(canvas, "TrumpSign" + std::to_string(i), {1, 1}, {rightX + 30, trumpY}, {120, 40},
                               kSigns[i], i < 4 ? 34 : 20, i == 1 || i == 3 ? Color(0.9f, 0.2f, 0.2f, 1) : Color::white());
        sign->gameObject()->SetActive(false);
        game->TrumpSigns[i] = sign->gameObject();
    }
    // Two watchers with different triggers: the bid caption goes by the text of HighestBid, the
    // trump caption by the seven sign objects, so the game only sets the text or shows a sign.
    auto* showBid = canvas->AddComponent<TableScene::ShownWithAny>();
    showBid->shown = bidCaption->gameObject();
    showBid->nonEmpty = game->HighestBid;
    auto* showTrump = canvas->AddComponent<TableScene::ShownWithAny>();
    showTrump->shown = trumpCaption->gameObject();
    for (std::size_t i = 0; i < kSigns.size(); ++i) showTrump->any[i] = game->TrumpSigns[i];
    TableScene::FollowTableLabels(game, showBid);
    TableScene::FollowTableLabels(game, showTrump);
    ui::Text* waiting = Label(canvas, "WaitingForTheLeader", {0.5f, 0.5f}, {0, 120}, {500, 36}, "...", 24);
    waiting->gameObject()->SetActive(false);
    game->WaitingForTheLeader = waiting->gameObject();
}

// Starts hidden, and the game gets the object so that it can show the button when there is a trick
// to look back at.
ui::Button* BuildLastTrickButton(GameObject* canvas, Game* game) {
    ui::Button* lastTrick = Button(canvas, "LastTrickButton", {1, 0}, {-90, 200}, {150, 48},
                                   Localization::Default().Translate("LastHand"),
                                   [g = engine::Ref<Game>(game)] {
                                       if (g) g->ShowLastTrick();
                                   });
    lastTrick->gameObject()->SetActive(false);
    game->LastTrickButton = lastTrick->gameObject();
    return lastTrick;
}

// infoOnButton decides whose child the info text is. When false it sits on the canvas and can be
// seen without the button; when true it hangs above the button and is shown and hidden with it,
// which is why it can only be made after the button.
ui::Button* BuildDiscardButton(GameObject* canvas, Game* game, bool infoOnButton) {
    if (!infoOnButton) game->DiscardInfo = Label(canvas, "DiscardInfo", {0.5f, 0}, {0, 250}, {600, 32}, "", 22);
    ui::Button* discard = Button(canvas, "DiscardButton", {0.5f, 0}, {0, 205}, {200, 52}, "OK",
                                 [g = engine::Ref<Game>(game)] {
                                     if (g) g->OnDiscardClicked();
                                 });
    if (infoOnButton) {
        game->DiscardInfo = Label(discard->gameObject(), "DiscardInfo", {0.5f, 1}, {0, 24}, {600, 32}, "", 22);
        discard->label = Label(discard->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {190, 48}, "OK", 22, kInk);
    }
    discard->gameObject()->SetActive(false);
    // KeepTable finds the button component through this field, so this builder has to run before
    // it.
    game->DiscardButton = discard->gameObject();
    return discard;
}

// Builds the contract chooser: four suits in the upper row at x = -180, -60, 60 and 180, and the
// three special modes below. The panel is hidden last and given to the game, which opens it; the
// made buttons are returned so that KeepTable can hold on to them.
ModeButtons BuildModeChooser(GameObject* canvas, Game* game) {
    ModeButtons made;
    GameObject* modes = TableScene::Panel(canvas, "GameModes", {0.5f, 0.5f}, {0, 60}, {560, 200}, kStyle);
    engine::Ref<Game> g(game);
    for (int s = 0; s < 4; ++s)
        made.suits[s] = Button(modes, "Suit" + std::to_string(s), {0.5f, 0.5f}, {(s - 1.5f) * 120, 45}, {110, 60},
                               kSigns[s], [g, s] {
                                   if (g) g->OnNormalModeSelected(s);
                               });
    for (int s = 0; s < 4; ++s) TableScene::SuitLabel(made.suits[s], s, kInk, 34);
    made.saras = Button(modes, "Saras", {0.5f, 0.5f}, {0, -45}, {150, 56}, "Saras", [g] {
        if (g) g->OnSarasModeSelected();
    });
    made.naras = Button(modes, "Naras", {0.5f, 0.5f}, {-170, -45}, {150, 56}, "Naras", [g] {
        if (g) g->OnNaresModeSelected();
    });
    made.aceNaras = Button(modes, "AceNaras", {0.5f, 0.5f}, {170, -45}, {150, 56}, "Ace Naras", [g] {
        if (g) g->OnAceNaresModeSelected();
    });
    // These two are hidden apart from the panel, so opening the chooser alone does not offer them.
    // The game holds them in NaresButtons to switch them on; Saras and the suits appear whenever
    // the panel does.
    made.naras->gameObject()->SetActive(false);
    made.aceNaras->gameObject()->SetActive(false);
    game->NaresButtons = {made.naras->gameObject(), made.aceNaras->gameObject()};
    modes->SetActive(false);
    game->GameModes = modes;
    return made;
}

// Builds the bidder's panel with a field for the bid buttons and a row of stepper buttons under
// it. The style is a copy of the common one with the caller's fill, so other panels keep their
// colour.
BidButtons BuildBiddingTools(GameObject* canvas, GameObject* templates, Bidding* bidding, Color fill) {
    BidButtons made;
    TableScene::PanelStyle style = kStyle;
    style.fill = fill;
    GameObject* tools = TableScene::Panel(canvas, "MyBidTools", {0.5f, 0.5f}, {0, 20}, {720, 260}, style);
    // The bid buttons need a parent of their own, because the grid places every child it finds;
    // steppers put in here would be moved into cells. At 56 a row, the height of 180 holds three
    // rows, or 18 buttons.
    GameObject* buttons = Rect("ButtonParent", tools, {0.5f, 0.5f}, {0, 30}, {700, 180});
    AddBidButtonGrid(buttons);
    engine::Ref<Bidding> b(bidding);
    made.lower = Button(tools, "Lower", {0.5f, 0}, {-240, 30}, {90, 44}, "-", [b] {
        if (b) b->Lower();
    });
    made.higher = Button(tools, "Higher", {0.5f, 0}, {-140, 30}, {90, 44}, "+", [b] {
        if (b) b->Higher();
    });
    made.confirm = Button(tools, "Confirm", {0.5f, 0}, {140, 30}, {120, 44}, "OK", [b] {
        if (b) b->OnBidSelected();
    });
    made.pass = Button(tools, "PassStepper", {0.5f, 0}, {260, 30}, {100, 44}, "Pass", [b] {
        if (b) b->OnPassSelected();
    });
    tools->SetActive(false);
    bidding->MyBidTools = tools;
    bidding->ButtonParent = buttons;
    // Three patterns for the panel's buttons: white for a bid that can be made, grey and not
    // clickable for one that cannot, and a warm tint for passing.
    bidding->ButtonActive = BidTemplate(templates, "ButtonActive", true, Color(1, 1, 1, 1));
    bidding->ButtonDisable = BidTemplate(templates, "ButtonDisable", false, Color(0.6f, 0.6f, 0.6f, 1));
    bidding->ButtonPass = BidTemplate(templates, "ButtonPass", true, Color(1, 0.85f, 0.5f, 1));
    return made;
}

// Both dialogs are set up alike and hidden. The bidding shares the game's error dialog, so
// game->bidding has to be set before this call; if it is null the step is skipped and the bidding
// gets no dialog from here.
void BuildDialogs(GameObject* canvas, Game* game) {
    game->MessageDialog = MakeDialog<ui::NotificationDialog>(canvas, "MessageDialog", {520, 180});
    game->ErrorDialog = MakeDialog<ui::NotificationDialog>(canvas, "ErrorDialog", {520, 180});
    game->MessageDialog->timer = 2.5f;
    game->ErrorDialog->timer = 2.5f;
    game->MessageDialog->gameObject()->SetActive(false);
    game->ErrorDialog->gameObject()->SetActive(false);
    if (game->bidding) game->bidding->ErrorDialog = game->ErrorDialog;
}

// roundScoresApart chooses what PlayerScoresObject points to: a strip of its own inside the
// window, or the window itself. In the second case, switching that object on or off switches the
// whole window.
ui::Button* BuildScoreWindow(GameObject* canvas, Game* game, bool roundScoresApart) {
    GameObject* scoreGo = Rect("ScoreWindow", canvas, {0.5f, 0.5f}, {0, 30}, {620, 300});
    TableScene::Fill(scoreGo, kStyle);
    auto* score = scoreGo->AddComponent<ui::ModalWindow>();
    // Whose contract it was, in the colour the round's outcome has for this side.
    ui::Text* side = Label(scoreGo, "Title", {0.5f, 1}, {0, -32}, {560, 36}, "", 26, kInk, true);
    score->descriptionObject = Label(scoreGo, "Description", {0.5f, 1}, {0, -90}, {560, 70}, "", 24, kInk);
    game->ScoreDescription = score->descriptionObject;
    game->ScoreLeaderName = Label(scoreGo, "LeaderName", {0.5f, 1}, {0, -148}, {560, 36}, "", 22, kInk);
    game->PlayerScoresObject =
        roundScoresApart ? Rect("RoundScores", scoreGo, {0.5f, 0.5f}, {0, -40}, {560, 40}) : scoreGo;
    // The empty handler is intended: a press reaches the game through the window's onConfirm,
    // after confirmButton is set and WireButtons has hooked it.
    ui::Button* ok = Button(scoreGo, "Ok", {0.5f, 0}, {0, 46}, {160, 52}, "OK", [] {});
    score->confirmButton = ok;
    // The window woke before its button existed: hook the button now.
    score->WireButtons();
    score->onConfirm.Add([g = engine::Ref<Game>(game)] {
        if (g) g->OnOkClicked();
    });
    // At each scored round the title is set to name the side holding the contract as seen by the
    // local player. Its colour is copied from the description, so the description must be coloured
    // before RoundScored is raised, or the title would show the previous round's colour.
    game->RoundScored.Add([g = engine::Ref<Game>(game), side = engine::Ref<ui::Text>(side)](const RoundResult&) {
        if (!g || !side) return;
        side->text = Localization::Default().Translate(g->MyTeamHoldsContract() ? "PointsUs" : "PointsThem");
        if (g->ScoreDescription) side->color = g->ScoreDescription->color;
    });
    scoreGo->SetActive(false);
    game->ScoreWindow = score;
    return ok;
}

void BuildSummaryAndCelebration(GameObject* canvas, GameObject* templates, Game* game) {
    GameObject* effectGo = GameObject::Create("ScoreEffect", canvas);
    auto* effect = effectGo->AddComponent<ScoreEffect>();
    // Dereferences the total score labels without a test, so BuildScoreBoard must have run for
    // this game.
    for (int t = 0; t < 2; ++t) {
        effect->ScoreBox[t] = game->TotalScore[t]->gameObject();
        effect->ScoreText[t] = game->TotalScore[t];
    }
    game->ScoreEffectManager = effect;

    // The summary: its title, a header over each column, the rows in a list and OK under them.
    const Localization& texts = Localization::Default();
    GameObject* summaryPanel = TableScene::Panel(canvas, "Summary", {0.5f, 0.5f}, {0, 0}, {700, 440}, kStyle);
    Label(summaryPanel, "Title", {0.5f, 1}, {0, -28}, {660, 36}, texts.Translate("Summery"), 26, kInk, true);
    struct Column {
        const char* name;
        const char* header;  // translation key; none for the empty icon column
        float x, width;
    };
    // Shared by the header and the row template, which keeps the two aligned. x is a column's left
    // edge while labels are placed by their centre: the Bid column at 175 with width 90 is centred
    // at 220. The last column ends at 675, inside the 680 wide row.
    const std::array<Column, 7> columns{{{"Icon", nullptr, 0, 0},
                                         {"Leader", "Leader", 20, 150},
                                         {"Bid", "PointsBid", 175, 90},
                                         {"Earned", "PointsEarned", 270, 100},
                                         {"Lost", "PointsLost", 375, 100},
                                         {"TotalUs", "TotalPointsUs", 480, 95},
                                         {"TotalThem", "TotalPointsThem", 580, 95}}};
    GameObject* header = Rect("Header", summaryPanel, {0.5f, 1}, {0, -72}, {680, 44});
    for (const Column& c : columns)
        if (c.header)
            Label(header, std::string(c.name) + "Header", {0, 0.5f}, {c.x + c.width / 2, 0}, {c.width, 44},
                  texts.Translate(c.header), 16, kInk, true);
    // The centre is 84 above the panel's bottom plus half the height of 256, so the list spans 84
    // to 340, between the OK button and the header. At 32 a row, eight rows are visible at once.
    GameObject* rows = Rect("SummeryEntryContent", summaryPanel, {0.5f, 0}, {0, 84 + 128}, {680, 256});
    auto* list = rows->AddComponent<ui::ScrollList>();
    list->rowHeight = 32;
    list->viewportHeight = 256;
    // The Close and Summary buttons toggle the panel through this Ref directly, without going
    // through the game.
    engine::Ref<GameObject> summaryRef(summaryPanel);
    Button(summaryPanel, "Close", {0.5f, 0}, {0, 40}, {140, 48}, "OK", [summaryRef] {
        if (summaryRef) summaryRef->SetActive(false);
    });
    summaryPanel->SetActive(false);
    game->SummeryEntryContent = rows;
    game->originalPosition = rows;
    // The pattern for one summary line, as wide as the list and as high as its rowHeight; change
    // these sizes together.
    GameObject* rowTemplate = Rect("SummeryEntry", templates, {0.5f, 1}, {0, 0}, {680, 32});
    auto* entry = rowTemplate->AddComponent<SummeryEntry>();
    std::array<ui::Text*, 7> cells{};
    for (std::size_t c = 0; c < columns.size(); ++c)
        cells[c] = Label(rowTemplate, columns[c].name, {0, 0.5f}, {columns[c].x + columns[c].width / 2, 0},
                         {columns[c].width, 30}, "", 18, kInk);
    // Cells are assigned by index, so the order must match columns above. The icon column has no
    // width or header, but its cell is still made so that Icon points to a text.
    entry->Icon = cells[0];
    entry->Leader = cells[1];
    entry->Bid = cells[2];
    entry->Earned = cells[3];
    entry->Lost = cells[4];
    entry->TotalUs = cells[5];
    entry->TotalThem = cells[6];
    game->SummeryEntryPrefab = rowTemplate;
    // Stands in the same column as the last trick button, 55 pixels higher; with both 48 high, a
    // gap of 7 remains. It stays hidden until the game shows it.
    ui::Button* summaryButton = Button(canvas, "SummeryButton", {1, 0}, {-90, 255}, {150, 48}, texts.Translate("Summery"), [summaryRef] {
        if (summaryRef) summaryRef->SetActive(true);
    });
    summaryButton->gameObject()->SetActive(false);
    game->SummeryButton = summaryButton->gameObject();

    GameObject* celebration =
        Label(canvas, "Celebration", {0.5f, 1}, {0, -140}, {600, 60}, "\u2605 \u2605 \u2605", 48, kGold)->gameObject();
    celebration->SetActive(false);
    game->Celebration = celebration;
}

// Gathers the pieces into the scene's record once all of them are built. The discard button is
// fetched through the game; if none was built, discardButton keeps its former value. The Lower and
// Higher steppers are not taken over.
void TableParts::KeepTable(const TableBase& base, const Game& game, const ModeButtons& modes, const BidButtons& bids) {
    animator = base.animator;
    data = base.data;
    reader = base.reader;
    bot = base.bot;
    for (int s = 0; s < 4; ++s) suitButtons[s] = modes.suits[s];
    sarasButton = modes.saras;
    narasButton = modes.naras;
    aceNarasButton = modes.aceNaras;
    confirmBidButton = bids.confirm;
    passBidButton = bids.pass;
    if (engine::GameObject* go = game.DiscardButton.get()) discardButton = go->GetComponent<ui::Button>();
    KeepDialogs(game);
}

}  // namespace table
}  // namespace Shelem
