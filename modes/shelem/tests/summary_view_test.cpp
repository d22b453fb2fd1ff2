// The hand-log viewer reads the dumps of a real single-player Shelem table: the bots bid, discard
// and play for every seat, the record is dumped at the end of every trick, and each dump is laid
// out as the table played it: widow, every card under its seat, trump and mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/constants/Log.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/seats/CardPlayer.h"
#include "core/services/SinglePlayerOptions.h"
#include "testing/summary_view_rig.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Engine.h"
#include "platform/ui/widgets/Button.h"

namespace {

using summaryview::Capture;
using summaryview::Cards;

struct PlayedGame {
    std::vector<Capture> captures;
    std::vector<int> contracts;  // contract holder's seat and bid of each round: seat * 1000 + bid
    std::size_t rounds = 0;
};

// The local seat as a person would play it: the bots' bid, discards and card, and at the mode choice
// the best suit, or in turn a no-trump mode when the table offers them.
struct LocalSeat {
    Shelem::SinglePlayerSceneParts* p;
    bool nares;
    std::size_t modeChoices = 0;

    void Act() {
        Shelem::Game* game = p->game.get();
        if (!game || game->IsGameFinished) return;
        switch (game->gameState) {
            case GameState::TurnSelectingBid:
                if (game->IsLocalPlayer() && p->bidding && p->bidding->ControlsShown()) p->reader->RequestBet();
                break;
            case GameState::WaitForLeader:
                if (game->AmITheLeader() && game->CanDoAction && game->DiscardButton && game->DiscardButton->activeSelf())
                    Discard(game);
                break;
            case GameState::SelectGameMode:
                if (game->AmITheLeader() && game->GameModes && game->GameModes->activeSelf()) ChooseMode(game);
                break;
            case GameState::TurnSelectingCard:
                if (game->IsLocalPlayer() && game->CanDoAction) p->bot->RequestDecision();
                break;
            default: break;
        }
    }
    void Discard(Shelem::Game* game) {
        if (!game->IsSuperShelemContract()) {
            const Cards discards = p->reader->RequestDiscard(GameMode::Normal);
            std::vector<Card*> hand;
            for (const auto& ref : game->LocalPlayer()->DisplayingCards)
                if (Card* c = ref.get()) hand.push_back(c);
            for (Card* c : hand)
                if (std::find(discards.begin(), discards.end(), c->card_value) != discards.end()) c->OnCardClicked();
        }
        p->discardButton->Click();
        EXPECT_NE(game->gameState, GameState::WaitForLeader) << "the local seat's discards were refused";
    }
    void ChooseMode(Shelem::Game* game) {
        ui::Button* noTrump[] = {p->narasButton.get(), p->aceNarasButton.get(), p->sarasButton.get()};
        const std::size_t k = modeChoices++ % 4;
        if (nares && k < 3) {
            noTrump[k]->Click();
        } else {
            const int suit = static_cast<int>(p->data->BestSuit(*game->Leader));
            ASSERT_TRUE(suit >= 0 && suit < 4);
            p->suitButtons[std::size_t(suit)]->Click();
        }
        EXPECT_NE(game->gameState, GameState::SelectGameMode) << "the local seat's mode was refused";
    }
};

// Plays rounds of one game (rule set by `type`: 0 plain, 1 jokers, 2 no-trump modes offered) and
// dumps the server record after every fourth card of a round.
PlayedGame PlayAndDump(std::uint64_t seed, int type, std::size_t rounds) {
    PlayedGame run;
    engine::AppOptions options;
    options.name = "shelem-summary";
    options.seed = seed;
    options.echoLog = false;
    engine::App app(options);
    engine::App::Scope scope(app);
    ::Log::level() = LogLevel::Warning;
    SinglePlayerOptions::OnGameModeChange(type);
    SinglePlayerOptions::OnEndScoreChange(3);
    app.prefs().DeleteKey(Keys::PrePlay);
    Shelem::RegisterSinglePlayerScene(app);

    engine::Cluster cluster({&app});
    cluster.fastForward = true;
    app.LoadScene(Shelem::SinglePlayerSceneName);
    cluster.Step();  // the load happens at the end of this frame
    Shelem::SinglePlayerSceneParts* parts = Shelem::SinglePlayerSceneParts::Find();
    if (!parts || !parts->game || !parts->data || !parts->reader || !parts->bot || !parts->animator) {
        ADD_FAILURE() << "the Shelem scene lacks a part";
        return run;
    }
    parts->animator->Enabled = false;
    engine::Ref<Shelem::Game> table(parts->game.get());
    ShelemDataManager* dm = parts->data.get();
    LocalSeat seat{parts, type == 2};

    Capture round;
    std::size_t widow = 0;
    table->PostCardEvent.Add(
        [&, dm](std::uint8_t card) {
            const Cards& pool = dm->DrawPoolOfCards(true);
            const int player = dm->GetCurrentTurnPlayer(true);
            const std::size_t discards = std::size_t(table->GameConfig->NUMBER_OF_DISCARDS);
            if (pool.size() == discards + 1) {  // a round's first card: the contract holder leads
                round = Capture{};
                widow = discards;
                round.widow.assign(pool.begin(), pool.begin() + std::ptrdiff_t(discards));
                for (int s = 0; s < 4; ++s) round.dealt[std::size_t(s)] = *dm->PlayerCards(s, true);
                round.dealt[std::size_t(player)].push_back(card);
                run.contracts.push_back(player * 1000 + dm->GetBid(player, true));
            }
            round.plays.push_back({card, player});
            if (pool.size() != widow + round.plays.size()) {
                ADD_FAILURE() << "pool of " << pool.size() << " after " << round.plays.size() << " cards";
                return;
            }
            if (round.plays.size() % 4 != 0) return;
            round.dump = dm->ShelemData->LogValues(true);
            for (int s = 0; s < 4; ++s) round.hands[std::size_t(s)] = *dm->PlayerCards(s, true);
            round.trump = dm->GetCurrentTrump(true);
            round.mode = dm->GetGameMode(true);
            run.captures.push_back(round);
        },
        table.get());
    table->RoundScored.Add([&run](const Shelem::RoundResult&) { ++run.rounds; }, table.get());

    while (table && !table->IsGameFinished && run.rounds < rounds && app.time().time < 6 * 3600) {
        cluster.Step();
        seat.Act();
    }
    EXPECT_GE(run.rounds, rounds);
    EXPECT_EQ(app.log().ErrorCount(), 0u) << "the table itself logged errors";
    return run;
}

// Rewrites the contract holder's (the first card's seat's) bid line of the dump; false when the
// rule set's lowest bid is higher or the dump has no such line.
bool WithBid(Capture& c, int bid) {
    const bool jokers = c.widow.size() == 6;
    if (jokers || c.plays.empty()) return false;
    const std::string key = "\nplayer" + std::to_string(c.plays.front().seat) + "Bid=";
    const std::size_t at = c.dump.find(key);
    if (at == std::string::npos) return false;
    const std::size_t from = at + key.size();
    c.dump.replace(from, c.dump.find('\n', from) - from, std::to_string(bid));
    return true;
}

// Rounds of the three table types: every trick-end dump is laid out with the widow, each card under
// the seat that played it (so the viewer's trick winners are the table's) and the round's trump and
// mode; a seat's column and its hand in the dump make up the hand it began play with.
TEST(ShelemSummaryView, LaysOutEveryTrickOfRealRounds) {
    struct Case {
        std::uint64_t seed;
        int type;  // 0 plain, 1 jokers, 2 no-trump modes offered
    };
    const std::vector<Case> cases = {{21, 0}, {22, 0}, {23, 1}, {24, 1}, {25, 2}, {26, 2}};
    bool otherHolder = false, noTrumpMode = false, jokers = false, lowestBid = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " type " + std::to_string(c.type));
        const PlayedGame run = PlayAndDump(c.seed, c.type, 6);
        ASSERT_FALSE(run.captures.empty());
        for (int contract : run.contracts) otherHolder = otherHolder || contract / 1000 != 0;
        summaryview::ViewerRig rig;
        for (std::size_t i = 0; i < run.captures.size(); ++i) {
            const Capture& capture = run.captures[i];
            SCOPED_TRACE("dump " + std::to_string(i) + " after " + std::to_string(capture.plays.size()) + " cards");
            noTrumpMode = noTrumpMode || capture.mode != GameMode::Normal;
            jokers = jokers || std::any_of(capture.plays.begin(), capture.plays.end(),
                                           [](const summaryview::Play& p) { return Card::IsJoker(p.card); });
            rig.Check(capture, true);
            // The same round had its contract been the lowest bid, 100: the holder still leads.
            Capture lowest = capture;
            if (WithBid(lowest, 100)) {
                SCOPED_TRACE("contract of 100");
                rig.Check(lowest, true);
                lowestBid = lowestBid || capture.plays.front().seat != 0;
            }
            if (::testing::Test::HasFailure()) return;  // one broken layout says enough
        }
    }
    // The games reached the cases that matter: a contract holder other than seat 0, a no-trump
    // mode, jokers in play.
    EXPECT_TRUE(otherHolder);
    EXPECT_TRUE(noTrumpMode);
    EXPECT_TRUE(jokers);
    EXPECT_TRUE(lowestBid);
}

}  // namespace
