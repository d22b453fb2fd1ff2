// Account management: display names (chosen, charged, generated), e-mail registration with a
// code the service mails and checks, password recovery, deletion and its withdrawal, the transfer
// between devices, the biography and the quick messages. Prices, codes and who may act on an
// account are the service's; the app holds neither a mail password nor a code.
#include <memory>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/backend/ErrorCode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using engine::Debug;
using Json = nlohmann::json;
namespace Code = backend::ErrorCode;

// Reads one string member without throwing: a non-object, a missing key and a value of another
// type (the number 5, say) all give an empty string, so callers can't tell these cases from an
// empty value.
std::string Field(const Json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A server function's result object; empty when it is none.
Json ResultOf(const Json& answer) {
    // `value` throws when called on something that isn't an object, hence the check first. A
    // function that answered with plain text such as "OK" comes out as {} here, so callers can use
    // `find` and `value` on the result freely.
    const Json r = answer.is_object() ? answer.value("FunctionResult", Json()) : Json();
    return r.is_object() ? r : Json::object();
}

}  // namespace

// ---- display names ----

void PlayFabGateway::UpdateNameInGame(const std::string& username, bool free) {
    // A player without a name gets the requested one locally before the service answers; a name
    // already held stays until `accepted` runs.
    if (NickName.empty()) {
        NickName = username;
        SyncStatics();
    }
    // Shared by the free and the charged path and copied into their callbacks, which run after
    // this function has returned. NickName and the statics are set before the event, so a listener
    // that reads them finds the new name.
    auto accepted = [this](const std::string& name) {
        Debug::Log("Display Name Updated to " + name);
        NickName = name;
        SyncStatics();
        NameUpdateCallBack.Raise(name);
    };
    if (free) {
        // The name in the answer wins over the requested one, which serves when the field is
        // absent. This path touches neither the coins nor PreviousNameChange.
        Send(
            "UpdateDisplayName", Json{{"DisplayName", username}},
            [accepted, username](const Json& r) { accepted(r.value("DisplayName", username)); },
            [this](const backend::Error& e) { OnOperationFailed(e); });
        return;
    }
    // The service takes the price (nothing while the account never changed its name) and keeps
    // the time of the change together with the new name.
    Debug::Log("Updating Player PreviousNameChange ...");
    ExecuteFunction(
        "ChangeDisplayName", Json{{"DisplayName", username}}, true, false,
        [this, accepted, username](const Json& answer) {
            // The request can succeed while the function itself failed. Leaving here keeps coins,
            // change date and FreeChangeName as they were.
            if (!LogFunctionResult(answer)) {
                ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
                return;
            }
            const Json r = ResultOf(answer);
            // Balance is the new total, not a difference: with 500 coins held and 400 answered,
            // Data.Coin becomes 400. Without a whole number in the answer the old total stays.
            if (auto b = r.find("Balance"); b != r.end() && b->is_number_integer()) Data.Coin = b->get<int>();
            const std::string when = Field(r, "PreviousNameChange");
            accepted(r.value("DisplayName", username));
            // An answer without the date must not wipe the one already held.
            if (!when.empty()) {
                Data.PreviousNameChange = when;
                Debug::Log("PreviousNameChange updated successfully: " + r.value("DataVersion", Json(0)).dump());
            }
            // After the listeners saw whether this change was free.
            FreeChangeName = false;
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// A coroutine that makes one attempt per round: draw a name, wait, send it, wait for the answer.
// It ends with the first accepted name or after MaxGeneratedNameTries refusals.
engine::Routine PlayFabGateway::FindFirstNickName() {
    for (int attempt = 1;; ++attempt) {
        // Each round doubles the range the name is drawn from, so a clash with a taken name gets
        // less likely. The guard caps the product at 1073741822 * 2 = 2147483644, still below the
        // signed 32-bit maximum of 2147483647.
        if (NewNameUpperLimit <= 1073741822) NewNameUpperLimit *= 2;
        const std::string name = Utils::GetRandomName(NewNameUpperLimit);
        Debug::Log("Trying NickName " + name);
        // The pause comes before every request, the first included, so refused names don't lead to
        // a burst of calls.
        co_await engine::WaitForSeconds(1);
        // Empty means no answer yet, true accepted, false refused. It is shared because both
        // callbacks and the wait condition hold it, and it stays alive for a late answer even if
        // the routine is gone by then.
        auto outcome = std::make_shared<std::optional<bool>>();
        Send(
            "UpdateDisplayName", Json{{"DisplayName", name}},
            [this, outcome, name](const Json& r) {
                Debug::Log("Display Name Updated to " + name + "!");
                NickName = r.value("DisplayName", name);
                SyncStatics();
                NameUpdateCallBack.Raise(NickName);
                *outcome = true;
            },
            [this, outcome, name](const backend::Error& e) {
                GenerateErrorReport(e, "Unable to update the Display Name to " + name);
                *outcome = false;
            });
        // Suspends the routine until one of the two callbacks has filled the outcome; without it
        // the next round would start before this name was decided.
        co_await engine::WaitUntil([outcome] { return outcome->has_value(); });
        // The first star follows the pointer, the second takes the bool out of the optional, which
        // surely has a value after the wait.
        if (**outcome) co_return;
        // Tested after the refusal, so a limit of 3 sends the names of attempts 1, 2 and 3 and
        // then stops.
        if (attempt >= MaxGeneratedNameTries) {
            // A service that refuses every name would be asked forever: stop and say so; the
            // player picks a name on the name panel.
            Debug::LogError("No generated display name was accepted after " + std::to_string(attempt) + " tries");
            ShowMessage.Raise(Words().Translate("GeneratedNameFailed"), false);
            co_return;
        }
    }
}

// ---- e-mail registration and recovery ----

void PlayFabGateway::SendVerificationCode(const std::string& email, std::function<void(bool)> done,
                                          const std::string& testCode) {
    Json body{{"Email", email}};
    // The key is left out when the caller gave no test code, so the service doesn't receive an
    // empty one.
    if (!testCode.empty()) body["TestCode"] = testCode;
    Send(
        "SendVerificationCode", std::move(body),
        [done](const Json&) {
            Debug::Log("A verification code was mailed");
            if (done) done(true);
        },
        [this, done](const backend::Error& e) {
            GenerateErrorReport(e, "Verification code not sent");
            // The player sees one message per failure, raised before `done(false)`, so the caller
            // needs to add none of its own.
            if (e.code == Code::InvalidEmailAddress) ShowMessage.Raise(Text(TranslateKey::ErrorInvalidEmail), false);
            else if (e.code == Code::LimitReached) ShowMessage.Raise(Words().Translate("VerificationCodeLimit"), false);
            else if (e.code == Code::ServiceUnavailable) ShowMessage.Raise(Text(TranslateKey::ErrorOffline), false);
            else ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
            if (done) done(false);
        });
}

// `done` receives the verdict and the tries left: (true, 0) verified, (false, 2) wrong with two
// tries left, (false, 0) a new code is needed, (false, -1) the check itself didn't take place.
void PlayFabGateway::CheckVerificationCode(const std::string& email, const std::string& code,
                                           std::function<void(bool, int)> done) {
    Send(
        "CheckVerificationCode", Json{{"Email", email}, {"Code", code}},
        [done](const Json& r) {
            // A wrong code comes back as a normal answer with Verified false, not as an error.
            // Missing fields read as not verified and no tries left.
            const bool verified = r.value("Verified", false);
            const int left = r.value("AttemptsLeft", 0);
            Debug::Log(verified ? std::string("The e-mail address is verified")
                                : "Wrong verification code, " + std::to_string(left) + " tries left");
            if (done) done(verified, verified ? 0 : left);
        },
        [this, done](const backend::Error& e) {
            // No valid code (none sent, expired, tries used up): a new one must be asked for.
            GenerateErrorReport(e, "Verification code not checked");
            // No message is raised for this case; the 0 tells the caller that the code is used up.
            if (e.code == Code::InvalidEmailOrPassword) {
                if (done) done(false, 0);
                return;
            }
            ShowMessage.Raise(Text(e.code == Code::ServiceUnavailable ? TranslateKey::ErrorOffline : TranslateKey::ErrorGeneric),
                              false);
            // The -1 keeps an offline or refused request apart from a used-up code: the player may
            // try the same code again.
            if (done) done(false, -1);
        });
}

// Takes one of two routes: without a PlayFabID it creates an account and signs in to it, with one
// it adds the address and password to the current account. On failure the callback isn't called;
// OnRegisterEmailFail shows the reason.
void PlayFabGateway::RegisterEmail(const std::string& email, const std::string& password,
                                   std::function<void()> RegisterEmailCallback) {
    // Called from the success handlers, so a refused registration doesn't overwrite the kept
    // sign-in. It holds copies because the reference parameters may be gone when the answer
    // arrives.
    auto keep = [email, password] {
        auto& secure = engine::App::Current().secure();
        secure.Set(Keys::UserName, email);
        secure.Set(Keys::PassWord, password);
    };
    Json body;
    try {
        // If building the body throws, nothing is sent and neither the callback nor a message
        // follows, just the log line.
        body = PlayFabID.empty() ? Json{{"Email", email}, {"Password", password}}
                                 : Json{{"Username", PlayFabID}, {"Email", email}, {"Password", password}};
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The e-mail registration could not be made: ") + e.what());
        return;
    }
    if (PlayFabID.empty()) {
        Send(
            "RegisterUser", std::move(body),
            [this, keep, email, callback = std::move(RegisterEmailCallback)](const Json& r) {
                Debug::Log("Successfully registered an email account! name: " + UserName());
                keep();
                // Set before OnLoginSuccess so that the new account already has a name while the
                // sign-in is handled.
                NickName = Utils::GetRandomName(10000);
                // The answer is a sign-in without player data: the sign-in chain loads the
                // profile, the board, the title data, the clan and the friends.
                OnLoginSuccess(r);
                // Follows OnLoginSuccess, which first takes over the new account's sign-in from
                // the answer. The caller's callback comes last and finds the address in place.
                PlayerEmail = email;
                AddOrUpdateContactEmail(email);
                if (callback) callback();
            },
            [this](const backend::Error& e) { OnRegisterEmailFail(e); });
        return;
    }
    // The player stays in the same account, so there is no sign-in answer to process.
    // LoginSuccessCallBack is raised by hand instead, after PlayerEmail is set, to let its
    // listeners refresh.
    Send(
        "AddUsernamePassword", std::move(body),
        [this, keep, email, callback = std::move(RegisterEmailCallback)](const Json&) {
            Debug::Log("Successfully Upgraded the account!");
            keep();
            PlayerEmail = email;
            AddOrUpdateContactEmail(email);
            LoginSuccessCallBack.Raise();
            if (callback) callback();
            ShowMessage.Raise(Words().Translate("SuccessfulEmailRegister"), true);
        },
        [this](const backend::Error& e) { OnRegisterEmailFail(e); });
}

// Both registration routes end here on failure. It picks one text per error code, and a code not
// listed keeps the generic text.
void PlayFabGateway::OnRegisterEmailFail(const backend::Error& error) {
    GenerateErrorReport(error, "Email Registration Failed");
    TranslateKey key = TranslateKey::ErrorGeneric;
    switch (error.code) {
    case Code::InvalidEmailAddress: key = TranslateKey::ErrorInvalidEmail; break;
    case Code::EmailAddressNotAvailable: key = TranslateKey::ErrorEmailExist; break;
    case Code::InvalidPassword: key = TranslateKey::ErrorInvalidPassword; break;
    case Code::AccountAlreadyLinked: key = TranslateKey::ErrorAlreadyLinked; break;
    case Code::ServiceUnavailable: key = TranslateKey::ErrorOffline; break;
    case Code::NotAllowed: key = TranslateKey::ErrorFailedAuthenticate; break;  // the address was not proved
    default: break;
    }
    ShowMessage.Raise(Text(key), false);
}

// The contact address is a separate record from the sign-in address. A failure is reported but
// doesn't undo the registration that came before it.
void PlayFabGateway::AddOrUpdateContactEmail(const std::string& emailAddress) {
    Send(
        "AddOrUpdateContactEmail", Json{{"EmailAddress", emailAddress}},
        [](const Json&) { Debug::Log("The player's account has been updated with a contact email"); },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// The outcome goes to the ResetPasswordCallBack event. True means the request was accepted, not
// that an account with this address exists.
void PlayFabGateway::ResetPassword(const std::string& email) {
    Send(
        "SendAccountRecoveryEmail", Json{{"Email", email}, {"TitleId", TitleID}},
        [this](const Json&) {
            Debug::Log("Password reset email has been sent!");
            ResetPasswordCallBack.Raise(true);
        },
        [this, email](const backend::Error& e) {
            // The service answers alike for every address; a failure here is the request's own
            // (offline, refused) and is told as such, not as a sent mail.
            GenerateErrorReport(e, "Password reset email has failed for " + email);
            ShowMessage.Raise(Text(e.code == Code::ServiceUnavailable ? TranslateKey::ErrorOffline : TranslateKey::ErrorGeneric),
                              false);
            ResetPasswordCallBack.Raise(false);
        });
}

// The second half of the recovery: code and new password travel in one request, and the outcome
// goes to `done` rather than to ResetPasswordCallBack.
void PlayFabGateway::ResetPasswordWithCode(const std::string& email, const std::string& code, const std::string& password,
                                           std::function<void(bool)> done) {
    Send(
        "ResetPassword", Json{{"Email", email}, {"Code", code}, {"Password", password}},
        [email, password, done](const Json&) {
            Debug::Log("The password was reset");
            // A kept sign-in of this address would fail from now on: it takes the new password.
            auto& secure = engine::App::Current().secure();
            // When the device keeps the sign-in of another address, that one must stay untouched,
            // hence the comparison.
            if (secure.Get(Keys::UserName) == email) secure.Set(Keys::PassWord, password);
            if (done) done(true);
        },
        [this, done](const backend::Error& e) {
            GenerateErrorReport(e, "The password was not reset");
            TranslateKey key = TranslateKey::ErrorGeneric;
            // A wrong code is reported by the service under this error, so here it maps to the
            // wrong-code text.
            if (e.code == Code::InvalidEmailOrPassword) key = TranslateKey::ErrorWrongCode;
            else if (e.code == Code::InvalidPassword) key = TranslateKey::ErrorWeakPassword;
            else if (e.code == Code::ServiceUnavailable) key = TranslateKey::ErrorOffline;
            ShowMessage.Raise(Text(key), false);
            if (done) done(false);
        });
}

// ---- deletion ----

void PlayFabGateway::DeleteMyAccount(std::function<void(bool)> done) {
    Debug::Log("Deleting my account " + PlayFabID);
    // `done` gets false both when the function refused and when the request failed. The sign-in
    // kept on the device isn't cleared here, so that is up to the caller.
    ExecuteFunction(
        ServerFunctions::DeletePlayer{PlayFabID},
        [this, done](const Json& answer) {
            const bool ok = LogFunctionResult(answer);
            if (ok) Debug::Log("Succesfully deleted my account " + PlayFabID);
            if (done) done(ok);
        },
        [this, done](const backend::Error& e) {
            OnOperationFailed(e);
            if (done) done(false);
        });
}

void PlayFabGateway::CancelDeleteRequest() {
    Debug::Log("Canceling the deleting request " + PlayFabID);
    // Sent with empty arguments. Success is just logged, while a failed request goes through
    // OnOperationFailed.
    ExecuteFunction(
        ServerFunctions::CancelDeletePlayer, Json::object(), true, false,
        [](const Json& answer) {
            if (LogFunctionResult(answer)) Debug::Log("Succesfully canceled the delete request");
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// ---- transfer between devices ----

int PlayFabGateway::DaysLeftForTransferAccount() const {
    // With no earlier transfer on record there is nothing to wait for.
    if (!LastTransferAccount) return 0;
    // Hours divided by 24 drop the started day: 47 hours after a transfer count as 1 day, which
    // leaves 29.
    const auto days = std::chrono::duration_cast<std::chrono::hours>(Now - *LastTransferAccount).count() / 24;
    const long long left = 30 - days;
    // Clamped at both ends: 45 days give -15 and so 0, while a transfer dated two days after Now
    // gives 32 and so 30.
    return left > 0 ? static_cast<int>(std::min<long long>(left, 30)) : 0;
}

// Clears every stored preference, not just those of the account, and then the two sign-in entries,
// which live in the secure store that DeleteAll on the preferences doesn't cover. Members such as
// PlayFabID keep their values.
void PlayFabGateway::ForgetDeviceAccount() {
    auto& app = engine::App::Current();
    app.prefs().DeleteAll();
    app.prefs().Save();
    app.secure().Delete(Keys::UserName);
    app.secure().Delete(Keys::PassWord);
}

void PlayFabGateway::SendTransferAccountRequest(const std::string& target_id) {
    ExecuteFunction(
        ServerFunctions::TransferAccountRequest{target_id},
        [this](const Json& answer) {
            if (!LogFunctionResult(answer)) {
                ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
                return;
            }
            const Json result = answer.value("FunctionResult", Json());
            // This function answers with plain text instead of an object, so ResultOf would lose
            // it. Another type becomes an empty string and ends in the generic error below.
            const std::string text = result.is_string() ? result.get<std::string>() : std::string();
            // The device lets go of its account on "OK" alone; after any other answer the player
            // still needs the stored sign-in.
            if (text == "OK") {
                ShowPanel.Raise(Words().Translate("TransferRequestSent"));
                ForgetDeviceAccount();
            } else if (text == "HighLevelTransferAccount") {
                ShowMessage.Raise(Words().Translate("HighLevelTransferAccount"), false);
            } else {
                ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
            }
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// The callback is called once for each outcome, after the panel or message was raised and, on
// success, after the device data was cleared.
void PlayFabGateway::TransferAccount(const std::string& source_id, const std::string& name,
                                     std::function<void(bool)> callback) {
    Debug::Log("Transfering my account");
    // One function moves the clan and the account together on the service, so a failure leaves
    // both accounts as they were; the stored preferences go only once it answered "OK".
    ExecuteFunction(
        ServerFunctions::TransferAccount{source_id, name},
        [this, callback](const Json& answer) {
            const bool ok = LogFunctionResult(answer);
            if (ok) {
                ShowPanel.Raise(Words().Translate("TransferAccountSuccess"));
                ForgetDeviceAccount();
            } else {
                ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
            }
            if (callback) callback(ok);
        },
        [this, callback](const backend::Error& e) {
            OnOperationFailed(e);
            if (callback) callback(false);
        });
}

// ---- biography and the quick-message reset ----

std::string PlayFabGateway::GetPlayerBio(const Json& profile) {
    // Accepts a whole answer with InfoResultPayload or the payload itself. For {"UserData":
    // {"Biography": {"Value": "Hi"}}} the missing key makes the profile its own payload, and the
    // result is "Hi".
    const Json payload = profile.is_object() ? profile.value("InfoResultPayload", profile) : Json::object();
    const Json data = payload.is_object() ? payload.value("UserData", Json::object()) : Json::object();
    if (!data.is_object()) return {};
    auto it = data.find("Biography");
    if (it == data.end()) return {};
    // The entry may be the bare text or a record with the text under Value; both give the same
    // result.
    if (it->is_string()) return it->get<std::string>();
    return Field(*it, "Value");
}

void PlayFabGateway::UpdatePlayerBio(const std::string& value) {
    Debug::Log("Updating Player Bio");
    // The local copy changes before the service answers, so screens can show it at once. A failed
    // write is logged and doesn't bring the old text back.
    Biography = value;
    // Public permission lets other players read the text, which GetPlayerBio needs for their
    // profiles.
    Send(
        "UpdateUserData", Json{{"Data", {{"Biography", value}}}, {"Permission", "Public"}},
        [](const Json& r) { Debug::Log("Player Bio updated successfully: " + r.value("DataVersion", Json(0)).dump()); },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to Update Player Bio"); });
}

void PlayFabGateway::ResetQuickMessages() {
    auto& prefs = engine::App::Current().prefs();
    // Entry 0 stands for the whole set: without it nothing counts as customised. Since the loop
    // below deletes it, a second call sends nothing.
    if (!Mute || !prefs.HasKey(std::string(Keys::GameChat) + "0")) return;
    Debug::Log("Resetting quick messages");
    Json remove = Json::array();
    for (int i = 0; i < Constants::NUM_OF_QUICK_MSGS; ++i) {
        // Local and stored messages share the index but not the prefix: GameChat plus 0 here
        // belongs to "Message0" on the service.
        prefs.DeleteKey(std::string(Keys::GameChat) + std::to_string(i));
        remove.push_back("Message" + std::to_string(i));
    }
    // Removing the keys, rather than writing empty texts, leaves no stored value to override the
    // defaults. The local copies are gone by now, whatever the answer.
    Send(
        "UpdateUserData", Json{{"KeysToRemove", std::move(remove)}},
        [](const Json&) { Debug::Log("The In-Game messages were reverted back to the default"); },
        [this](const backend::Error& e) { SilentError(e); });
}
