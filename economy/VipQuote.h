#pragma once
// What the service will charge for each VIP level and refund for a cancellation now, asked of the
// service itself: the screens show and send these figures, never ones worked out on the client.
#include <array>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

class PlayFabGateway;

struct VipQuote {
    std::array<int, 4> Prices{};
    int Refund = 0;
    bool Vip = false;
    int VipIndex = 0;

    // The function result of "GetVipOffer"; none when it is not one.
    static std::optional<VipQuote> Read(const nlohmann::json& result);
    // The answer arrives later on the main thread; a failed request takes the gateway's error
    // path and answers nothing.
    static void Request(PlayFabGateway& gateway, std::function<void(const VipQuote&)> answer);
};
