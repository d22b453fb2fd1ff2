#pragma once
// Sends the game backend's outbox (recovery and verification mails) with the server's mail
// account. The mailer works on an app's transfer thread, so the pump keeps an app of its own on
// a thread of its own; it reaches the backend only through the service's lock.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/web/MailAccount.h"

namespace backend {
class Service;
}

namespace server {

class MailPump {
public:
    // Looks for pending mail every `intervalSeconds`; the account must be usable.
    MailPump(backend::Service& service, web::MailAccount account, double intervalSeconds = 1);
    // Mails on their way are dropped unsent and stay queued for the next run.
    ~MailPump();
    MailPump(const MailPump&) = delete;
    MailPump& operator=(const MailPump&) = delete;

    // The account the server's settings give, else the backend's stored one, else this
    // installation's local one; unusable when none is set.
    static web::MailAccount ChooseAccount(const web::MailAccount& fromSettings, backend::Service& service);

private:
    void Run();

    backend::Service& service_;
    web::MailAccount account_;
    double interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
