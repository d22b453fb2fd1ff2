#pragma once
// The Shelem record's own fields and bid bookkeeping. A bid byte is 95 (no bid yet), a bid from
// the minimum bid up in steps of 5, or a pass: the last bid / 5, or 18 without a bid, so any
// value of 90 or less is a pass and five times it gives back the last bid (or 90).
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/AbstractData.h"

class AbstractShelemData : public AbstractData {
public:
    std::uint8_t player1Bid = 95, player2Bid = 95, player3Bid = 95, player4Bid = 95;
    std::uint8_t CurrentDealer = 0;

    void ResetBackendData() override {}
    bool Deserialize(const std::vector<std::uint8_t>&) override { return false; }
    std::vector<std::uint8_t> Serialize() const override { return {}; }

    // A value outside 0..255 is refused with a logged error and the old bid stays.
    virtual void PlaceBid(int bid);
    virtual int GetNumberOfPasses() const;
    virtual int GetBid() const;
    // Seat 0, 1 or 2; any other number gives seat 3's.
    virtual int GetBid(int player) const;
    virtual void PassPlayer();
    virtual int GetHighestBid() const;
    // The one seat that has not passed when exactly three have; 4 otherwise. Inline, from the bid
    // bytes: the rules and the bots ask for the leader at every card.
    virtual int GetLeaderId() const {
        // A pass is any byte up to Pass (Utils::IsItPassBid).
        const unsigned passed = unsigned{player1Bid <= BidValues::Pass} | unsigned{player2Bid <= BidValues::Pass} << 1 |
                                unsigned{player3Bid <= BidValues::Pass} << 2 | unsigned{player4Bid <= BidValues::Pass} << 3;
        // By the passed seats: the one left when three passed, else 4.
        constexpr std::uint8_t kLeft[16] = {4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 2, 4, 1, 0, 4};
        return kLeft[passed];
    }
    virtual void RemoveCardsFromLeader(const std::vector<std::uint8_t>& discards);
    virtual int GetCurrentDealer() const { return CurrentDealer; }
    virtual void RotateDealer();
    // The record dump; it shows all four hands.
    virtual std::string LogValues(bool server) const;

protected:
    std::uint8_t* BidOf(int player);
};
