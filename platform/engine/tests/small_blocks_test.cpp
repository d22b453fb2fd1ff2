// Blocks kept for reuse: a block handed out again never overlaps one still in use, of any size,
// and an object made in a reused block is a new object to every reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SmallBlocks.h"

using namespace engine;
using engine::detail::SmallBlocks;

namespace {

struct Block {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

bool Intact(const Block& b) {
    for (std::size_t i = 0; i < b.size; ++i)
        if (b.p[i] != b.mark) return false;
    return true;
}

TEST(SmallBlocks, ReusedBlocksNeverOverlapLiveOnes) {
    // sizes round a class edge, past the largest kept class, and zero
    const std::vector<std::size_t> sizes{0, 1, 15, 16, 17, 31, 32, 48, 100, 250, 512, 1000, 1008, 1009, 1024, 4096};
    std::vector<Block> live;
    unsigned char mark = 1;
    auto make = [&](std::size_t size) {
        auto* p = static_cast<unsigned char*>(SmallBlocks::Allocate(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, mark, size);
        live.push_back({p, size, mark});
        mark = static_cast<unsigned char>(mark % 250 + 1);
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t s : sizes)
            for (int k = 0; k < 8; ++k) make(s);
        // free every other block, then ask again for blocks of every size
        std::vector<Block> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % 2) SmallBlocks::Free(live[i].p, live[i].size);
            else kept.push_back(live[i]);
        }
        live = kept;
        for (std::size_t s : sizes) make(s);
        for (const Block& b : live) EXPECT_TRUE(Intact(b)) << "a block of " << b.size << " bytes was overwritten";
    }
    for (const Block& b : live) SmallBlocks::Free(b.p, b.size);
}

struct Payload : Component {
    std::uint64_t words[12] = {};
    int value = 7;
};

TEST(SmallBlocks, AnObjectInAReusedBlockIsNewToEveryReference) {
    App app{{.echoLog = false}};
    App::Scope scope(app);
    for (int i = 0; i < 50; ++i) {
        auto* go = GameObject::Create("card");
        auto* p = go->AddComponent<Payload>();
        p->value = i;
        for (auto& w : p->words) w = ~0ull;
        const Ref<Payload> oldPayload(p);
        const Ref<GameObject> oldObject(go);
        GameObject::DestroyImmediate(go);
        auto* again = GameObject::Create("card")->AddComponent<Payload>();
        EXPECT_FALSE(oldPayload) << "a reference to the destroyed component reads null";
        EXPECT_FALSE(oldObject);
        EXPECT_EQ(again->value, 7) << "made afresh, whatever the block held";
        EXPECT_EQ(again->words[3], 0u);
        GameObject::DestroyImmediate(again->gameObject());
    }
}

}  // namespace
