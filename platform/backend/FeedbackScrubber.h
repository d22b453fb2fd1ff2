#pragma once
// Takes what must not travel in a feedback report out of its texts: e-mail addresses, long digit
// runs (card and account numbers), values after credential labels ("password=", "X-API-KEY:",
// "SessionTicket ..."), long token-like runs of letters and digits, and any exact secret the
// caller knows. Both the app (before it sends) and the service (before it stores) run it.
#include <string>
#include <vector>

namespace backend {

class FeedbackScrubber {
public:
    static std::string Scrub(const std::string& text, const std::vector<std::string>& knownSecrets = {});
    // Only the last four digits of a number the player typed, the rest as '*'; "" when it holds
    // no digit.
    static std::string LastFour(const std::string& number);

    static constexpr const char* EmailMark = "[email]";
    static constexpr const char* NumberMark = "[number]";
    static constexpr const char* SecretMark = "[hidden]";
};

}  // namespace backend
