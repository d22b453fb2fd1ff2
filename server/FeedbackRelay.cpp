/*
 * Polls the backend's outbox from a thread of its own and posts each pending report over HTTP. A
 * look copies the pending entries under the service's lock, sends them without it, and takes it
 * again when an answer arrives to record the outcome. The id set and the request set are locals of
 * Run, shared between the look and the completion callbacks. The destructor sets a flag, wakes the
 * loop and joins the thread.
 */
#include "server/FeedbackRelay.h"

#include <chrono>
#include <memory>
#include <set>

#include "platform/backend/FeedbackOutbox.h"
#include "platform/backend/Service.h"
#include "platform/engine/Engine.h"
#include "platform/web/WebRequest.h"
#include "server/CardTableServer.h"

namespace server {

// The thread starts inside the initializer list. It is the last member declared, so the mutex, the
// condition variable and the flag exist before Run uses them.
FeedbackRelay::FeedbackRelay(backend::Service& service, FeedbackRelayOptions options)
    : service_(service), options_(std::move(options)), thread_([this] { Run(); }) {}

FeedbackRelay::~FeedbackRelay() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool FeedbackRelay::Usable(const FeedbackRelayOptions& o) {
    const bool web = o.endpoint.rfind("http://", 0) == 0 || o.endpoint.rfind("https://", 0) == 0;
    return web && !o.key.empty();
}

void FeedbackRelay::Run() {
    engine::App app(engine::AppOptions{.name = "server-feedback"});
    engine::App::Scope scope(app);
    // Ids on their way, and the requests that carry them (dropping one aborts it).
    std::set<std::string> inFlight;
    // The set owns the requests between frames; without it a request would lose its owner when the
    // look returns.
    std::set<std::shared_ptr<web::WebRequest>> requests;
    auto relay = [&] {
        std::vector<backend::FeedbackEntry> pending;
        // The lock covers just the copy of at most 20 entries, so the backend is not held up while
        // requests are built and sent.
        service_.Locked([&](backend::ServiceCore& core) { pending = backend::FeedbackOutbox::Reports(core, true, 20); });
        for (const auto& entry : pending) {
            // A report stays pending in the outbox until its answer is recorded, so a look during
            // a slow transfer finds it again. Skipping it here prevents a second post.
            if (inFlight.count(entry.id)) continue;
            backend::Json body = entry.report;
            body["ReportId"] = entry.id;
            const std::string text = body.dump();
            auto request = web::WebRequest::Post(options_.endpoint, std::vector<std::uint8_t>(text.begin(), text.end()),
                                                 "application/json");
            request->SetRequestHeader("X-API-KEY", options_.key);
            request->timeout = options_.timeoutSeconds;
            inFlight.insert(entry.id);
            requests.insert(request);
            const std::string id = entry.id;
            request->SendWebRequest([this, &inFlight, &requests, id](web::WebRequest& r) {
                inFlight.erase(id);
                const bool ok = r.result() == web::WebRequest::Result::Success && r.responseCode() >= 200 && r.responseCode() < 300;
                service_.Locked([&](backend::ServiceCore& core) {
                    if (ok) backend::FeedbackOutbox::MarkRelayed(core, id);
                    else backend::FeedbackOutbox::MarkAttempt(core, id);
                });
                if (!ok)
                    ServerLog("feedback relay: report " + id + " not delivered (" +
                              (r.error().empty() ? "HTTP " + std::to_string(r.responseCode()) : r.error()) + "); it stays pending");
                // Erasing from the set may drop the last other reference, so this one keeps the
                // request alive until its own callback ends.
                auto self = r.shared_from_this();
                requests.erase(self);
            });
        }
    };
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(50);
    auto last = Clock::now();
    auto nextLook = last;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The mutex is free during the look and the tick, so the destructor can set the flag
        // without waiting for them.
        lock.unlock();
        const auto now = Clock::now();
        if (now >= nextLook) {
            relay();
            // Counted from the start of this look: with an interval of 2, a look at second 10
            // allows the next at the first frame from second 12 on.
            nextLook = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.intervalSeconds));
        }
        app.tick(std::chrono::duration<float>(now - last).count());
        last = now;
        lock.lock();
        wake_.wait_for(lock, kFrame, [&] { return stopping_; });
    }
    lock.unlock();
    requests.clear();  // aborts what is still on its way
}

}  // namespace server
