/*
 * Builds the service's areas on one store and clock, then routes each request to the handler
 * registered for its operation. Receive parses a frame, Handle runs the season job if it is due,
 * opens a transaction, resolves the session and calls the handler, and the result or error goes
 * back as JSON. Construction order matters: the schema is migrated before settings are read, and
 * an area exists before others take a reference to it or register with it. There is no locking
 * here, so callers from several threads must serialize their calls, as Service does with its
 * mutex.
 */
#include "platform/backend/ServiceCore.h"

#include <sodium.h>

#include "platform/backend/Accounts.h"
#include "platform/backend/Admin.h"
#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Economy.h"
#include "platform/backend/Friends.h"
#include "platform/backend/Groups.h"
#include "platform/backend/Leaderboards.h"
#include "platform/backend/ServerFunctions.h"
#include "platform/backend/PlayerData.h"
#include "platform/backend/SeasonJob.h"
#include "platform/backend/Sql.h"
#include "platform/backend/StoreDirectory.h"
#include "platform/engine/Log.h"

namespace backend {

namespace {
struct SodiumInit {
    SodiumInit() {
        if (sodium_init() < 0) throw StoreError("libsodium cannot start");
    }
};
}  // namespace

ServiceCore::ServiceCore(Store& store, ServiceOptions options)
    : store_(store), options_(std::move(options)), clock_(options_.manualClockStart), ctx_(store_, clock_, options_) {
    // A function-local static starts libsodium once per process, however many cores are built, and
    // its initialization is thread-safe.
    static SodiumInit sodium;
    Migrate();
    // The saved offset restores a moved clock after a restart. Text that is not a number is logged
    // and skipped, so it cannot stop the service from starting.
    if (auto offset = ctx_.Setting("clock_offset")) {
        try {
            clock_.SetOffset(std::stod(*offset));
        } catch (...) {
            engine::Debug::LogError("backend: the stored clock offset is not a number; the clock runs without it");
        }
    }
    accounts_ = std::make_unique<Accounts>(ctx_);
    data_ = std::make_unique<PlayerData>(ctx_);
    leaderboards_ = std::make_unique<Leaderboards>(ctx_);
    season_ = std::make_unique<SeasonJob>(ctx_, *leaderboards_);
    accounts_->Register(handlers_);
    data_->Register(handlers_);
    leaderboards_->Register(handlers_);
    economy_ = std::make_unique<Economy>(ctx_);
    economy_->Register(handlers_);
    // Takes the leaderboards built above, and must itself exist before accounts, friends and
    // groups add their functions to its table.
    functions_ = std::make_unique<ServerFunctions>(ctx_, *leaderboards_);
    functions_->Register(handlers_);
    accounts_->RegisterFunctions(functions_->functions());
    friends_ = std::make_unique<Friends>(ctx_);
    friends_->Register(handlers_, functions_->functions());
    groups_ = std::make_unique<Groups>(ctx_);
    groups_->Register(handlers_, functions_->functions());
    admin_ = std::make_unique<Admin>(*this);
    directory_ = std::make_unique<StoreDirectory>(ctx_, *accounts_);
}

ServiceCore::~ServiceCore() = default;

int ServiceCore::SchemaVersion() {
    return static_cast<int>(store_.QueryInt(sql::GetSchemaVersion).value_or(0));
}

void ServiceCore::Migrate() {
    // Server processes starting together on one shared database migrate one at a time.
    store_.Exclusive([&] {
        // Runs at each start, before the version can be queried, because a new database has no
        // version table yet.
        store_.Execute(sql::CreateSchemaVersion);
        Transaction tx(store_);
        auto current = store_.QueryInt(sql::GetSchemaVersion);
        // A new database starts at version 0, so all migrations above 0 apply; the row must exist
        // for SetSchemaVersion to have something to update.
        if (!current) store_.Execute(sql::InsertSchemaVersion, {std::int64_t(0)});
        int version = static_cast<int>(current.value_or(0));
        if (version > kSchemaVersion)
            throw StoreError("the backend database is of a newer schema (" + std::to_string(version) +
                             ") than this build knows");
        // Migrations must be listed in ascending order, because `version` rises as they run and
        // lower ones are then skipped. From stored version 3, a list of 1 to 5 runs just 4 and 5.
        // They share one commit, so the recorded version matches the statements applied.
        for (const auto& m : sql::Migrations()) {
            if (m.version <= version) continue;
            for (const char* statement : m.statements) store_.Execute(statement);
            if (m.seed) m.seed(store_);
            store_.Execute(sql::SetSchemaVersion, {std::int64_t(m.version)});
            version = m.version;
        }
        tx.Commit();
    });
}

void ServiceCore::RunSeasonJob(bool force) {
    InTransactionRetried(store_, [&] {
        if (force) season_->RunNow();
        else season_->RunIfDue();
        // Handle compares the clock with this cached time, which spares a store read on each
        // request. It is refreshed after either kind of run, since the job may have moved the
        // season's end.
        seasonEnd_ = leaderboards_->SeasonEnd();
    });
}

void ServiceCore::AdvanceClock(double seconds) {
    // Moved outside the retried block: if the block runs again it saves the same offset, where an
    // Advance inside it would add the seconds twice.
    clock_.Advance(seconds);
    InTransactionRetried(store_, [&] { ctx_.PutSetting("clock_offset", std::to_string(clock_.Offset())); });
}

void ServiceCore::SetClock(double time) {
    clock_.Set(time);
    InTransactionRetried(store_, [&] { ctx_.PutSetting("clock_offset", std::to_string(clock_.Offset())); });
}

// Reports failures in the reply rather than by exception: a reply has either Result or Error, and
// the request's Id when it had one.
Json ServiceCore::Handle(const Json& request, const Peer& peer) {
    Json reply = Json::object();
    auto fail = [&](const Error& e) {
        reply["Error"] = e.ToJson();
        return reply;
    };
    if (!request.is_object()) return fail(ServiceError(ErrorCode::InvalidParams, "a request is an object").error());
    // Copied before the other checks so that an error reply can also be matched to its request.
    if (auto id = request.find("Id"); id != request.end()) reply["Id"] = *id;
    auto op = request.find("Op");
    if (op == request.end() || !op->is_string())
        return fail(ServiceError(ErrorCode::InvalidParams, "the request names no operation").error());
    const HandlerTable::Entry* entry = handlers_.Find(op->get<std::string>());
    if (!entry) return fail(ServiceError(ErrorCode::UnknownOperation, "unknown operation " + op->get<std::string>()).error());
    static const Json emptyBody = Json::object();
    auto bodyIt = request.find("Body");
    // A missing or null body becomes the shared empty object, so handlers can look up fields
    // without checking for null. It is static because `body` is a reference to it.
    const Json& body = bodyIt == request.end() || bodyIt->is_null() ? emptyBody : *bodyIt;
    try {
        // On a shared database a request that collided with one of another process stored
        // nothing and runs again from the start.
        for (int attempt = 1;; ++attempt) {
            try {
                // Runs before the request's own transaction opens, as RunSeasonJob uses one
                // itself. With no cached season end, as on the first request, it runs too, and the
                // handler then sees the season already settled.
                if (!seasonEnd_ || clock_.Now() >= *seasonEnd_) RunSeasonJob();
                Transaction tx(store_);
                // Built anew in each attempt, so nothing a collided run left in the call carries
                // over.
                Call call{body, {}, peer};
                // A token that is not a string makes value() throw a JSON type error, answered
                // below as a malformed argument. Operations without a session leave `player`
                // empty.
                if (entry->needsSession) call.player = accounts_->PlayerOfToken(request.value("Token", std::string()));
                Json result;
                try {
                    result = entry->handler(call);
                } catch (const StoredServiceError&) {
                    // This kind of refusal keeps what the handler wrote: the commit comes first,
                    // then the error goes on to the client. Other exceptions skip both commits.
                    tx.Commit();
                    throw;
                }
                tx.Commit();
                // Set after the commit, so a result is reported only once its changes are stored.
                reply["Result"] = std::move(result);
                break;
            } catch (const StoreConflict&) {
                if (attempt == kConflictAttempts) throw;
            }
        }
    } catch (const ServiceError& e) {
        return fail(e.error());
    } catch (const Json::exception& e) {
        return fail(ServiceError(ErrorCode::InvalidParams, std::string("malformed argument: ") + e.what()).error());
    } catch (const std::exception& e) {
        // The detail goes to the log alone; the client gets a fixed text. ServiceError and JSON
        // errors are caught earlier because this handler would otherwise take them as internal
        // failures.
        engine::Debug::LogError(std::string("backend: ") + op->get<std::string>() + " failed: " + e.what());
        return fail(ServiceError(ErrorCode::InternalError, "the service failed; nothing was stored").error());
    }
    return reply;
}

std::string ServiceCore::Receive(const std::string& frame, const Peer& peer) {
    // The false argument makes parse return a discarded value instead of throwing on bad input. No
    // Id can be read from such a frame, so its reply has just the error.
    Json request = Json::parse(frame, nullptr, false);
    if (request.is_discarded()) {
        Json reply{{"Error", ServiceError(ErrorCode::InvalidParams, "the request is not JSON").error().ToJson()}};
        return reply.dump();
    }
    // The replace handler swaps invalid UTF-8 in stored or echoed text for the replacement
    // character; the default would throw here, outside Handle's catches, and the client would get
    // no answer.
    return Handle(request, peer).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace backend
