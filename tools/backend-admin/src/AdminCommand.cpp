/*
 * Runs one operator command against the service's database. Parse splits the arguments into
 * positional words and options, Run opens the service on the chosen file, and a chain of branches,
 * executed under the service's lock, calls the matching admin operation. Sending mail is the
 * exception: its branch just leaves a marker, and the work is done after the lock is released.
 * Helpers report bad input by throwing, and the handlers at the end of Run turn each kind of
 * exception into a message and an exit code.
 */
#include "tools/backend-admin/src/AdminCommand.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/backend/Admin.h"
#include "platform/backend/Leaderboards.h"
#include "platform/backend/Error.h"
#include "platform/backend/OutboxSender.h"
#include "platform/backend/Service.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SqliteStore.h"
#include "platform/backend/Store.h"
#include "platform/engine/App.h"

namespace backendadmin {

namespace {

// The parsed command line. positional[0] is the command itself, so its arguments start at index 1.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--name" -> value ("" for a bare flag)
    bool Has(const std::string& k) const { return options.count(k) > 0; }
    // The fallback applies when the option was not given at all; an option given with an empty
    // value returns that empty value.
    std::string Get(const std::string& k, const std::string& fallback = {}) const {
        auto it = options.find(k);
        return it == options.end() ? fallback : it->second;
    }
};

// The options that take no value. A new flag has to be listed here, or Parse will swallow the word
// after it as its value.
const std::vector<std::string> kFlags = {"--private", "--off", "--pending", "--password-stdin"};

// A mistake in the command line, as opposed to an action that failed: Run answers it with the
// usage text and exit code 2. Its handler must stay ahead of the one for std::exception, which
// would catch it too.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options may stand before, between or after the positional words, and a repeated option keeps its
// last value. Option names are not checked against the command. For "--db x.db coins op -5" the
// option --db gets x.db, and coins, op and -5 are positional.
Args Parse(const std::vector<std::string>& raw) {
    Args a;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& s = raw[i];
        // Asks whether the word starts with two dashes; a negative amount such as -5 has one dash
        // and so stays positional.
        if (s.rfind("--", 0) == 0) {
            if (std::find(kFlags.begin(), kFlags.end(), s) != kFlags.end()) a.options[s] = "";
            else if (i + 1 < raw.size()) a.options[s] = raw[++i];
            else throw UsageError(s + " needs a value");
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

double ParseTime(const std::string& text) {
    auto t = backend::ServiceClock::Parse(text);
    if (!t) throw UsageError("not a time (yyyy-MM-ddTHH:mm:ss[Z]): " + text);
    return *t;
}

// Accepts the text only if the number uses up all of it: for "10x" stoll reads 10 and stops after
// 2 of 3 characters, so it is refused. Empty or out-of-range text makes stoll throw, which is
// caught and ends in the same usage error.
long long ParseInt(const std::string& text, const char* what) {
    try {
        std::size_t used = 0;
        long long n = std::stoll(text, &used);
        if (used == text.size()) return n;
    } catch (...) {
    }
    throw UsageError(std::string(what) + " is not a whole number: " + text);
}

// The index counts the command as 0, so the first argument is 1. The second parameter of the
// message, what, names the missing word for the operator.
std::string Need(const Args& a, std::size_t i, const char* what) {
    if (a.positional.size() <= i) throw UsageError(std::string("missing ") + what);
    return a.positional[i];
}

// Reads one line and leaves the rest of the input alone.
std::string ReadPassword(std::istream& in) {
    std::string line;
    std::getline(in, line);
    // Input with Windows line ends leaves a carriage return after getline, which would otherwise
    // become part of the password. It goes before the empty check, so a bare line end is refused
    // as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) throw UsageError("no password on standard input");
    return line;
}

}  // namespace

std::string AdminCommand::DefaultDatabase() { return backend::ServiceOptions::DefaultPath(); }

std::string AdminCommand::Usage() {
    return "usage: backend-admin [--db PATH] COMMAND [ARGS]\n"
           "  create-account [--email E --password-stdin] [--custom-id ID] [--name NAME]\n"
           "  find PLAYER                      show a player's id, names and balance\n"
           "  ban PLAYER --reason R (--until TIME | --hours N)\n"
           "  unban PLAYER\n"
           "  delete PLAYER [--off]            mark the account deleted (--off: undo)\n"
           "  grant PLAYER ITEM [--catalog C]  an item of the catalogue into the inventory\n"
           "  grant PLAYER ITEM --class C --name TEXT [--uses N]   an item of no catalogue (Message,\n"
           "               Response, Award)\n"
           "  coins PLAYER AMOUNT              add (or, negative, take) coins\n"
           "  impose-name PLAYER NAME          the display name the app applies at its next load\n"
           "  set-data PLAYER KEY VALUE [--private]\n"
           "  set-title KEY VALUE | remove-title KEY\n"
           "  set-setting KEY VALUE            service settings (secrets: smtp_password, ...)\n"
           "  catalog-item ITEM --class C --name N [--price P] [--bundle A,B] [--uses N] [--coins N]\n"
           "               [--days D] [--catalog C]\n"
           "  moderator PLAYER [--off] | administrator PLAYER [--off]\n"
           "  banned-word WORD\n"
           "  run-season                       end the league season now\n"
           "  clock [--advance SECONDS | --set TIME]\n"
           "  outbox [--pending] | send-mail\n";
}

int AdminCommand::Run(const std::vector<std::string>& raw, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        Args a = Parse(raw);
        // Answered before the service is opened, so a call without a command creates no directory
        // or database.
        if (a.positional.empty()) {
            err << Usage();
            return 2;
        }
        std::string db = a.Get("--db", DefaultDatabase());
        // ":memory:" is SQLite's name for a database without a file, so there is no directory to
        // make. A bare file name such as x.db has an empty parent path and needs none either.
        if (db != ":memory:") {
            auto parent = std::filesystem::path(db).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent);
        }
        backend::ServiceOptions options;
        options.path = db;
        backend::Service service(options);
        const std::string cmd = a.positional[0];
        int code = 0;
        service.Locked([&](backend::ServiceCore& core) {
            backend::Admin& admin = core.admin();
            // Turns the argument at index i into a player id. A missing argument is a usage error
            // (exit 2), while a name that matches nobody is a service error (exit 1).
            auto player = [&](std::size_t i) {
                std::string name = Need(a, i, "player");
                std::string id = admin.FindPlayer(name);
                if (id.empty()) throw backend::ServiceError(1094, "no player " + name);
                return id;
            };
            if (cmd == "create-account") {
                backend::NewAccount n;
                n.email = a.Get("--email");
                n.customId = a.Get("--custom-id");
                n.displayName = a.Get("--name");
                // Standard input is read only when the flag asks for it, so other calls do not
                // wait for input.
                if (a.Has("--password-stdin")) n.password = ReadPassword(in);
                // An account with just a custom id may go without a password; one with an e-mail
                // address may not.
                if (!n.email.empty() && n.password.empty()) throw UsageError("an e-mail account needs --password-stdin");
                if (n.email.empty() && n.customId.empty()) throw UsageError("give --email or --custom-id");
                out << admin.CreateAccount(n) << "\n";
            } else if (cmd == "find") {
                std::string id = player(1);
                auto acc = core.context().FindAccount(id);
                out << id << " name=" << acc->displayName << " email=" << acc->email << " custom_id=" << acc->customId
                    << " coins=" << admin.Balance(id) << (acc->deleted ? " deleted" : "")
                    << (acc->BannedAt(core.clock().Now()) ? " banned" : "") << (acc->moderator ? " moderator" : "") << "\n";
            } else if (cmd == "ban") {
                std::string id = player(1);
                std::string reason = a.Get("--reason");
                if (reason.empty()) throw UsageError("ban needs --reason");
                // --until wins when both are given. --hours counts from the service's own clock,
                // which the clock command can move: 2 hours is now plus 7200 seconds. The last arm
                // throws, so until always has a value.
                double until = a.Has("--until") ? ParseTime(a.Get("--until"))
                               : a.Has("--hours") ? core.clock().Now() + 3600.0 * ParseInt(a.Get("--hours"), "--hours")
                                                  : throw UsageError("ban needs --until or --hours");
                admin.Ban(id, reason, until);
                out << "banned " << id << " until " << backend::ServiceClock::Format(until) << "\n";
            } else if (cmd == "unban") {
                admin.Unban(player(1));
            } else if (cmd == "delete") {
                // The flag is inverted: without --off the mark is set, with it the mark is taken
                // back. The moderator and administrator commands work the same way.
                admin.MarkDeleted(player(1), !a.Has("--off"));
            } else if (cmd == "grant") {
                std::string id = player(1);
                // --class decides the route: with it the item is described on the command line,
                // without it the item is looked up by id in the catalogue.
                if (a.Has("--class")) {
                    backend::CatalogItem item;
                    item.itemId = Need(a, 2, "item");
                    item.itemClass = a.Get("--class");
                    item.displayName = a.Get("--name", item.itemId);
                    item.catalog = a.Get("--catalog", "ShopItems");
                    if (a.Has("--uses")) item.uses = ParseInt(a.Get("--uses"), "--uses");
                    out << admin.GrantCustomItem(id, item) << "\n";
                } else {
                    out << admin.GrantItem(id, Need(a, 2, "item"), a.Get("--catalog", "ShopItems")) << "\n";
                }
            } else if (cmd == "coins") {
                std::string id = player(1);
                // The player is resolved before the amount is parsed, so an unknown player is
                // reported first even when the amount is bad too.
                admin.AddCoins(id, ParseInt(Need(a, 2, "amount"), "amount"));
                out << admin.Balance(id) << "\n";
            } else if (cmd == "impose-name") {
                admin.ImposeName(player(1), Need(a, 2, "name"));
            } else if (cmd == "set-data") {
                admin.SetUserData(player(1), Need(a, 2, "key"), Need(a, 3, "value"), !a.Has("--private"));
            } else if (cmd == "set-title") {
                admin.SetTitleData(Need(a, 1, "key"), Need(a, 2, "value"));
            } else if (cmd == "remove-title") {
                admin.RemoveTitleData(Need(a, 1, "key"));
            } else if (cmd == "set-setting") {
                admin.SetSetting(Need(a, 1, "key"), Need(a, 2, "value"));
            } else if (cmd == "catalog-item") {
                backend::CatalogItem item;
                item.itemId = Need(a, 1, "item id");
                item.catalog = a.Get("--catalog", "ShopItems");
                item.itemClass = a.Get("--class");
                item.displayName = a.Get("--name", item.itemId);
                if (item.itemClass.empty()) throw UsageError("catalog-item needs --class");
                // Each number is assigned only if its option was given; otherwise the item keeps
                // the default of its type.
                if (a.Has("--price")) item.price = ParseInt(a.Get("--price"), "--price");
                if (a.Has("--uses")) item.uses = ParseInt(a.Get("--uses"), "--uses");
                if (a.Has("--coins")) item.coins = ParseInt(a.Get("--coins"), "--coins");
                if (a.Has("--days")) item.durationDays = static_cast<double>(ParseInt(a.Get("--days"), "--days"));
                if (a.Has("--bundle")) {
                    std::stringstream ss(a.Get("--bundle"));
                    std::string part;
                    // Empty parts are skipped, so "A,,B" puts A and B in the bundle.
                    while (std::getline(ss, part, ','))
                        if (!part.empty()) item.bundle.push_back(part);
                }
                admin.PutCatalogItem(item);
            } else if (cmd == "moderator") {
                admin.SetModerator(player(1), !a.Has("--off"));
            } else if (cmd == "administrator") {
                admin.SetAdministrator(player(1), !a.Has("--off"));
            } else if (cmd == "banned-word") {
                admin.AddBannedWord(Need(a, 1, "word"));
            } else if (cmd == "run-season") {
                core.RunSeasonJob(true);
                // Read after the job has run, so this is the end of the season that has just
                // begun.
                out << "season ended; the next ends " << backend::ServiceClock::Format(core.leaderboards().SeasonEnd()) << "\n";
            } else if (cmd == "clock") {
                // With both options the advance comes first and --set then has the last word; with
                // neither, the command just prints the time.
                if (a.Has("--advance")) core.AdvanceClock(static_cast<double>(ParseInt(a.Get("--advance"), "--advance")));
                if (a.Has("--set")) core.SetClock(ParseTime(a.Get("--set")));
                out << backend::ServiceClock::Format(core.clock().Now()) << "\n";
            } else if (cmd == "outbox") {
                for (const auto& m : admin.Outbox(a.Has("--pending")))
                    out << m.id << " " << (m.sent ? "sent" : "pending") << " " << m.to << " " << m.subject << "\n";
            } else if (cmd == "send-mail") {
                code = -1;  // below, outside the lock
            } else {
                throw UsageError("unknown command " + cmd);
            }
        });
        // -1 is an internal marker and never becomes the exit code, because each way out of this
        // block returns 0 or 1.
        if (code == -1) {
            web::MailAccount account = backend::OutboxSender::AccountFromSettings(service);
            if (!account.usable()) {
                err << "no mail account: set smtp_server and smtp_user (set-setting or the local settings)\n";
                return 1;
            }
            engine::App app(engine::AppOptions{.name = "backend-admin", .echoLog = true});
            engine::App::Scope scope(app);
            backend::OutboxSender sender(service, account);
            std::size_t started = sender.SendPending();
            // A tool waiting on a real server: real time, bounded.
            for (int i = 0; i < 6000 && sender.InFlight() > 0; ++i) {
                // The app's time moves by the same 10 ms that the loop sleeps, so the two stay
                // roughly in step. At 6000 rounds the wait lasts about a minute, and it ends early
                // once nothing is in flight.
                app.tick(0.01f);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            out << (started - sender.Failures()) << " sent, " << sender.Failures() << " failed\n";
            return sender.Failures() ? 1 : 0;
        }
        return code;
    } catch (const UsageError& e) {
        err << "backend-admin: " << e.what() << "\n" << Usage();
        return 2;
    } catch (const backend::ServiceError& e) {
        err << "backend-admin: " << e.error().ErrorReport() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "backend-admin: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace backendadmin
