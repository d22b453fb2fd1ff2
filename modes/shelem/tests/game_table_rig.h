#pragma once
// The single-player Shelem scene in a test app: built by its own builder, with a data manager
// that deals the decks a test queues (after the table's own shuffle, so the draws stay as they
// are), the default sounds, and helpers to click cards, bid buttons and the table's buttons while
// frames are stepped without sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/presentation/AudioManger.h"
#include "core/seats/CardPlayer.h"
#include "testing/DataTestSupport.h"
#include "core/util/Utils.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace shelem_table {

using Cards = std::vector<std::uint8_t>;
constexpr Suits Sp = Suits::Spades, Di = Suits::Diamonds, Cl = Suits::Clubs, He = Suits::Hearts;
inline std::uint8_t C(Ranks r, Suits s) { return Card::GetValue(r, s); }
inline Cards Of(Suits s, std::initializer_list<Ranks> ranks) {
    Cards out;
    for (Ranks r : ranks) out.push_back(C(r, s));
    return out;
}
inline Cards Join(std::initializer_list<Cards> parts) {
    Cards out;
    for (const Cards& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Cards Sorted(Cards c) {
    std::sort(c.begin(), c.end());
    return c;
}

// A deck as the table deals it: the deal takes 12 cards from the back for seat 0, then seat 1,
// 2 and 3; what stays in front is the widow.
inline Cards Deck(const Cards& widow, const Cards& s0, const Cards& s1, const Cards& s2, const Cards& s3) {
    return Join({widow, s3, s2, s1, s0});
}

// Deals the queued decks; remembers whether each shuffle was asked to be a full reshuffle.
class ScriptedDataManager : public ShelemDataManager {
public:
    std::deque<Cards> decks;
    std::vector<bool> riffleAtShuffle;
    int shuffles = 0;
    void Shuffle(int seed) override {
        ++shuffles;
        riffleAtShuffle.push_back(RiffleShuffle);
        ShelemDataManager::Shuffle(seed);
        if (!decks.empty()) {
            Data->SetPoolOfCards(decks.front());
            decks.pop_front();
        }
    }
};

// The bottom seat holds eight top Spades and three Aces; the widow has four more Spades. The bots
// hold no Ace and no suit longer than five cards, so seats 1 and 2 pass, seat 3 bids the
// minimum + 10 over its passed partner, and then passes under the player's Shelem bid.
struct ShelemHand {
    using R = Ranks;
    Cards widow = Of(Sp, {R::Six, R::Five, R::Four, R::Three});
    Cards s0 = Join({Of(Sp, {R::Ace, R::King, R::Queen, R::Jack, R::Ten, R::Nine, R::Eight, R::Seven}),
                     Of(He, {R::Ace, R::King}), Of(Di, {R::Ace}), Of(Cl, {R::Ace})});
    Cards s1 = Join({Of(He, {R::Queen, R::Jack, R::Ten, R::Nine}), Of(Di, {R::King, R::Queen, R::Jack, R::Ten}),
                     Of(Cl, {R::King, R::Queen, R::Jack, R::Ten})});
    Cards s2 = Join({Of(He, {R::Eight, R::Seven, R::Six, R::Five}), Of(Di, {R::Nine, R::Eight, R::Seven, R::Six}),
                     Of(Cl, {R::Nine, R::Eight, R::Seven}), Of(Sp, {R::Two})});
    Cards s3 = Join({Of(He, {R::Four, R::Three, R::Two}), Of(Di, {R::Five, R::Four, R::Three, R::Two}),
                     Of(Cl, {R::Six, R::Five, R::Four, R::Three, R::Two})});
    Cards deck() const { return Deck(widow, s0, s1, s2, s3); }
    // Two Aces and two blank Spades: one trick of 5 plus 20 points.
    Cards discards = {C(R::Ace, Di), C(R::Ace, Cl), C(R::Four, Sp), C(R::Three, Sp)};
};

class ShelemTable : public ::testing::Test {
protected:
    engine::App app{Options()};
    engine::App::Scope scope{app};
    LogProbe log{app};
    engine::Cluster cluster{{&app}, 1.0f / 60};
    Shelem::SinglePlayerSceneParts* parts = nullptr;
    Shelem::Game* game = nullptr;
    ScriptedDataManager* data = nullptr;
    std::vector<Shelem::RoundResult> rounds;
    std::vector<int> botBids;  // every bid the bidding bot raised

    static engine::AppOptions Options() {
        engine::AppOptions o;
        o.name = "shelem-table";
        o.echoLog = false;
        o.seed = 11;
        return o;
    }

    void SetUp() override {
        cluster.fastForward = true;
        Utils::AppVersion() = "Shelem_test";
        AudioManger::CreateDefault();
        ui::AudioClips::ClearHistory();
    }

    // Builds the scene; stored options must be written before.
    void Open() {
        Shelem::BuildSinglePlayerScene(app);
        parts = Shelem::SinglePlayerSceneParts::Find();
        ASSERT_NE(parts, nullptr);
        game = parts->game.get();
        data = engine::GameObject::Create("ScriptedData")->AddComponent<ScriptedDataManager>();
        game->DataManager = data;
        parts->reader->DataManager = data;
        parts->bot->DataManager = data;
        game->RoundScored.Add([this](const Shelem::RoundResult& r) { rounds.push_back(r); });
        parts->reader->BidCallback.Add([this](int b) { botBids.push_back(b); });
    }

    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 100000) {
        return cluster.RunUntil(pred, maxFrames);
    }
    void RunFor(double seconds) { cluster.RunFor(seconds); }
    bool InState(GameState s) const { return game->gameState == s; }
    // Until the table waits in the state with nothing else pending for a while.
    bool Reach(GameState s) {
        return RunUntil([&] { return InState(s); });
    }

    Cards Hand(int seat) const { return *data->Data->PlayerCards(seat); }
    Cards Pool() const { return data->Data->GetPoolOfCards(); }
    CardPlayer* Seat(int i) const { return game->GamePlayers[i].get(); }

    Card* HandCard(std::uint8_t value) const {
        for (const auto& ref : game->LocalPlayer()->DisplayingCards)
            if (Card* c = ref.get(); c && c->card_value == value) return c;
        return nullptr;
    }
    void ClickCard(std::uint8_t value) {
        Card* c = HandCard(value);
        ASSERT_NE(c, nullptr) << "no card " << Card::GetDescription(value) << " in the bottom hand";
        c->OnCardClicked();
    }
    ui::Button* BidButton(int bid) const {
        engine::GameObject* parent = parts->bidding->ButtonParent.get();
        if (!parent) return nullptr;
        for (auto& child : parent->children())
            if (!child->IsDestroying() && child->name == std::to_string(bid)) return child->GetComponent<ui::Button>();
        return nullptr;
    }
    int SoundCount(const std::string& name) const {
        int n = 0;
        for (const auto& s : ui::AudioClips::History())
            if (s.clip == "Sounds/" + name) ++n;
        return n;
    }
    int TotalUs() const { return data->GetTotalScore(0, false); }
    int TotalThem() const { return data->GetTotalScore(1, false); }
};

}  // namespace shelem_table
