#pragma once
// Delivers the game backend's feedback outbox to the maker's issue-tracker relay. Apps hand their
// reports to the backend over their signed-in session ("SendFeedback"), so a report always names
// the session's player and carries no key; the relay adds the key of the server's settings as
// "X-API-KEY" and posts each report as JSON. A delivered report (HTTP 2xx) is marked relayed;
// a failed one stays pending and goes again at the next look. Like the mail pump it keeps an app
// of its own on a thread of its own for the transfers.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace backend {
class Service;
}

namespace server {

struct FeedbackRelayOptions {
    std::string endpoint;  // http:// or https:// URL of the relay
    std::string key;       // the relay's key; never logged
    double intervalSeconds = 2;
    int timeoutSeconds = 30;
};

class FeedbackRelay {
public:
    FeedbackRelay(backend::Service& service, FeedbackRelayOptions options);
    // Reports on their way are dropped and stay pending for the next run.
    ~FeedbackRelay();
    FeedbackRelay(const FeedbackRelay&) = delete;
    FeedbackRelay& operator=(const FeedbackRelay&) = delete;

    // Both an endpoint of the web and a key are set.
    static bool Usable(const FeedbackRelayOptions& options);

private:
    void Run();

    backend::Service& service_;
    FeedbackRelayOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
