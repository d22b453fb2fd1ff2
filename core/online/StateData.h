#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// One queued snapshot: a game record in its byte form (or none, to replay the dispatch on the
// unchanged record) and whether the table is done with it.
struct StateData {
    std::optional<std::vector<std::uint8_t>> data;
    bool finished = false;
    // Set when the snapshot becomes current; a finishing routine only finishes its own snapshot.
    std::uint64_t generation = 0;
};
