#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/util/Utils.h"
#include "modes/shelem/tests/bot_test_rig.h"

namespace {

using namespace bot_rig;

// Whole rounds on random deals with the bots in every seat: every bid is a pass or a bid in
// steps of 5, every discard set is the widow's size and comes out of the holder's hand, and
// every card the card-play bot raises is one the seat holds and the rules allow.
class BotPropertyTest : public ShelemBotRig {
protected:
    struct Tally {
        int rounds = 0, decisions = 0;
    };

    // Bids round the table until three seats have passed; false for a redeal.
    bool Bidding(int dealer) {
        dm->SetCurrentTurnPlayer(dealer);
        for (int guard = 0; guard < 200 && dm->GetNumberOfPasses(true) < 3; ++guard) {
            const int seat = dm->GetCurrentTurnPlayer(true);
            if (Utils::IsItPassBid(dm->GetBid(seat, true))) {
                dm->SwitchTurn();
                continue;
            }
            bids.clear();
            reader->RequestBet();
            EXPECT_EQ(bids.size(), 1u);
            if (bids.empty()) return false;
            const int bid = bids[0];
            const auto& config = *Var::Config();
            EXPECT_TRUE(bid == BidValues::Pass ||
                        (bid >= config.MIN_BID && bid <= config.TOTAL_SCORE + 5 && bid % 5 == 0))
                << "bid " << bid;
            // The table's rule: a pass, or a bid not above the highest, passes the seat.
            if (bid == BidValues::Pass || dm->GetHighestBid(true) >= bid) dm->PassPlayer();
            else dm->PlaceBid(bid);
            dm->SwitchTurn();
        }
        const int leader = dm->GetCurrentLeader(true);
        return leader != 4 && dm->GetBid(leader, true) != BidValues::NoBid;
    }

    void Discarding(int leader) {
        dm->AddWidowCardsValuesToPlayer(leader, D());
        dm->SetCurrentTurnPlayer(leader);
        const Cards hand = *dm->PlayerCards(leader, true);
        const Cards discards = reader->RequestDiscard(GameMode::Normal);
        ASSERT_EQ(static_cast<int>(discards.size()), D());
        EXPECT_EQ(std::set<std::uint8_t>(discards.begin(), discards.end()).size(), discards.size());
        for (std::uint8_t c : discards) {
            EXPECT_NE(std::find(hand.begin(), hand.end(), c), hand.end()) << Card::GetDescription(c);
            EXPECT_FALSE(Card::IsJoker(c));
        }
        dm->RemoveCardsFromLeader(discards);
        ASSERT_EQ(dm->PlayerCards(leader, true)->size(), 12u);
    }

    void CardPlay(int leader, Tally& tally) {
        dm->SetCurrentTurnPlayer(leader);
        for (int k = 0; k < 48; ++k) {
            const int seat = dm->GetCurrentTurnPlayer(true);
            const Cards hand = *dm->PlayerCards(seat, true);
            const std::uint8_t card = Decide();
            ++tally.decisions;
            ASSERT_NE(card, 255) << "seat " << seat << " decision " << k;
            ASSERT_NE(std::find(hand.begin(), hand.end(), card), hand.end())
                << "seat " << seat << " played " << Card::GetDescription(card) << " it does not hold";
            ASSERT_TRUE(dm->CanPlayThisCard(card))
                << "seat " << seat << " played " << Card::GetDescription(card) << " against the rules";
            PlayCard(card);
        }
        EXPECT_TRUE(dm->Data->RoundFinished());
    }

    void Rounds(bool joker, int deals, std::uint64_t seed, Tally& tally) {
        Make(joker);
        std::vector<GameMode> modes{GameMode::Normal, GameMode::Saras};
        if (!joker) modes.insert(modes.end(), {GameMode::Naras, GameMode::AceNaras});
        for (int deal = 0; deal < deals; ++deal) {
            dm->ResetRoundData();
            bot->ResetRoundData();
            dm->SetCurrentTrump(No);
            dm->Shuffle(static_cast<int>(seed) + deal);
            const int dealer = deal % 4;
            for (int k = 0; k < 4; ++k) dm->DealCardsToPlayer((dealer + k) % 4, 12, true);
            if (!Bidding(dealer)) continue;
            const int leader = dm->GetCurrentLeader(true);
            Discarding(leader);
            if (HasFailure()) return;
            const GameMode mode = modes[static_cast<std::size_t>(app.random().Range(0, static_cast<int>(modes.size())))];
            dm->SetGameMode(mode);
            dm->SetCurrentTrump(mode == GameMode::Normal ? dm->BestSuit(leader) : No);
            CardPlay(leader, tally);
            if (HasFailure()) return;
            ++tally.rounds;
        }
    }
};

TEST_F(BotPropertyTest, BotsOnlyPlayCardsTheyHoldAndMayPlay) {
    Tally plain, joker;
    Rounds(false, 250, 1000, plain);
    Rounds(true, 250, 5000, joker);
    EXPECT_GT(plain.rounds, 150);
    EXPECT_GT(joker.rounds, 150);
    // The strategy itself keeps to the rules: the fallback for an unplayable choice never fires.
    EXPECT_EQ(log.Warnings("can't play; playing a legal card"), 0);
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
