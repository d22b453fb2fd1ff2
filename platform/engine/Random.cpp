/*
 * Draws numbers from a xoshiro256** state that Seed fills. Both Range overloads count the draw and
 * then take a scripted value if one is left, in which case the generator does not advance; NextU64
 * called directly passes by both script and count.
 */
#include "platform/engine/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    // SplitMix advances seed itself, so the four words come from different inputs and cannot all
    // be 0, a state NextU64 would never leave.
    for (auto& v : s_) v = SplitMix(seed);
}

std::uint64_t Random::NextU64() {
    // xoshiro256**
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

void Random::Script(std::vector<double> draws) { script_.assign(draws.begin(), draws.end()); }

int Random::Range(int lo, int hi) {
    ++draws_;
    if (!script_.empty()) {
        double d = script_.front();
        script_.pop_front();
        int v = static_cast<int>(std::lround(d));
        if (hi <= lo) return lo;
        if (v < lo || v >= hi) {
            Debug::LogError("Random: scripted draw " + std::to_string(v) + " is outside [" +
                            std::to_string(lo) + ", " + std::to_string(hi) + ")");
            v = std::clamp(v, lo, hi - 1);
        }
        return v;
    }
    if (hi <= lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // The largest multiple of span that fits; values from there up are drawn again, or low
    // remainders would come up more often. For span 10 the last 6 values are dropped.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t x;
    do {
        x = NextU64();
    } while (x >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(x % span));
}

float Random::Range(float lo, float hi) {
    ++draws_;
    if (!script_.empty()) {
        double d = script_.front();
        script_.pop_front();
        return static_cast<float>(d);
    }
    // 53 random bits over 2^53 - 1, so both 0 and 1 can come up.
    double u = static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740991.0);
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

float Random::Value() { return Range(0.f, 1.f); }

}  // namespace engine
