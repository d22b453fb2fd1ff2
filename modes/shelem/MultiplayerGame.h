#pragma once
// The Shelem table of an online room: the shared online table (core/online/OnlineTable.h) with what
// only Shelem has. The master hands over the widow, applies the discards and scores the contract;
// bids, discards and the mode choice travel as calls through the server like the card plays.
#include <cstdint>
#include <string>
#include <vector>

#include "core/online/OnlineTable.h"
#include "modes/shelem/ShelemGame.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class NetworkStats;

namespace Shelem {

class MultiplayerGame : public OnlineTable<Game> {
public:
    // ---- scene references ----
    engine::Ref<NetworkStats> ShelemStat;

    // ---- overrides of the table controller ----
    void SetGameModeAndTrump(GameMode SelectedMode, Suits SelectedSuit) override;
    void OnBidReceived(std::uint8_t bid, std::uint8_t player_id, bool reset_time_reduction) override;
    void OnCardsDiscarded(std::vector<std::uint8_t> discards) override;
    void SendDiscardValues(std::vector<std::uint8_t> discard_values) override;

    // ---- overrides of the single-player table ----
    void OnRoundStarted() override;
    void OnBidSelectingNumber() override;
    void OnPlacingValidBid() override;
    void OnAddWidowCards() override;
    void OnWaitForLeader() override;
    void OnSelectGameMode() override;
    void OnSelectHokm() override;
    void OnTurnSelectingCard() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;
    void PlaceBid(int value) override;
    void OnDiscardClicked() override;

    // ---- receivers (after the sender check) ----
    void OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int playerId) override;
    void CreateSummeryRPC(std::uint8_t leader_id, std::uint8_t bid, std::int16_t earned, std::int16_t lost,
                          std::int16_t total_02, std::int16_t total_13);

    // The discards the master accepts: the rule set's count, all held by the contract holder, no
    // card twice. Logs why when it refuses.
    bool ValidDiscards(const std::vector<std::uint8_t>& discards);
    // A mode and trump the members accept: a mode of the game, a suit for Normal that the contract
    // holder holds. Logs why when it refuses.
    bool ValidModeChoice(std::uint8_t mode, std::uint8_t trump);
    // "Progress" for the totals a and b: min(100, 100 * max(max(a, b), |a - b|) / end score).
    static std::uint8_t Progress(int a, int b, int end_score);

protected:
    const char* TableName() const override { return "Shelem"; }
    const char* LeaderTitle() const override { return "contract holder"; }
    void RegisterGameCalls(net::Client& client) override;
    std::size_t ScoreChoices() const override;
    void ReadGameType(const net::Hashtable& props, int scoreIndex) override;
    void ReadTableOptions(const net::Hashtable& props) override;
    void ShowTableConfig() override;
    void OnMasterIdle() override;
    bool CheckRecord(const std::vector<std::uint8_t>& data, std::string& why) const override;
    void ReplaySnapshot() override;
    void MasterStartsGame() override;
    GameState StateAfterCard(bool trickDone) override;
    void CleanTrick() override;
    void RestoreTable() override;

    void ApplyGameMode(std::uint8_t mode, std::uint8_t trump);
    engine::Routine GameModeWhenReady(std::uint8_t mode, std::uint8_t trump);
    engine::Routine SendBidLater(int value, int seat);

    std::string gameTypeText_;
};

}  // namespace Shelem
