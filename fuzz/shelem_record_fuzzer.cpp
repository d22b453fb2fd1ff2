// Any bytes as a Shelem record from a peer: decoding and the whole-record check never crash; a
// record they accept is exactly the bytes, and a refusal says why.
#include <cstdint>
#include <vector>

#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "fuzz/FuzzApp.h"
#include "modes/shelem/ShelemRecordCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::App::Scope scope(fuzz::QuietApp());
    const std::vector<std::uint8_t> bytes(data, data + size);
    static const GameConfigurationNormal normal;
    static const GameConfigurationJoker joker;
    const AbstratGameConfiguration* configs[] = {&normal, &joker};
    for (const AbstratGameConfiguration* config : configs) {
        std::string why;
        auto record = Shelem::ShelemRecordCheck::Decode(bytes, {config, 2165}, why);
        if (record && record->Serialize() != bytes) __builtin_trap();
        if (!record && why.empty()) __builtin_trap();
    }
    Shelem::ProtectedData plain;
    if (plain.Deserialize(bytes)) {
        const auto again = plain.Serialize();
        Shelem::ProtectedData copy;
        if (!copy.Deserialize(again) || copy.Serialize() != again) __builtin_trap();
        (void)plain.LogValues(true);
    }
    return 0;
}
