/*
 * Asks the service for its VIP offer and passes it on only when it holds exactly four integer
 * prices and an integer refund. A refused or malformed reply is logged and the caller hears
 * nothing, so a screen has to cope with no answer.
 */
#include "economy/VipQuote.h"

#include "backend/PlayFabGateway.h"
#include "platform/engine/Log.h"

std::optional<VipQuote> VipQuote::Read(const nlohmann::json& result) {
    if (!result.is_object()) return std::nullopt;
    const auto prices = result.find("Prices");
    if (prices == result.end() || !prices->is_array() || prices->size() != 4) return std::nullopt;
    VipQuote q;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*prices)[i].is_number_integer()) return std::nullopt;
        q.Prices[i] = (*prices)[i].get<int>();
    }
    const auto refund = result.find("Refund");
    if (refund == result.end() || !refund->is_number_integer()) return std::nullopt;
    q.Refund = refund->get<int>();
    // These two may be missing and then read as false and 0; the prices and the refund have no
    // such fallback.
    q.Vip = result.value("Vip", false);
    q.VipIndex = result.value("VipIndex", 0);
    return q;
}

void VipQuote::Request(PlayFabGateway& gateway, std::function<void(const VipQuote&)> answer) {
    // Captured as a plain pointer for the error path, so the gateway must outlive the request.
    PlayFabGateway* g = &gateway;
    gateway.ExecuteFunction(
        "GetVipOffer", nlohmann::json::object(), false, false,
        [answer = std::move(answer)](const nlohmann::json& reply) {
            if (!PlayFabGateway::LogFunctionResult(reply)) return;
            // A missing FunctionResult becomes a null value, which Read turns down as not an
            // object.
            auto quote = Read(reply.value("FunctionResult", nlohmann::json()));
            if (!quote) {
                engine::Debug::LogError("The VIP offer came malformed: " + reply.dump());
                return;
            }
            if (answer) answer(*quote);
        },
        [g](const backend::Error& e) { g->OnOperationFailed(e); });
}
