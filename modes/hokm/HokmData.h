#pragma once
// The Hokm game record: the shared record plus the hakem (`CurrentLeader`), the seat that chooses
// trump. Its byte form is the shared head with the hakem in the game's own byte, then the scores;
// a blank record is 30 bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/AbstractData.h"

// Base of the Hokm record; gives no bytes of its own.
class AbstractHokmData : public AbstractData {
public:
    void ResetBackendData() override {}
    bool Deserialize(const std::vector<std::uint8_t>&) override { return false; }
    std::vector<std::uint8_t> Serialize() const override { return {}; }
};

namespace Hokm {

class ProtectedData final : public AbstractHokmData {
public:
    static constexpr std::size_t kBlankSize = 30;

    std::uint8_t CurrentLeader = 0;

    int GetCurrentLeader() const { return CurrentLeader; }
    void SetCurrentLeader(int PlayerId) { CurrentLeader = Low(PlayerId); }
    // The record dump; it shows all four hands.
    std::string LogValues(bool server) const;

    // Round start: the shared round fields reset; pool, last-trick winner, state, totals and
    // hakem stay.
    void ResetBackendData() override { ResetCommonFields(); }
    bool Deserialize(const std::vector<std::uint8_t>& bytes) override;
    std::vector<std::uint8_t> Serialize() const override;
};

}  // namespace Hokm
