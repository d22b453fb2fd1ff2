#pragma once
// The Shelem game record and its byte form: the shared head, the four bid bytes, the scores.
// A blank record is 34 bytes; each card in the five lists adds one.
#include <cstdint>
#include <vector>

#include "modes/shelem/AbstractShelemData.h"

namespace Shelem {

class ProtectedData final : public AbstractShelemData {
public:
    static constexpr std::size_t kBlankSize = 34;

    // Round start: bids back to 95 and the shared round fields reset; pool, last-trick winner,
    // state, totals and dealer stay.
    void ResetBackendData() override;
    bool Deserialize(const std::vector<std::uint8_t>& bytes) override;
    std::vector<std::uint8_t> Serialize() const override;
};

}  // namespace Shelem
