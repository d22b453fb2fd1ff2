#pragma once
// Sends the service's outbox (recovery and verification mails) through the project's SMTP mailer,
// on the current app's transfer thread. A mail is marked sent when the mailer reports success;
// a failed one stays pending and goes again with the next SendPending. Nothing is sent without a
// usable mail account.
#include <memory>
#include <set>
#include <string>

#include "platform/web/MailAccount.h"

namespace backend {

class Service;

class OutboxSender {
public:
    OutboxSender(Service& service, web::MailAccount account);
    // The account from the service's settings ("smtp_server", "smtp_user", "smtp_password"),
    // else from this installation's local settings.
    static web::MailAccount AccountFromSettings(Service& service);

    // Starts every pending mail not already on its way; returns how many were started.
    std::size_t SendPending();
    std::size_t InFlight() const { return state_->inFlight.size(); }
    std::size_t Failures() const { return state_->failures; }

private:
    struct State {
        std::set<std::string> inFlight;
        std::size_t failures = 0;
    };
    Service& service_;
    web::MailAccount account_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace backend
