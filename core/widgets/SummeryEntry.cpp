/*
 * Writes one round into a summary row, choosing the columns by the side that held the contract and
 * the colours by the result.
 */
#include "core/widgets/SummeryEntry.h"

#include "core/widgets/OwnWidget.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Set(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
void Paint(const engine::Ref<ui::Text>& t, engine::Color c) {
    if (t) t->color = c;
}
}  // namespace

void SummeryEntry::Initialize(int leader_team, const std::string& leader, std::uint8_t bid, int earned, int lost,
                              std::int16_t total_us, std::int16_t total_them) {
    for (auto* r : {&Icon, &Leader, &Bid, &Earned, &Lost, &TotalUs, &TotalThem}) widgets::KeepOwn(*r, gameObject());
    // With leader_team 1, 100 earned and 30 lost, the Earned column shows 30 and the Lost column
    // 100.
    const bool swap = leader_team == 1;
    Set(Earned, std::to_string(swap ? lost : earned));
    Set(Lost, std::to_string(swap ? earned : lost));

    Set(Leader, leader);
    // The colour follows the values before the swap, and the lowest limit is tested first: -250 is
    // magenta, -50 red, 80 with points lost green, and 80 with none lost blue.
    if (earned <= -200) Paint(Leader, {1, 0, 1, 1});
    else if (earned < 0) Paint(Leader, {1, 0, 0, 1});
    else if (lost != 0) Paint(Leader, {0, 1, 0, 1});
    else Paint(Leader, {0, 0, 1, 1});

    Set(Bid, std::to_string(bid));
    Set(TotalUs, std::to_string(total_us));
    Set(TotalThem, std::to_string(total_them));
    // Equal totals keep the colours the texts already have.
    if (total_us > total_them) {
        Paint(TotalUs, {0, 1, 0, 1});
        Paint(TotalThem, {1, 0, 0, 1});
    } else if (total_us < total_them) {
        Paint(TotalUs, {1, 0, 0, 1});
        Paint(TotalThem, {0, 1, 0, 1});
    }
    Set(Icon, "");
}
