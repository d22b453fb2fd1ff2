/*
 * Carries request frames over a socket link and hands replies back when polled. Send notes each
 * frame's integer Id and Poll strikes it off when the reply comes, so the ids left at a loss are
 * the ones to answer with an error.
 */
#include "platform/backend/SocketTransport.h"

#include <nlohmann/json.hpp>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/engine/Log.h"

namespace backend {

namespace {
// Parses without exceptions: malformed text gives a discarded value, which is no object, and so
// yields no id.
std::optional<std::int64_t> IdOf(const std::string& frame) {
    auto j = nlohmann::json::parse(frame, nullptr, false);
    if (!j.is_object() || !j.contains("Id") || !j["Id"].is_number_integer()) return std::nullopt;
    return j["Id"].get<std::int64_t>();
}
}  // namespace

// The comma expression sets the frame kind before the options are moved into the link.
SocketTransport::SocketTransport(net::SocketLinkOptions options, std::shared_ptr<net::IoThread> io)
    : link_((options.kind = net::FrameKind::Backend, std::move(options)), std::move(io)) {}

bool SocketTransport::Send(std::string frame) {
    if (link_.options().address.host.empty() || link_.options().address.port == 0) return false;
    if (!link_.IsOpen()) {
        unanswered_.clear();
        link_.Open();
    }
    if (auto id = IdOf(frame)) unanswered_.insert(*id);
    link_.Send(std::vector<std::uint8_t>(frame.begin(), frame.end()));
    return true;
}

std::vector<std::string> SocketTransport::Poll() {
    std::vector<std::string> out;
    for (auto& a : link_.Take()) {
        if (!a.closed()) {
            std::string reply(a.frame.begin(), a.frame.end());
            if (auto id = IdOf(reply)) unanswered_.erase(*id);
            out.push_back(std::move(reply));
            continue;
        }
        if (!unanswered_.empty())
            engine::Debug::LogWarning("Backend connection lost with " + std::to_string(unanswered_.size()) +
                                      " requests unanswered");
        // With 4 and 7 sent and only 4 answered, the loss adds one error, for Id 7.
        for (std::int64_t id : unanswered_) {
            Error e{ErrorCode::ServiceUnavailable, Error::NameOf(ErrorCode::ServiceUnavailable),
                    "The connection to the backend was lost", {}};
            out.push_back(nlohmann::json{{"Id", id}, {"Error", e.ToJson()}}.dump());
        }
        unanswered_.clear();
    }
    return out;
}

}  // namespace backend
