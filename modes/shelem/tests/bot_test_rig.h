#pragma once
// A headless Shelem table for the bot tests: a data manager with one record, the rule set, the
// card-play bot and the bidding bot, and the few table steps the bots rely on (a played card is
// recorded, reported to the bot, and the trick passes on or closes).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "testing/DataTestSupport.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "platform/engine/Engine.h"

namespace bot_rig {

using Cards = AbstractData::Cards;
constexpr Suits Sp = Suits::Spades, Di = Suits::Diamonds, Cl = Suits::Clubs, He = Suits::Hearts,
                No = Suits::NoSuits;
constexpr std::uint8_t JB = Card::JokerValueB, JR = Card::JokerValueR;
constexpr Ranks Two = Ranks::Two, Three = Ranks::Three, Four = Ranks::Four, Five = Ranks::Five,
                Six = Ranks::Six, Seven = Ranks::Seven, Eight = Ranks::Eight, Nine = Ranks::Nine,
                Ten = Ranks::Ten, Jack = Ranks::Jack, Queen = Ranks::Queen, King = Ranks::King,
                Ace = Ranks::Ace;
constexpr std::uint8_t C(Ranks r, Suits s) { return static_cast<std::uint8_t>(static_cast<int>(r) * 4 + static_cast<int>(s)); }

class ShelemBotRig : public ::testing::Test {
protected:
    void SetUp() override { Make(false); }

    void Make(bool joker) {
        if (joker) Var::Config() = std::make_shared<GameConfigurationJoker>();
        else Var::Config() = std::make_shared<GameConfigurationNormal>();
        dm = engine::GameObject::Create("data")->AddComponent<ShelemDataManager>();
        dm->initialize(Var::Config()->TOTAL_NUMBER_OF_CARDS, true);
        bot = engine::GameObject::Create("bot")->AddComponent<ShelemRuleBasedPlayer>();
        bot->DataManager = dm;
        bot->PlayCardCallback.Add([this](std::uint8_t c) { raised.push_back(c); });
        reader = engine::GameObject::Create("reader")->AddComponent<RuleBasedReader>();
        reader->DataManager = dm;
        reader->BidCallback.Add([this](int b) { bids.push_back(b); });
    }
    int D() const { return Var::Config()->NUMBER_OF_DISCARDS; }

    // `leader` holds the contract at `bid`; the others passed without bidding.
    void Contract(int leader, int bid) {
        for (int s = 0; s < 4; ++s) {
            dm->SetCurrentTurnPlayer(s);
            if (s == leader) dm->PlaceBid(bid);
            else dm->PassPlayer();
        }
    }
    void Bids(const std::vector<int>& b) {
        auto& r = *dm->ShelemData;
        r.player1Bid = static_cast<std::uint8_t>(b[0]);
        r.player2Bid = static_cast<std::uint8_t>(b[1]);
        r.player3Bid = static_cast<std::uint8_t>(b[2]);
        r.player4Bid = static_cast<std::uint8_t>(b[3]);
    }
    void Play(Suits trump, GameMode mode = GameMode::Normal) {
        dm->SetGameMode(mode);
        dm->SetCurrentTrump(trump);
    }
    void Hand(int seat, Cards cards) { *dm->Data->PlayerCards(seat) = std::move(cards); }
    // The pool as card play has it: the discards, the completed tricks, then the current trick
    // led by `lead` (whose cards also stand in the played-card slots).
    void Table(const Cards& discards, const Cards& tricks, int lead, const Cards& trick) {
        Cards pool = discards;
        pool.insert(pool.end(), tricks.begin(), tricks.end());
        dm->SetPoolOfCards(pool);
        for (int s = 0; s < 4; ++s) *dm->Data->PlayedCardSlot(s) = 255;
        for (std::size_t k = 0; k < trick.size(); ++k) {
            *dm->Data->PlayedCardSlot((lead + static_cast<int>(k)) % 4) = trick[k];
            dm->AddToPoolOfCards(trick[k]);
        }
        dm->SetCurrentSuit(trick.empty() ? No : Card::GetSuit(trick[0]));
        dm->SetCurrentTurnPlayer((lead + static_cast<int>(trick.size())) % 4);
    }
    std::uint8_t Decide() {
        raised.clear();
        bot->RequestDecision();
        EXPECT_EQ(raised.size(), 1u);
        return raised.empty() ? 255 : raised.back();
    }
    // The table's part of a card play.
    void PlayCard(std::uint8_t card) {
        dm->AddToPoolOfCards(card);
        dm->PlayCard(card);
        if (dm->GetCurrentSuit(true) == No) dm->SetCurrentSuit(Card::GetSuit(card));
        bot->CardHasBeenPlayed(card);
        if (dm->GetTurn(true) < 4) {
            dm->SwitchTurn();
            return;
        }
        int winner = 0;
        int points = Constants::TRICK_SCORE;
        for (int s = 0; s < 4; ++s) {
            points += Card::GetScore(dm->GetPlayedCard(s, true));
            if (dm->GetCardValue(s, true) > dm->GetCardValue(winner, true)) winner = s;
        }
        dm->AddToScore(winner, points);
        dm->ResetTrickData(winner);
    }

    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    ShelemDataManager* dm = nullptr;
    ShelemRuleBasedPlayer* bot = nullptr;
    RuleBasedReader* reader = nullptr;
    Cards raised;
    std::vector<int> bids;
};

}  // namespace bot_rig
