// The gateway's frame: the singleton, the lifecycle, the request pattern, the sign-in chain and
// the error path.
#include "backend/PlayFabGateway.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "backend/TextFormat.h"
#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/services/RizaDuzi.h"
#include "platform/backend/Client.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/ServiceClock.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {

using Json = nlohmann::json;
using engine::Debug;

// The parts of the combined profile a sign-in asks for; a guest's profile leaves out the contact
// addresses.
Json InfoRequest(bool contactEmails) {
    // OnLoginSuccess fills ContentData from TitleData and PlayerEmail from AccountInfo, and hands
    // the whole payload to LoadPlayerData, so a part dropped here is missing there.
    return Json{{"Profile", true},   {"ContactEmails", contactEmails}, {"BannedUntil", true},
                {"Locations", true}, {"Currency", true},               {"Statistics", true},
                {"TitleData", true}, {"AccountInfo", true},            {"UserData", true},
                {"Inventory", true}};
}

// The member at the end of a path of object keys; null when any step is missing.
const Json* Find(const Json& j, std::initializer_list<const char*> path) {
    // The result points into the given document and is valid only as long as that is alive and
    // unchanged. A member that is present but null gives a pointer to a null value, not a null
    // pointer, so callers that care must test both.
    const Json* at = &j;
    for (const char* key : path) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

// A missing member, a null and a number all come back as an empty string; use Find where the
// difference matters.
std::string TextAt(const Json& j, std::initializer_list<const char*> path) {
    const Json* v = Find(j, path);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string Report(const std::string& title, const backend::Error& e) {
    return title + "\nCode:" + std::to_string(e.code) + "\n" + e.ErrorReport();
}

// Exactly "yyyy-MM-ddTHH:mm:ss", read as UTC.
std::optional<PlayFabOperation::Clock::time_point> ParseBanExpiry(const std::string& text) {
    // The length is tested first, which keeps the fixed positions below within the text. A
    // trailing Z or a fraction makes the text longer and is refused.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    // These are the fourteen positions left between the five separators. Only the shape is settled
    // here; turning the digits into a time is left to ServiceClock.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    auto seconds = backend::ServiceClock::Parse(text);
    if (!seconds) return std::nullopt;
    return PlayFabGateway::FromServiceTime(*seconds);
}

}  // namespace

// Null when there is no instance or when the one held is another kind of PlayFabOperation, so
// callers must check.
PlayFabGateway* PlayFabGateway::Get() { return dynamic_cast<PlayFabGateway*>(PlayFabOperation::instance()); }

// Seconds from the service become a point on the same clock as Now, so the two can be compared and
// subtracted. Fractions finer than the clock's tick are cut off.
PlayFabGateway::TimePoint PlayFabGateway::FromServiceTime(double seconds) {
    return TimePoint(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

std::optional<PlayFabGateway::TimePoint> PlayFabGateway::ParseServiceTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    auto seconds = backend::ServiceClock::Parse(value.get<std::string>());
    if (!seconds) return std::nullopt;
    return FromServiceTime(*seconds);
}

// ---- lifecycle ----

void PlayFabGateway::Awake() {
    // The first gateway stays and a later one removes its own object. Start, OnDestroy and
    // SyncStatics compare themselves with instance() as well, so a duplicate neither signs in nor
    // touches the shared values.
    if (instance() && instance() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance() = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void PlayFabGateway::OnDestroy() {
    // Only the registered gateway clears the slot; a duplicate being destroyed must leave the
    // surviving one in place.
    if (instance() == this) instance() = nullptr;
}

void PlayFabGateway::Start() {
    if (instance() != this) return;
    StartCoroutine(SignInAfterStart());
    // The engine has no low-memory event on the desktop; OnLowMemory is there for one that does.
    if (!RestorePendingRewards()) Debug::LogWarning("The pending rewards could not be restored");
    // Now begins as the device's time, which may be wrong. AccountBanProcess therefore looks at
    // serverTimeKnown_ before it lets days be counted from it.
    Now = DeviceClock();
}

engine::Routine PlayFabGateway::SignInAfterStart() {
    co_await engine::WaitForSeconds(1);
    // A usable fixed id goes straight to the guest sign-in, where GetDeviceID returns it.
    // LoginPlayFab would prefer a stored e-mail sign-in.
    if (!UsableCustomID().empty()) LoginGuest();
    else LoginPlayFab();
}

void PlayFabGateway::Update() {
    // Unscaled time keeps this clock running at the real rate while the game is paused or slowed.
    Now += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(engine::App::Current().time().unscaledDeltaTime));
    SyncStatics();
}

void PlayFabGateway::OnApplicationFocus(bool focus) {
    if (!focus) {
        if (DebugMode) Debug::LogError("ApplicationFocus");
        return;
    }
    // An expired sign-in is renewed first, even when the player data is not ready, as the new
    // sign-in loads that data again. Without a known expiry this step is passed over.
    if (TokenExpiry && Now > *TokenExpiry) {
        LoginPlayFab();
        return;
    }
    if (!Ready) return;
    // Data younger than an hour is kept: after 59 minutes nothing is asked for, after 60 it is
    // fetched again. Data with no recorded update is fetched at once.
    if (LastDataUpdate && Now - *LastDataUpdate < std::chrono::hours(1)) return;
    GetPlayerInfo(PlayFabID);
}

void PlayFabGateway::OnLowMemory() { Debug::LogWarning("Low memory"); }

// ---- requests ----

void PlayFabGateway::Send(const std::string& op, Json body, Result onResult, Failure onError) {
    // Handlers may run after the gateway is gone (a test that ends, an app that quits): they find
    // it through a weak reference and do nothing then.
    engine::Ref<engine::Component> self(this);
    backend::Client::For(engine::App::Current())
        .Call(op, std::move(body),
              [self, onResult = std::move(onResult)](const Json& r) {
                  // Either handler may be empty. The handlers made in this file capture a bare
                  // this, so requests must go through Send: its test of self keeps them from
                  // running on a destroyed gateway.
                  if (self && onResult) onResult(r);
              },
              [self, onError = std::move(onError)](const backend::Error& e) {
                  if (self && onError) onError(e);
              });
}

// A function that ran and failed still gives an answer, which arrives at onResult with an Error
// member; LogFunctionResult tells the two apart. The entity's id and type are set by
// OnLoginSuccess, so entity calls belong after a sign-in.
void PlayFabGateway::ExecuteFunction(const std::string& function, Json argument, bool event, bool entity,
                                     Result onResult, Failure onError) {
    Json body{{"FunctionName", function}, {"FunctionParameter", std::move(argument)}, {"GeneratePlayStreamEvent", event}};
    // The service runs every function as the session's player; an entity function names the
    // entity it runs under as well.
    if (entity) body["Entity"] = Json{{"Id", EntityId}, {"Type", EntityType}};
    Send("ExecuteFunction", std::move(body), std::move(onResult), std::move(onError));
}

bool PlayFabGateway::LogFunctionResult(const Json& answer) {
    const Json* error = Find(answer, {"Error"});
    // A missing Error and a null one both mean success.
    if (!error || error->is_null()) {
        const Json* result = Find(answer, {"FunctionResult"});
        Debug::Log(result ? result->dump() : std::string("null"));
        return true;
    }
    // The function's own log lines go out before the error, so the log reads in the order things
    // happened.
    if (const Json* logs = Find(answer, {"Logs"}); logs && logs->is_array())
        for (const auto& line : *logs) Debug::Log(TextAt(line, {"Message"}));
    Debug::Log(TextAt(*error, {"Error"}) + ":" + TextAt(*error, {"Message"}));
    return false;
}

// Copies one way, from the gateway's fields to the shared values, every frame. A change made
// directly to ID() or UserName() is overwritten at the next Update; change PlayFabID or NickName
// instead.
void PlayFabGateway::SyncStatics() {
    if (instance() != this) return;
    if (ID() != PlayFabID) ID() = PlayFabID;
    if (UserName() != NickName) UserName() = NickName;
}

std::string PlayFabGateway::UsableCustomID() const {
    if (CustomID.empty()) return {};
    if (!CustomIdHonoured) {
        // Every guest sign-in comes through here, so the flag limits the warning to one.
        if (!customIdRefused_) Debug::LogWarning("A fixed custom id is set but only debug builds sign in with it");
        customIdRefused_ = true;
        return {};
    }
    return CustomID;
}

Localization& PlayFabGateway::Words() const { return Translator ? *Translator : Localization::Default(); }

void PlayFabGateway::Notify(const std::string& text, bool panel) {
    ShowMessage.Raise(text, false);
    if (panel) ShowPanel.Raise(text);
}

// ---- sign-in ----

void PlayFabGateway::LoginPlayFab() {
    // Storage that cannot be read is treated like storage with no sign-in: the error is logged and
    // the player enters as a guest.
    try {
        auto& secure = engine::App::Current().secure();
        auto email = secure.Get(Keys::UserName);
        auto password = secure.Get(Keys::PassWord);
        // Both halves must be present and non-empty; one alone leads to the guest sign-in.
        if (email && password && !email->empty() && !password->empty()) {
            LoginEmail(*email, *password);
            return;
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The stored sign-in could not be read: ") + e.what());
    }
    LoginGuest();
}

void PlayFabGateway::LoginEmail(const std::string& email, const std::string& password) {
    Json body;
    try {
        body = Json{{"Email", email}, {"Password", password}, {"InfoRequest", InfoRequest(true)}};
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The e-mail sign-in could not be made: ") + e.what());
        return;
    }
    Send(
        "LoginWithEmail", std::move(body),
        [this, email, password](const Json& result) {
            Debug::Log("Successfully signed in an email account name: " + UserName());
            auto& secure = engine::App::Current().secure();
            // Stored only once the service has accepted the pair, so a mistyped password never
            // replaces a working one. LoginPlayFab reads it at the next sign-in.
            secure.Set(Keys::UserName, email);
            secure.Set(Keys::PassWord, password);
            OnLoginSuccess(result);
        },
        [this, email](const backend::Error& error) { OnEmailLoginFailed(email, error); });
}

void PlayFabGateway::LoginGuest() {
    Json body;
    try {
        // With CreateAccount set, an id the service does not know gets a fresh account.
        // GetDeviceID must therefore return the same id each time, or the player would land in an
        // empty account.
        body = Json{{"CustomId", GetDeviceID()}, {"CreateAccount", true}, {"InfoRequest", InfoRequest(false)}};
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The guest sign-in could not be made: ") + e.what());
        return;
    }
    Send(
        "LoginWithCustomId", std::move(body), [this](const Json& r) { OnGuestLoginSuccess(r); },
        [this](const backend::Error& e) { OnGuestLoginFailed(e); });
}

std::string PlayFabGateway::GetDeviceID() {
    auto& app = engine::App::Current();
    const std::string device = app.device().uniqueIdentifier;
    auto& prefs = app.prefs();
    auto& secure = app.secure();
    // The id is kept in both the preferences and secure storage, and whichever is missing is
    // refilled from the other. If the preferences are lost while secure storage holds A, the
    // result is A even on a device that now reports B. When both are set, the preferences win and
    // secure storage is left as it is.
    std::string pref = prefs.GetString(Keys::DeviceId, "");
    const std::optional<std::string> stored = secure.Get(Keys::DeviceId);
    std::string chosen;
    if (pref.empty()) {
        if (!stored || stored->empty()) {
            Debug::Log("Login New Guest: " + device);
            secure.Set(Keys::DeviceId, device);
            chosen = device;
        } else {
            Debug::Log("Login Guest: found the id in secure storage: " + *stored);
            chosen = *stored;
        }
        prefs.SetString(Keys::DeviceId, chosen);
    } else {
        if (!stored || stored->empty()) secure.Set(Keys::DeviceId, pref);
        Debug::Log("Login Guest: " + pref);
        chosen = pref;
    }
    // The fixed id replaces the result only after the stores are settled and is not written to
    // them, so removing it brings the player's own guest account back.
    const std::string fixed = UsableCustomID();
    return fixed.empty() ? chosen : fixed;
}

void PlayFabGateway::OnGuestLoginSuccess(const Json& result) {
    if (result.value("NewlyCreated", false)) {
        Debug::Log("Successfully created a guest account!");
        // Set before OnLoginSuccess, so that the loading started there can already see it.
        NewlyCreated = true;
    } else {
        Debug::Log("Successfully signed in a guest account!");
    }
    OnLoginSuccess(result);
}

void PlayFabGateway::OnLoginSuccess(const Json& result) {
    const Json* found = Find(result, {"InfoResultPayload"});
    // Without a payload an empty object is used, and the lookups below find nothing instead of
    // failing.
    const Json payload = found ? *found : Json::object();
    PlayFabID = result.value("PlayFabId", std::string());
    PlayerEmail = TextAt(payload, {"AccountInfo", "PrivateInfo", "Email"});
    SessionTicket = TextAt(result, {"SessionTicket"});
    EntityId = TextAt(result, {"EntityToken", "Entity", "Id"});
    EntityType = TextAt(result, {"EntityToken", "Entity", "Type"});
    TitleData title;
    const Json* titleData = Find(payload, {"TitleData"});
    if (titleData && titleData->is_object())
        for (const auto& [key, value] : titleData->items())
            if (value.is_string()) title[key] = value.get<std::string>();
    // The map is built aside and then replaces the old one, so no key from an earlier sign-in
    // stays behind. Values that are not strings are dropped.
    ContentData = std::move(title);
    // The shared id must be right before the loading and the hub login below start; the next
    // Update would be too late for them.
    SyncStatics();

    LoadPlayerData(payload);
    if (RizaDuzi* hub = RizaDuzi::instance()) hub->Login();
    GetLeaderboard(GetTier());
    GetTitleData();
    ListMyMembership();
    GetFriends([this](const std::vector<Json>& friends) { FirstFriendRetrivalCallback(friends); });
    // The entity token's expiry is preferred and the session's is used when it is absent. If the
    // chosen one cannot be read, TokenExpiry is empty and OnApplicationFocus does not renew the
    // sign-in.
    const Json* expiry = Find(result, {"EntityToken", "TokenExpiration"});
    if (!expiry) expiry = Find(result, {"SessionExpiration"});
    TokenExpiry = expiry ? ParseServiceTime(*expiry) : std::nullopt;
}

void PlayFabGateway::OnEmailLoginFailed(const std::string& email, const backend::Error& error) {
    using namespace backend::ErrorCode;
    if (error.code == AccountBanned) {
        AccountBanProcess(error);
    } else if (error.code == ServiceUnavailable) {
        Notify(Text(TranslateKey::ErrorOffline), true);
    } else {
        // Only a refusal of the account itself forgets the stored sign-in; a failing service
        // must not cost the player the credentials.
        const bool refused = error.code == AccountNotFound || error.code == InvalidEmailOrPassword ||
                             error.code == AccountDeleted;
        auto& secure = engine::App::Current().secure();
        // The stored address is compared because the failed attempt may have been for a different
        // account, whose refusal must not erase the stored one. An empty store compares unequal.
        if (refused && secure.Get(Keys::UserName) == email) {
            secure.Delete(Keys::UserName);
            secure.Delete(Keys::PassWord);
        }
        if (error.code == AccountNotFound || error.code == InvalidEmailOrPassword) {
            ShowMessage.Raise(Text(TranslateKey::ErrorInvalidCredentials), false);
        } else if (error.code == AccountDeleted) {
            ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
            Debug::LogError("The account has been deleted");
        } else {
            ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
        }
    }
    Debug::LogError(Report("Email Login Failed", error));
}

void PlayFabGateway::OnGuestLoginFailed(const backend::Error& error) {
    using namespace backend::ErrorCode;
    if (error.code == AccountBanned) {
        AccountBanProcess(error);
    } else if (error.code == AccountDeleted) {
        Notify(Words().Translate("ErrorAccountDeleted"), true);
        Debug::LogError("Your Account has been deleted: " +
                        engine::App::Current().prefs().GetString(Keys::DeviceId, ""));
    } else if (error.code == ServiceUnavailable) {
        Notify(Text(TranslateKey::ErrorOffline), true);
    } else {
        ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
    }
    Debug::LogError(Report("Guest Login failed", error));
}

// ---- error path ----

std::string PlayFabGateway::Text(TranslateKey key) const { return Words().Translate(key); }

// The common failure handler: a ban goes its own way and returns early, while other errors put the
// technical report in the log and a translated message before the player. Codes without a case of
// their own keep the generic wording.
void PlayFabGateway::OnOperationFailed(const backend::Error& error) {
    if (error.code == backend::ErrorCode::AccountBanned) {
        AccountBanProcess(error);
        return;
    }
    TranslateKey key = TranslateKey::ErrorGeneric;
    std::string title = "Something went wrong";
    if (error.code == backend::ErrorCode::ProfaneDisplayName) {
        key = TranslateKey::ErrorProfanity;
        title = "Profanity in display name";
    } else if (error.code == backend::ErrorCode::NameNotAvailable) {
        key = TranslateKey::ErrorNicknameTaken;
        title = "Name is not available";
    }
    GenerateErrorReport(error, title);
    ShowMessage.Raise(Text(key), false);
}

void PlayFabGateway::GenerateErrorReport(const backend::Error& error, const std::string& title) {
    Debug::LogWarning(Report(title, error));
}

// For failures that the player need not hear about: they reach the log only.
void PlayFabGateway::SilentError(const backend::Error& error) { GenerateErrorReport(error, "Something went wrong"); }

void PlayFabGateway::AccountBanProcess(const backend::Error& error) {
    if (serverTimeKnown_) {
        ShowBan(error);
        return;
    }
    // The days left count on the server's clock; a ban met before it was ever heard asks for it
    // first (the time needs no sign-in).
    Send(
        "GetTime", Json::object(),
        [this, error](const Json& r) {
            // The server's time must be applied first, because ShowBan measures the days left from
            // Now.
            ApplyServerTime(r);
            ShowBan(error);
        },
        [this, error](const backend::Error& e) {
            SilentError(e);
            // The ban is shown even when the time cannot be had, with the days counted from the
            // clock as it stands.
            ShowBan(error);
        });
}

void PlayFabGateway::ShowBan(const backend::Error& error) {
    const std::string pattern = Text(TranslateKey::AccountBanned);
    try {
        // Thrown to reach the handler below, so that missing and unreadable details end in the
        // same fallback notice.
        if (error.details.empty()) throw std::invalid_argument("the ban came without details");
        // Each reason gets a notice of its own, and only the first of its values is read as the
        // expiry.
        for (const auto& [reason, values] : error.details) {
            const std::string expiry = values.empty() ? std::string() : values.front();
            Debug::LogWarning("Ban Reason : " + reason + "\tExpires : " + expiry);
            auto until = ParseBanExpiry(expiry);
            if (!until) throw std::invalid_argument("the ban expiry is not a time: " + expiry);
            // The server clock, not the device's: a device set to another date must not change
            // the days shown.
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(*until - Now).count();
            // A day that has begun counts as a whole one: 3600 seconds left give 0 + 1 = 1 day,
            // and 90000 seconds, or 25 hours, give 1 + 1 = 2.
            const long long days = left / 86400 + 1;
            const std::string text = TextFormat::Format(pattern, {std::to_string(days), reason});
            Notify(text, true);
        }
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("The ban could not be read: ") + e.what());
        // The player is told of the ban even when its details are unreadable, with a fixed count
        // of 7 days and no reason.
        Notify(TextFormat::Format(pattern, {"7"}), true);
    }
}
