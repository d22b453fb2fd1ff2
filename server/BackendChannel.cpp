/*
 * Moves backend work off the socket thread onto one worker and posts the replies back. Frames and
 * token checks share one queue, so they run singly in the order they were queued. The mutex guards
 * the queue and the stop flag.
 */
#include "server/BackendChannel.h"

#include "platform/backend/Directory.h"
#include "platform/backend/ServiceCore.h"

namespace server {

// The header declares worker_ last, so the mutex, queue and flag exist before the thread starts.
BackendChannel::BackendChannel(net::SocketServer& sockets, backend::Service& service)
    : sockets_(sockets), service_(service), worker_([this] { Work(); }) {
    sockets_.AddChannel(net::FrameKind::Backend, *this);
}

BackendChannel::~BackendChannel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool BackendChannel::Receive(net::ConnId conn, const std::vector<std::uint8_t>& body) {
    Queue([this, conn, request = std::string(body.begin(), body.end())] {
        std::string reply;
        service_.Locked([&](backend::ServiceCore& core) { reply = core.Receive(request); });
        // Sending is posted to the socket server rather than done on the worker.
        sockets_.Post([this, conn, reply = std::move(reply)] {
            sockets_.SendOn(conn, net::FrameKind::Backend, std::vector<std::uint8_t>(reply.begin(), reply.end()));
        });
    });
    return true;
}

// `done` is called on the worker thread.
void BackendChannel::VerifySession(const std::string& token, net::SocketServerOptions::SessionAnswer done) {
    Queue([this, token, done = std::move(done)] {
        auto session = service_.directory().VerifyToken(token);
        done(session ? std::optional<std::string>(session->playerId) : std::nullopt);
    });
}

void BackendChannel::Queue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackendChannel::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Tested before the queue, so waiting jobs are dropped at shutdown.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so a slow job does not block Queue().
        job();
    }
}

std::vector<std::uint8_t> BackendChannel::Goodbye(bool) const { return {}; }

}  // namespace server
