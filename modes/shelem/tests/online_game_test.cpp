// Whole online Shelem games between four apps: the records every member goes through match.
#include "modes/shelem/tests/online_shelem_rig.h"

namespace shelemonline {
namespace {

TEST_F(OnlineShelem, FourPlayersPlayAWholeGameThroughTheSameRecords) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

}  // namespace
}  // namespace shelemonline
