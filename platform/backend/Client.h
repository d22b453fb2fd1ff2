#pragma once
// The backend client of one app (`Client::For(app)`, `Client::Get()`). Every operation is one
// request with a result handler and an error handler; exactly one of them runs later, on the
// app's main thread during its frame, in the order the requests were made. Requests travel as
// JSON frames through a Transport (Service::Attach gives the in-process one), so nothing here
// assumes the service runs in this process.
//
//   backend::Client& c = backend::Client::For(app);
//   c.Call("LoginWithCustomId", {{"CustomId", id}, {"CreateAccount", true}},
//          [](const backend::Json& r) { ... r["PlayFabId"] ... },
//          [](const backend::Error& e) { ... e.code ... });
//
// The sign-in operations keep the session they return; later requests carry its token and the
// service takes the caller's identity from it. Operation names and their fields: Operations.h.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/Error.h"
#include "platform/backend/Transport.h"
#include "platform/engine/Event.h"

namespace engine {
class App;
}

namespace backend {

using ResultHandler = std::function<void(const Json& result)>;
using ErrorHandler = std::function<void(const Error& error)>;

class Client {
public:
    static Client& For(engine::App& app);
    static Client& Get();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::App& app() const { return app_; }
    void SetTransport(std::unique_ptr<Transport> transport);
    bool HasTransport() const { return transport_ != nullptr; }

    // Queues one operation; returns its request id. Without a service the error handler gets
    // ServiceUnavailable (1123), in its turn like any answer.
    std::uint64_t Call(const std::string& op, Json body, ResultHandler onResult = {}, ErrorHandler onError = {});

    // ---- the session of the last sign-in ----
    bool HasSession() const { return !sessionTicket_.empty(); }
    const std::string& SessionTicket() const { return sessionTicket_; }
    const std::string& PlayFabId() const { return playFabId_; }
    const std::string& EntityId() const { return entityId_; }
    const std::string& EntityType() const { return entityType_; }
    // The session's expiry as the service wrote it ("yyyy-MM-ddTHH:mm:ssZ").
    const std::string& SessionExpiration() const { return sessionExpiration_; }
    void ForgetSession();

    // Requests made whose handler has not run yet.
    std::size_t PendingRequests() const { return queue_.size(); }
    // Raised for every request as it is made (op, body), sent or not.
    engine::Event<const std::string&, const Json&> OnRequest;

    // ---- test controls, each for the next request of that operation ----
    // Answers it with this error without sending it to the service.
    void ForceNextError(const std::string& op, int code, std::string message = {},
                        std::map<std::string, std::vector<std::string>> details = {});
    // Hands its answer over no earlier than `seconds` of this app's unscaled time after the request.
    void DelayNext(const std::string& op, double seconds);
    // Keeps its answer (and, to keep the order, every later one) until released.
    void HoldNext(const std::string& op);
    // Releases the held answers of one operation, or of all when op is empty.
    void Release(const std::string& op = {});
    std::size_t HeldCount() const;

private:
    explicit Client(engine::App& app);
    struct Slot;
    struct Pending {
        std::uint64_t id = 0;
        std::string op;
        ResultHandler onResult;
        ErrorHandler onError;
        std::optional<Json> reply;  // {"Result": ..} or {"Error": ..}
        double dueAt = 0;
        bool held = false;
    };
    struct Forced {
        std::optional<Error> error;
        std::optional<double> delay;
        bool hold = false;
    };

    void Pump();
    std::optional<double> NextWake() const;
    double Now() const;
    void Deliver(Pending& p);
    void NoteSession(const std::string& op, const Json& result);

    engine::App& app_;
    std::unique_ptr<Transport> transport_;
    std::uint64_t systemId_ = 0, wakeId_ = 0;
    std::uint64_t nextId_ = 0;
    std::deque<Pending> queue_;
    std::map<std::string, Forced> forced_;
    std::string sessionTicket_, playFabId_, entityId_, entityType_, sessionExpiration_;
};

}  // namespace backend
