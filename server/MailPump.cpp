/*
 * Runs an outbox sender on a thread of its own. The loop ticks the app about every 50 ms and asks
 * the sender for pending mail once per interval, the first time at once. Construction starts the
 * thread and destruction stops and joins it, so the service has to outlive the pump.
 */
#include "server/MailPump.h"

#include <chrono>

#include "platform/backend/OutboxSender.h"
#include "platform/engine/Engine.h"

namespace server {

MailPump::MailPump(backend::Service& service, web::MailAccount account, double intervalSeconds)
    : service_(service), account_(std::move(account)), interval_(intervalSeconds), thread_([this] { Run(); }) {}

MailPump::~MailPump() {
    {
        // Setting the flag under the mutex keeps the change from falling between the loop's test
        // and its wait, where the wake-up would be missed.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

web::MailAccount MailPump::ChooseAccount(const web::MailAccount& fromSettings, backend::Service& service) {
    if (fromSettings.usable()) return fromSettings;
    return backend::OutboxSender::AccountFromSettings(service);
}

void MailPump::Run() {
    // The app only carries the mailer's transfers; its log lines go to stderr like the server's.
    engine::App app(engine::AppOptions{.name = "server-mail"});
    engine::App::Scope scope(app);
    // Declared after the app and its scope, so it is destroyed before them.
    backend::OutboxSender sender(service_, account_);
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(50);
    auto last = Clock::now();
    auto nextLook = last;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        const auto now = Clock::now();
        if (now >= nextLook) {
            sender.SendPending();
            nextLook = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
        }
        // Frames hand the mailer's outcomes back, which marks the mails sent.
        app.tick(std::chrono::duration<float>(now - last).count());
        last = now;
        lock.lock();
        // Wakes early only for a stop; otherwise it paces the frames.
        wake_.wait_for(lock, kFrame, [&] { return stopping_; });
    }
}

}  // namespace server
