/*
 * Turns a pasted Shelem or Hokm hand log into card faces on a board. Each of the two update
 * methods first has ReadLog refresh info, Mode and Trump, then reads the card pool and passes it
 * to LayTricks. LayTricks lets GameSummeryParser work out seats and winners, calling back into
 * GetCardValue and SuitOf. Those callbacks read Mode and Trump, so the log must be read before any
 * trick is laid. The rank tables filled by Start must exist before either update runs. Update is
 * separate and only pans the board while the pointer is held.
 */
#include "core/diagnostics/GameSummery.h"

#include "core/constants/Log.h"
#include "core/diagnostics/GameSummeryParser.h"
#include "core/presentation/ImageManager.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Input.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/InputField.h"

// Fills the rank tables that GetCardValue searches. NormalMode rises with the rank, NarasMode
// falls with it so low ranks beat high ones, and AceNarasMode falls too but lifts the ace to 13,
// above every other rank.
void GameSummery::Start() {
    for (int r = int(Ranks::Two); r <= int(Ranks::Ace); ++r) {
        NormalMode[Ranks(r)] = r + 2;
        NarasMode[Ranks(r)] = 13 - r;
        AceNarasMode[Ranks(r)] = r == int(Ranks::Ace) ? 13 : 12 - r;
    }
    // The jokers get entries in NormalMode alone, above the suited ranks and with JokerR over
    // JokerB. A rank absent from the table in use makes GetCardValue log an error and give -1.
    NormalMode[Ranks::JokerB] = 15;
    NormalMode[Ranks::JokerR] = 16;
    info.clear();
}

void GameSummery::Update() {
    const auto& input = engine::Input::Current();
    const auto& device = engine::App::Current().device();
    // A screen size of zero or less is replaced by 1, which keeps the divisions below defined.
    const float w = device.screenWidth > 0 ? float(device.screenWidth) : 1;
    const float h = device.screenHeight > 0 ? float(device.screenHeight) : 1;
    const engine::Vec2 pointer{input.pointerPosition.x / w, input.pointerPosition.y / h};
    // The first frame of a press only records where the pointer and the board are. Later frames
    // measure from those two, so rounding does not build up over a long drag.
    if (input.pointerDown && !isDragging) {
        isDragging = true;
        dragOrigin = pointer;
        offset = transform().position();
    } else if (input.pointerDown) {
        engine::Vec3 p = offset;
        // Only x moves. With panSpeed 10, a drag across half the screen width shifts the board by
        // 0.5 * 10 = 5 units.
        p.x += (pointer.x - dragOrigin.x) * panSpeed;
        transform().SetPosition(p);
    } else {
        isDragging = false;
    }
}

ImageManager& GameSummery::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

Suits GameSummery::SuitOf(std::uint8_t card) const {
    // A joker belongs to the log's trump, as it does at the table.
    if (Card::IsJoker(card)) return Trump;
    // The remainder by 4 gives the suit, so card 6 has suit number 2. Bytes from JokerValueB up
    // that are not jokers have no suit.
    return card < Card::JokerValueB ? Suits(card % 4) : Suits::NoSuits;
}

// Places a card in one of three bands so that a single integer comparison decides a trick: trump
// adds 100, the led suit adds 50 and any other suit adds nothing. The jokers' 15 and 16 are small
// enough not to cross a band.
int GameSummery::GetCardValue(std::uint8_t card, Suits led) const {
    if (card == 255) {
        engine::Debug::LogError("Trying to get the card value of current player but it has not played card yet");
        return -1;
    }
    // Saras has no table of its own and ranks cards as Normal does.
    const auto& table = Mode == GameMode::Naras ? NarasMode : Mode == GameMode::AceNaras ? AceNarasMode : NormalMode;
    auto it = table.find(Card::GetRank(card));
    if (it == table.end()) {
        engine::Debug::LogError("Card " + std::to_string(card) + " has no value in mode " + ToString(Mode));
        return -1;
    }
    const Suits suit = SuitOf(card);
    // Trump is tested before the led suit, so a trump lead still counts as trump. SuitOf gives a
    // joker the trump suit, which puts JokerR at 16 + 100 = 116 in Normal mode.
    if (suit == Trump) return it->second + 100;
    // With no led suit, a card that is not trump is valued as if its own suit had been led.
    if (led == Suits::NoSuits || suit == led) return it->second + 50;
    return it->second;
}

void GameSummery::SetFaceUp(Card* card, int value) {
    // The value is both the card byte and the index into the chosen front set, so both indexes are
    // checked before anything is changed. A bad index leaves the card as it was.
    const auto& sets = Images().CardFront;
    const bool known = CardFrontIndex >= 0 && std::size_t(CardFrontIndex) < sets.size() && value >= 0 &&
                       std::size_t(value) < sets[std::size_t(CardFrontIndex)].Cards.size();
    if (!known) {
        engine::Debug::LogError("Invalid SetFaceUp " + std::to_string(value) + " is out of index");
        return;
    }
    // An empty slot is skipped quietly, but only after the index check, so a bad value is reported
    // even when there is no card to show it.
    if (!card) return;
    card->SetCardValue(std::uint8_t(value));
    card->SetFaceUp(true);
    card->UpdateSprite(sets[std::size_t(CardFrontIndex)].Cards[std::size_t(value)]);
}

void GameSummery::SetFaceDown(Card* card) {
    if (!card) return;
    const auto& backs = Images().CardBack;
    card->SetFaceUp(false);
    // With an index outside the back set, the card is still marked face down but keeps its current
    // sprite.
    if (CardBackIndex >= 0 && std::size_t(CardBackIndex) < backs.size())
        card->UpdateSprite(backs[std::size_t(CardBackIndex)]);
}

void GameSummery::ReadLog(const std::string& text) {
    // Keys are merged into info before ShowTrump looks them up; lines, by contrast, is replaced
    // with each log.
    lines = GameSummeryParser::ReadLines(text, info);
    ShowTrump();
}

void GameSummery::ShowTrump() {
    // Every marker is hidden first, so those lit for the previous log do not remain beside the new
    // ones.
    for (auto* marker : {&Diamond, &Hearts, &Spades, &Clubs, &Naras, &AceNaras, &Saras})
        if (*marker) (*marker)->SetActive(false);
    auto show = [](engine::Ref<engine::GameObject>& marker) {
        if (marker) marker->SetActive(true);
    };
    auto trump = info.find("CurrentTrump");
    // A value that names no suit leaves Trump unchanged and lights no suit marker. Mode is handled
    // the same way below.
    if (auto suit = GameSummeryParser::TrumpOf(trump == info.end() ? "" : trump->second)) {
        Trump = *suit;
        switch (Trump) {
            case Suits::Diamonds: show(Diamond); break;
            case Suits::Spades: show(Spades); break;
            case Suits::Clubs: show(Clubs); break;
            case Suits::Hearts: show(Hearts); break;
            case Suits::NoSuits: break;
        }
    }
    auto mode = info.find("CurrentGameMode");
    if (auto m = GameSummeryParser::ModeOf(mode == info.end() ? "" : mode->second)) {
        Mode = *m;
        switch (Mode) {
            case GameMode::Naras: show(Naras); break;
            case GameMode::AceNaras: show(AceNaras); break;
            case GameMode::Saras: show(Saras); break;
            case GameMode::Normal: break;
        }
    }
    engine::Debug::LogWarning("GameMode is " + ToString(Mode));
    engine::Debug::LogWarning("Trump is " + ToString(Trump));
}

std::optional<std::vector<std::uint8_t>> GameSummery::ReadPool() {
    auto it = info.find("poolOfCards");
    if (it == info.end()) {
        engine::Debug::LogError("The log has no poolOfCards");
        return std::nullopt;
    }
    std::string error;
    auto pool = GameSummeryParser::ParsePool(it->second, error);
    if (!pool) engine::Debug::LogError(error);
    return pool;
}

void GameSummery::InvalidCount(std::size_t n) {
    if (ErrorDialog) ErrorDialog->Show("", "Invalid number of cards " + std::to_string(n));
}

void GameSummery::LayTricks(const std::vector<std::uint8_t>& pool, std::size_t first, int leader) {
    // The callbacks bind the parser to this viewer's current Mode and Trump. They capture this and
    // are used only during the call.
    auto tricks = GameSummeryParser::Tricks(
        pool, first, leader, [this](std::uint8_t c, Suits led) { return GetCardValue(c, led); },
        [this](std::uint8_t c) { return SuitOf(c); });
    for (const auto& t : tricks) {
        engine::Debug::LogWarning("Winner is " + std::to_string(t.leader));
        for (const auto& p : t.cards) {
            Log::Debug("Setting " + Card::GetDescription(p.card) + " to card " + std::to_string(p.cell) +
                       " for player " + std::to_string(p.seat));
            // A pool longer than the board can still be shown in part: a card without a cell is
            // logged and skipped, and the rest are placed.
            if (std::size_t(p.cell) >= Cards.size()) {
                engine::Debug::LogError("The viewer has no cell " + std::to_string(p.cell));
                continue;
            }
            SetFaceUp(Cards[std::size_t(p.cell)].get(), p.card);
        }
    }
}

// The leader and the pool are both checked before any card is turned, so a log that fails there
// changes the trump and mode markers but not the faces.
void GameSummery::UpdateCardsShelem() {
    ReadLog(SummeryShelem ? SummeryShelem->text() : std::string());
    std::string error;
    auto leader = GameSummeryParser::FirstLeader(info, error);
    if (!leader) {
        engine::Debug::LogError(error);
        return;
    }
    // The leader's seat number is also the cell of that seat in the first trick, so this tints the
    // card that opens the play.
    if (std::size_t(*leader) < Cards.size() && Cards[std::size_t(*leader)]) {
        if (auto* r = Cards[std::size_t(*leader)]->gameObject()->GetComponent<ui::SpriteRenderer>())
            r->color = engine::Color(1, 0, 0, 1);
    }
    auto pool = ReadPool();
    if (!pool) return;
    // The pool starts with the widow. A pool of 52 gives a widow of 4 and one of 54 a widow of 6,
    // leaving 48 cards or 12 tricks in both cases.
    const int widow = GameSummeryParser::WidowSize(pool->size());
    if (widow == 0) return InvalidCount(pool->size());
    // All widow slots are turned down first, so a widow of four does not leave faces from an
    // earlier widow of six in the last two.
    for (auto& c : WidowCards) SetFaceDown(c.get());
    for (int i = 0; i < widow && std::size_t(i) < WidowCards.size(); ++i) SetFaceUp(WidowCards[std::size_t(i)].get(), (*pool)[std::size_t(i)]);
    LayTricks(*pool, std::size_t(widow), *leader);
}

void GameSummery::UpdateCardsHokm() {
    ReadLog(SummeryHokm ? SummeryHokm->text() : std::string());
    auto pool = ReadPool();
    if (!pool) return;
    // Hokm has no widow, so the whole pool must divide into tricks of four; 52 cards make 13
    // tricks. An empty pool passes this test and lays nothing.
    if (pool->size() % 4 != 0) return InvalidCount(pool->size());
    LayTricks(*pool, 0, GameSummeryParser::HokmFirstLeader(info));
}
