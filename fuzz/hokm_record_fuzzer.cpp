// Any bytes as a Hokm record from a peer: decoding and the whole-record check never crash; a
// record they accept is exactly the bytes, and a refusal says why.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "modes/hokm/HokmRecordCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::App::Scope scope(fuzz::QuietApp());
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (int endScore : {3, 10}) {
        std::string why;
        auto record = Hokm::HokmRecordCheck::Decode(bytes, endScore, why);
        if (record && record->Serialize() != bytes) __builtin_trap();
        if (!record && why.empty()) __builtin_trap();
    }
    Hokm::ProtectedData plain;
    if (plain.Deserialize(bytes)) {
        const auto again = plain.Serialize();
        Hokm::ProtectedData copy;
        if (!copy.Deserialize(again) || copy.Serialize() != again) __builtin_trap();
        (void)plain.LogValues(false);
    }
    return 0;
}
