#pragma once
// The data manager of both Shelem tables: the two Shelem records, bidding, contract holder and
// dealer routed to the chosen record, and the two Shelem card rules (legal card, and whether the
// turn seat's side takes the remaining tricks without play).
#include <memory>

#include "core/data/AbstractDataManager.h"
#include "modes/shelem/ShelemData.h"

class ShelemDataManager : public AbstractDataManager {
public:
    using AbstractDataManager::GetBid;

    std::shared_ptr<Shelem::ProtectedData> ShelemData;        // same object as Data
    std::shared_ptr<Shelem::ProtectedData> ShelemDataClient;  // same object as ClientData

    void initialize(int TotalNumberOfCards, bool solo_play) override;
    void PassPlayer() override;
    void PlaceBid(int bid) override;
    int GetBid(int player, bool server) override;
    int GetNumberOfPasses(bool server) override;
    int GetHighestBid(bool server) override;
    int GetCurrentLeader(bool server) override;
    void RemoveCardsFromLeader(const Cards& cards) override;
    int GetCurrentDealer(bool server) override;
    void RotateDealer() override;
    // Writes the record dump in debug builds only: it shows every hand.
    void ShowBackendLog(bool server) override;
    bool CanPlayThisCard(std::uint8_t selectedCard) override;
    bool CheckIfTheWinnerGetsTheRest() override;

private:
    Shelem::ProtectedData& ShelemRecord(bool server) { return server ? *ShelemData : *ShelemDataClient; }
};
