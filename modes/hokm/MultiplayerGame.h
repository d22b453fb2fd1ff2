#pragma once
// The Hokm table of an online room: the shared online table (core/online/OnlineTable.h) with what
// only Hokm has. The master finds the hakem by the first ace of a face-up deal, applies the
// hakem's trump choice with the weighted deal of the other cards and scores hands by tricks.
#include <cstdint>
#include <vector>

#include "core/online/OnlineTable.h"
#include "modes/hokm/HokmGame.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class MessageManager;

namespace Hokm {

class MultiplayerGame : public OnlineTable<Game> {
public:
    // ---- scene references ----
    engine::Ref<MessageManager> MyMessageManager;
    engine::Ref<engine::GameObject> HostSign;
    engine::Ref<ui::Text> ConnectionStatusText;

    // ---- overrides ----
    void SetGameModeAndTrump(GameMode mode, Suits suit) override;
    void OnFirstRound() override;
    void OnRoundStarted() override;
    void OnSelectHokm() override;
    void OnDealCards() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;

    engine::Routine ShowChatButton(float duration);
    void TestChat();

    // ---- receivers (after the sender check) ----
    void OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int seat) override;

    // A mode and trump every member accepts: a mode of the table, a suit for Normal that the
    // hakem holds. Logs why when it refuses.
    bool ValidModeChoice(std::uint8_t mode, std::uint8_t trump);
    // "Progress" of a Hokm game: min(100, 100 * the higher total / end score).
    static std::uint8_t Progress(int a, int b, int end_score);
    // The rewards of a hand won by the local team: the hand's points (1, 2 or 3), given the
    // tricks the losers took and whether the hakem sits among them.
    static int HandPoints(int loserTricks, bool hakemLost);

protected:
    const char* TableName() const override { return "Hokm"; }
    const char* LeaderTitle() const override { return "hakem"; }
    // ---- the room and the records ----
    std::size_t ScoreChoices() const override;
    void ReadGameType(const net::Hashtable& props, int scoreIndex) override;
    void ShowTableConfig() override;
    // ---- the flow: the master deals and shuffles at the game start ----
    void MasterStartsGame() override;
    void OnMasterIdle() override;
    bool CheckRecord(const std::vector<std::uint8_t>& data, std::string& why) const override;
    void ReplaySnapshot() override;
    // ---- card play: the hakem's hand ends at seven tricks ----
    void CleanTrick() override;
    GameState StateAfterCard(bool trickDone) override;
    // ---- restore and game end ----
    void RestoreTable() override;
    bool BroadcastOnRestore() const override;
    void SyncWonTricks(bool server) override;
    void BeforeGameEnd() override;

    engine::Routine FinishAfterHakem(std::vector<std::uint8_t> pool);
    engine::Routine FinishAfterRest(std::vector<std::uint8_t> values);
};

}  // namespace Hokm
