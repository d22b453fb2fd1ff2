/*
 * Drives the app's curl transfers on one thread. Start queues a transfer under the mutex and wakes
 * the thread; Run moves it to active_, performs the work and passes each ended or cancelled
 * transfer to Finish, which posts the result to the main thread. The thread starts with the first
 * transfer, and the multi handle outlives it.
 */
#include "platform/web/WebWorker.h"

#include <mutex>
#include <optional>

#include "platform/engine/App.h"

namespace web {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

Transfer::Transfer() {
    GlobalInit();
    easy_ = curl_easy_init();
}

Transfer::~Transfer() {
    if (easy_) curl_easy_cleanup(easy_);
}

// The flag is set before the wake, so the woken worker sees it. Before Start there is no waker,
// and Run finds the flag on its first pass.
void Transfer::Cancel() {
    cancel_ = true;
    if (waker_) waker_->Wake();
}

void Waker::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (multi_) curl_multi_wakeup(multi_);
}

void Waker::Set(CURLM* multi) {
    std::lock_guard<std::mutex> lock(mutex_);
    multi_ = multi;
}

WebWorker& WebWorker::For(engine::App& app) {
    auto& w = app.Statics<WebWorker>();
    if (!w.app_) w.Attach(app);
    return w;
}

void WebWorker::Attach(engine::App& app) {
    GlobalInit();
    app_ = &app;
    multi_ = curl_multi_init();
    waker_->Set(multi_);
    auto counter = inFlight_;
    engine::App* a = &app;
    wakeSource_ = app.AddWakeSource([counter, a]() -> std::optional<double> {
        if (counter->load() == 0) return std::nullopt;
        return a->time().unscaledTime;
    });
}

// The order matters: the thread is joined before active_ is touched, the waker lets go of the
// multi handle before its cleanup so that a late Cancel does nothing, and easy handles leave the
// multi before their transfers are freed.
WebWorker::~WebWorker() {
    if (!app_) return;
    stop_ = true;
    waker_->Wake();
    if (thread_.joinable()) thread_.join();
    waker_->Set(nullptr);
    for (auto& [easy, t] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    incoming_.clear();
    if (multi_) curl_multi_cleanup(multi_);
    app_->RemoveWakeSource(wakeSource_);
}

void WebWorker::Start(std::shared_ptr<Transfer> t) {
    if (!t || !t->easy()) return;
    t->waker_ = waker_;
    // Counted before the worker can see the transfer, so the matching decrement can't come first.
    inFlight_->fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(std::move(t));
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    waker_->Wake();
}

void WebWorker::Finish(CURL* easy, CURLcode code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    auto t = it->second;
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    t->OnWorkerDone(code);
    auto counter = inFlight_;
    app_->Post([t, counter] {
        // Lowered before OnMainDone, so a callback no longer finds its own transfer counted.
        counter->fetch_sub(1);
        t->OnMainDone();
    });
}

void WebWorker::Run() {
    while (!stop_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& t : incoming_) {
                active_[t->easy()] = t;
                curl_multi_add_handle(multi_, t->easy());
            }
            incoming_.clear();
        }
        // Collected first because Finish erases from active_, which would break the loop over it.
        std::vector<CURL*> cancelled;
        for (auto& [easy, t] : active_)
            if (t->cancelled()) cancelled.push_back(easy);
        for (CURL* e : cancelled) Finish(e, CURLE_ABORTED_BY_CALLBACK);

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
            if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
        if (stop_) break;
        // Sleeps up to a second. A wake sent before the poll begins still ends it at once, so a
        // Start or Cancel in between isn't delayed.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace web
