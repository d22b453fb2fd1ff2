// The stall watch: a new record restarts the clock, a record shown again does not; the first stall
// asks for a recovery, the second in a row gives up, once.
#include <gtest/gtest.h>

#include "core/online/StallWatch.h"

namespace {

using V = StallWatch::Verdict;
using Bytes = std::vector<std::uint8_t>;

TEST(StallWatchTest, RecoversOnceThenGivesUpOnceUnlessANewRecordIsShown) {
    StallWatch w;
    w.Shown(Bytes{1});
    EXPECT_EQ(w.Tick(9, true, 10), V::Fine);
    EXPECT_EQ(w.Tick(2, true, 10), V::Recover);
    // The same record again, or a replay without one, is no progress.
    w.Shown(Bytes{1});
    w.Shown(std::nullopt);
    EXPECT_EQ(w.Tick(10, true, 10), V::Fine);
    EXPECT_EQ(w.Tick(1, true, 10), V::GiveUp);
    EXPECT_EQ(w.Tick(100, true, 10), V::Fine);
    // A new record starts everything again.
    w.Shown(Bytes{2});
    EXPECT_EQ(w.Tick(11, true, 10), V::Recover);
    w.Shown(Bytes{3});
    EXPECT_EQ(w.Tick(11, true, 10), V::Recover);
}

TEST(StallWatchTest, TheClockRestartsWhileNotWatching) {
    StallWatch w;
    EXPECT_EQ(w.Tick(9, true, 10), V::Fine);
    EXPECT_EQ(w.Tick(50, false, 10), V::Fine);  // paused, or out of the room
    EXPECT_EQ(w.Tick(9, true, 10), V::Fine);
    EXPECT_FLOAT_EQ(w.Stalled(), 9);
    EXPECT_EQ(w.Tick(2, true, 10), V::Recover);
}

}  // namespace
