/*
 * Runs an Asio event loop on a thread of its own and hands out one shared instance.
 */
#include "platform/net/IoThread.h"

#include <asio.hpp>
#include <mutex>
#include <optional>
#include <thread>

namespace net {

struct IoThread::Impl {
    asio::io_context io;
    // Keeps run() from returning while no handler is queued.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
};

IoThread::IoThread() : impl_(std::make_unique<Impl>()) {
    impl_->work.emplace(impl_->io.get_executor());
    impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

IoThread::~IoThread() {
    impl_->work.reset();
    // Ends run() without waiting for queued handlers.
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

asio::io_context& IoThread::context() { return impl_->io; }

std::shared_ptr<IoThread> IoThread::Shared() {
    static std::mutex mutex;
    // Weak, so the last holder's release ends the loop and a later call starts another.
    static std::weak_ptr<IoThread> shared;
    std::lock_guard<std::mutex> lock(mutex);
    auto io = shared.lock();
    if (!io) {
        io = std::make_shared<IoThread>();
        shared = io;
    }
    return io;
}

}  // namespace net
