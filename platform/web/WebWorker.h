#pragma once
// The transfer thread of one app: every web request and mail of the app runs on one curl multi
// handle off the main thread. A finished transfer is handed back to the main thread, where its
// result becomes visible at the start of the app's next frame, so frame code sees it change only
// between frames. While transfers are in flight the app's wake source asks for every frame, so
// fast-forwarding never jumps past them.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class App;
}

namespace web {

// Wakes a worker's poll from any thread; outlives the worker (then it does nothing).
class Waker {
public:
    void Wake();
    void Set(CURLM* multi);

private:
    std::mutex mutex_;
    CURLM* multi_ = nullptr;
};

// One prepared curl transfer. The easy handle belongs to the worker from Start until it finishes.
class Transfer {
public:
    Transfer();
    virtual ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return easy_; }
    bool cancelled() const { return cancel_.load(); }
    // Any thread: asks the worker to stop the transfer; it then ends as cancelled.
    void Cancel();

    // Worker thread: the transfer ended with code (CURLE_ABORTED_BY_CALLBACK when cancelled).
    virtual void OnWorkerDone(CURLcode code) = 0;
    // Main thread, at the start of a frame after OnWorkerDone.
    virtual void OnMainDone() = 0;

private:
    friend class WebWorker;
    CURL* easy_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::shared_ptr<Waker> waker_;
};

class WebWorker {
public:
    WebWorker() = default;
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    // The worker of an app (made on first use).
    static WebWorker& For(engine::App& app);

    // Hands a prepared transfer to the worker thread.
    void Start(std::shared_ptr<Transfer> t);
    // Transfers started whose result has not yet reached the main thread.
    std::size_t inFlight() const { return inFlight_->load(); }

private:
    void Attach(engine::App& app);
    void Run();
    void Finish(CURL* easy, CURLcode code);

    engine::App* app_ = nullptr;
    std::uint64_t wakeSource_ = 0;
    std::shared_ptr<std::atomic<std::size_t>> inFlight_ = std::make_shared<std::atomic<std::size_t>>(0);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    std::map<CURL*, std::shared_ptr<Transfer>> active_;  // worker thread only
    CURLM* multi_ = nullptr;
    std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace web
