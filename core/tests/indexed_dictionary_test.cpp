/*
 * Checks that IndexedDictionary keeps its entries in arrival order while also giving access by
 * key, by position and sorted by key. The fixture starts from three entries whose arrival and key
 * orders differ, and the helpers turn a walk over the dictionary into a plain vector for
 * comparison. Two rules run through the tests: a refused call leaves the contents unchanged, and a
 * change to the list of keys makes a running enumeration fail at its next step, while a change to
 * a value does not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/util/IndexedDictionary.h"

namespace {

using Dict = IndexedDictionary<std::string, int>;
using Entries = std::vector<std::pair<std::string, int>>;

Entries InOrder(const Dict& d) {
    Entries out;
    for (const auto& [k, v] : d) out.emplace_back(k, v);
    return out;
}
Entries ByKey(const Dict& d) {
    Entries out;
    for (const auto& [k, v] : d.OrderedByKey()) out.emplace_back(k, v);
    return out;
}
std::vector<int> ValuesOf(const Dict& d) {
    std::vector<int> out;
    for (int v : d.Values()) out.push_back(v);
    return out;
}

class IndexedDictionaryTest : public ::testing::Test {
protected:
    // B arrives before A on purpose: with keys added alphabetically, a container that sorted its
    // entries would pass the arrival-order checks too.
    void SetUp() override {
        d.Set("B", 2);
        d.Set("A", 1);
        d.Set("C", 3);
    }
    Dict d;
};

TEST_F(IndexedDictionaryTest, KeepsArrivalOrderAndUpdatesInPlace) {
    EXPECT_EQ(InOrder(d), (Entries{{"B", 2}, {"A", 1}, {"C", 3}}));
    EXPECT_EQ(ByKey(d), (Entries{{"A", 1}, {"B", 2}, {"C", 3}}));

    d.Set("A", 10);
    // The indexer gives write access to the stored value, so the addition turns 3 into 33 without
    // moving the entry.
    d["C"] += 30;
    d.Set("D", 4);
    EXPECT_EQ(InOrder(d), (Entries{{"B", 2}, {"A", 10}, {"C", 33}, {"D", 4}}));
    EXPECT_EQ(ValuesOf(d), (std::vector<int>{2, 10, 33, 4}));
    EXPECT_EQ(d.Count(), 4);

    // Unlike Set, Add and Insert never overwrite: they answer false and A keeps the 10 written
    // above.
    EXPECT_FALSE(d.Add("A", 99));
    EXPECT_FALSE(d.Insert("B", 99, 0));
    EXPECT_FALSE(d.Insert("B", 99, 100)) << "a present key answers false before the position is checked";
    EXPECT_EQ(d["A"], 10);
    EXPECT_EQ(d["B"], 2);
    EXPECT_TRUE(d.Add("E", 5));
    // Four entries came before it (B, A, C, D), so the new one is at index 4.
    EXPECT_EQ(d.GetKeyAtIndex(4), "E");
}

TEST_F(IndexedDictionaryTest, InsertAndAccessByPosition) {
    EXPECT_TRUE(d.Insert("E", 5, 0));
    EXPECT_EQ(d.GetKeyAtIndex(0), "E");
    EXPECT_EQ(d.GetKeyAtIndex(1), "B");
    EXPECT_EQ(d.GetKeyAtIndex(3), "C");
    EXPECT_TRUE(d.Insert("F", 6, d.Count())) << "Count appends";
    // Later entries move up by one: E B A C F becomes E B G A C F.
    EXPECT_TRUE(d.Insert("G", 7, 2));
    EXPECT_EQ(InOrder(d), (Entries{{"E", 5}, {"B", 2}, {"G", 7}, {"A", 1}, {"C", 3}, {"F", 6}}));

    // Positions are those after the three insertions, so index 2 is now G.
    EXPECT_EQ(d.GetAt(2), 7);
    d.SetAt(2, 70);
    EXPECT_EQ(d["G"], 70);
    EXPECT_EQ(d.GetKeyAtIndex(2), "G") << "writing by position keeps the order";

    struct Bad {
        std::string what;
        std::function<void()> call;
    };
    const std::vector<Bad> outOfRange{
        {"GetAt(-1)", [&] { (void)d.GetAt(-1); }},
        {"GetAt(Count)", [&] { (void)d.GetAt(d.Count()); }},
        {"SetAt(Count)", [&] { d.SetAt(d.Count(), 0); }},
        {"GetKeyAtIndex(-1)", [&] { (void)d.GetKeyAtIndex(-1); }},
        {"GetKeyAtIndex(Count)", [&] { (void)d.GetKeyAtIndex(d.Count()); }},
        {"Insert(-1)", [&] { d.Insert("X", 0, -1); }},
        {"Insert(Count+1)", [&] { d.Insert("X", 0, d.Count() + 1); }},
    };
    // Taken once before the loop, so a failing call that altered anything would show up against
    // it, in that round or a later one.
    const Entries before = InOrder(d);
    for (const auto& b : outOfRange) {
        EXPECT_THROW(b.call(), std::out_of_range) << b.what;
        EXPECT_EQ(InOrder(d), before) << b.what << " changed nothing";
    }
    EXPECT_FALSE(d.ContainsKey("X"));
    EXPECT_THROW((void)d["missing"], KeyNotFoundException);
    // The const reference selects the const indexer, which must also throw. Neither form creates
    // an entry for a missing key, as std::map's operator[] would.
    const Dict& cd = d;
    EXPECT_THROW((void)cd["missing"], KeyNotFoundException);
}

TEST_F(IndexedDictionaryTest, RemoveAndClear) {
    EXPECT_TRUE(d.Remove("A"));
    EXPECT_EQ(InOrder(d), (Entries{{"B", 2}, {"C", 3}}));
    EXPECT_EQ(d.Count(), 2);
    EXPECT_FALSE(d.Remove("A"));
    EXPECT_FALSE(d.ContainsKey("A"));
    EXPECT_EQ(d.Count(), 2);
    // Removal forgets the old position: A was at index 1 and comes back at index 2.
    EXPECT_TRUE(d.Add("A", 11));
    EXPECT_EQ(d.GetKeyAtIndex(2), "A") << "a key that comes back arrives at the end";

    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(InOrder(d).empty());
    EXPECT_TRUE(ByKey(d).empty());
    EXPECT_TRUE(ValuesOf(d).empty());
}

TEST_F(IndexedDictionaryTest, KeyListChangeInvalidatesRunningEnumeration) {
    // The change is applied once, during the first step of a walk, and fails tells whether the
    // walk must then throw.
    struct Case {
        std::string what;
        std::function<void(Dict&)> change;
        bool fails;
    };
    const std::vector<Case> cases{
        {"new key", [](Dict& x) { x.Set("Z", 0); }, true},
        {"Add", [](Dict& x) { x.Add("Z", 0); }, true},
        {"Insert", [](Dict& x) { x.Insert("Z", 0, 0); }, true},
        {"Remove", [](Dict& x) { x.Remove("C"); }, true},
        {"Clear", [](Dict& x) { x.Clear(); }, true},
        {"value of a known key", [](Dict& x) { x.Set("C", 30); }, false},
        {"value by position", [](Dict& x) { x.SetAt(0, 20); }, false},
        {"Add of a present key", [](Dict& x) { x.Add("A", 0); }, false},
        {"Remove of a missing key", [](Dict& x) { x.Remove("Q"); }, false},
    };
    for (const auto& c : cases) {
        // Entries and the values view are walked separately, since both must notice the change.
        for (bool valuesView : {false, true}) {
            // Built anew for each run, because the previous change may have altered the contents.
            Dict x;
            x.Set("B", 2);
            x.Set("A", 1);
            x.Set("C", 3);
            int steps = 0;
            auto walk = [&] {
                if (valuesView) {
                    for (int& v : x.Values()) {
                        (void)v;
                        if (steps++ == 0) c.change(x);
                    }
                } else {
                    for (auto&& [k, v] : x) {
                        (void)k;
                        (void)v;
                        if (steps++ == 0) c.change(x);
                    }
                }
            };
            if (c.fails) {
                EXPECT_THROW(walk(), std::logic_error) << c.what;
                // One step means the failure came on moving to the second entry, before the loop
                // body ran again. This holds for Clear too: the walk throws and does not simply
                // end.
                EXPECT_EQ(steps, 1) << c.what;
            } else {
                EXPECT_NO_THROW(walk()) << c.what;
                EXPECT_EQ(steps, 3) << c.what;
            }
        }
    }
}

TEST_F(IndexedDictionaryTest, OrderedByKeyIsAFreshCopyOnEachWalk) {
    auto view = d.OrderedByKey();
    d.Set("0", 0);  // obtained before, walked after: the walk sees it
    std::vector<std::string> keys;
    // The digit sorts before the letters, so the late key comes first.
    for (const auto& [k, v] : view) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "A", "B", "C"}));

    // A key removed after the walk started is still in its sorted copy: reaching it fails.
    keys.clear();
    auto walk = [&] {
        for (const auto& [k, v] : d.OrderedByKey()) {
            keys.push_back(k);
            (void)v;
            // C is removed while A is visited. The walk goes on to B because it follows its own
            // sorted copy, and fails only when it looks up the value of C.
            if (k == "A") d.Remove("C");
        }
    };
    EXPECT_THROW(walk(), KeyNotFoundException);
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "A", "B"}));
}

TEST(IndexedDictionaryIntKeyTest, IndexerIsByKeyPositionIsNamed) {
    IndexedDictionary<int, std::string> d;
    d.Set(7, "seven");
    d.Set(0, "zero");
    // Key 0 arrived second, so the two lookups with 0 differ: the indexer finds "zero" by key and
    // GetAt finds "seven" by position. Likewise d[1] throws although position 1 is occupied.
    EXPECT_EQ(d[0], "zero");
    EXPECT_EQ(d.GetAt(0), "seven");
    EXPECT_THROW((void)d[1], KeyNotFoundException);
}

}  // namespace
