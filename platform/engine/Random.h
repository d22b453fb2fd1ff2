#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

// One generator per app. Seedable; a test can script the next draws, which are then returned in
// order instead of generated ones.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x5EED) { Seed(seed); }
    void Seed(std::uint64_t seed);

    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    float Value();
    std::uint64_t NextU64();

    // Scripted draws: Range(int) takes the value as an integer (a value outside the range is an
    // error and is clamped), Range(float) and Value() take it as it is.
    void Script(std::vector<double> draws);
    bool Scripted() const { return !script_.empty(); }
    std::uint64_t DrawCount() const { return draws_; }

private:
    std::uint64_t s_[4]{};
    std::deque<double> script_;
    std::uint64_t draws_ = 0;
};

}  // namespace engine
