#pragma once
// One row of the end-of-game summary: who held the contract, the bid, the round's points and
// the game totals as seen from the local side.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace ui {
class Text;
}

class SummeryEntry : public engine::Cloneable<SummeryEntry> {
public:
    engine::Ref<ui::Text> Icon, Leader, Bid, Earned, Lost, TotalUs, TotalThem;

    // leader_team: 0 the local player's side held the contract, 1 the other side (its earned and
    // lost points change columns).
    void Initialize(int leader_team, const std::string& leader, std::uint8_t bid, int earned, int lost,
                    std::int16_t total_us, std::int16_t total_them);
};
