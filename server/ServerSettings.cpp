/*
 * Builds the server's settings from the command line, an optional file and the environment. Parse
 * first collects raw strings from the options and the file, then refuses unknown file keys, and
 * last converts each value over the defaults. Two tables drive this: plain settings have an option
 * and a file key, secrets have a file key and an environment variable but no option. Problems are
 * reported in the error field of the result rather than thrown, so a caller has to look at help
 * and error before it uses the rest.
 */
#include "server/ServerSettings.h"

#include "platform/backend/OpenStore.h"

#include <charconv>
#include <fstream>
#include <map>
#include <string_view>

namespace server {

namespace {

// The whole text has to be a number: "80x" stops before the end and "70000" is above 65535, so
// both are refused. The output is written only on success, so a refused value leaves the default
// in place.
bool ToPort(std::string_view s, std::uint16_t& out, bool allowZero) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v > 65535 || (v == 0 && !allowZero)) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

// Parses straight into the output, so "-5" returns false but has already been stored. The value
// counts only when the result is true.
bool ToCount(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// The carriage return is trimmed too, so files with Windows line ends read the same.
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// key=value lines; false with a message on a line that is neither.
bool ReadFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the settings file " + path;
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // A # starts a comment anywhere in a line, also behind a value, so a value cannot contain
        // one.
        auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(n) + ": not a key=value line";
            return false;
        }
        // Splits at the first equals sign, so later ones stay in the value: "database=a=b" gives
        // "a=b" for database. When a key comes twice, the later line wins.
        out[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return true;
}

// Settings that are plain values: command-line option, file key.
struct Plain {
    const char* option;
    const char* key;
};
// --database and --db share one key, so the later of the two on the command line wins. A new row
// makes an option and a file key known, but Parse still has to pick and convert its value.
constexpr Plain kPlain[] = {{"--listen", "listen"},        {"--port", "port"},
                            {"--image-port", "image_port"}, {"--database", "database"},
                            {"--pictures", "pictures"},     {"--max-connections", "max_connections"},
                            {"--db", "database"},           {"--io-threads", "io_threads"}};

// Secrets: file key, environment variable.
struct Secret {
    const char* key;
    const char* env;
    std::string ServerSettings::*field;
};
// The member pointer says which field a secret fills, so a new row is enough for Parse to read it
// from the file and the environment.
const Secret kSecrets[] = {
    {"image_server_key", "CARDTABLE_IMAGE_SERVER_KEY", &ServerSettings::imageServerKey},
    {"smtp_server", "CARDTABLE_SMTP_SERVER", &ServerSettings::smtpServer},
    {"smtp_user", "CARDTABLE_SMTP_USER", &ServerSettings::smtpUser},
    {"smtp_password", "CARDTABLE_SMTP_PASSWORD", &ServerSettings::smtpPassword},
    {"feedback_relay", "CARDTABLE_FEEDBACK_RELAY", &ServerSettings::feedbackRelay},
    {"feedback_relay_key", "CARDTABLE_FEEDBACK_RELAY_KEY", &ServerSettings::feedbackRelayKey},
};

}  // namespace

const char* ServerSettings::Usage() {
    return "usage: cardtable-server [--settings FILE] [--listen ADDRESS] [--port N] [--image-port N]\n"
           "                        [--database FILE|URI] [--pictures DIR] [--max-connections N]\n"
           "                        [--io-threads N]\n"
           "--db is --database; a postgresql:// URI shares one PostgreSQL database among servers.\n"
           "The settings file holds key=value lines: listen, port, image_port, database, pictures,\n"
           "max_connections, io_threads, and the secrets image_server_key, smtp_server, smtp_user, smtp_password,\n"
           "feedback_relay, feedback_relay_key (also CARDTABLE_IMAGE_SERVER_KEY, CARDTABLE_SMTP_*,\n"
           "CARDTABLE_FEEDBACK_RELAY[_KEY] in the environment). Port 0 picks a free port.\n";
}

// A plain setting comes from the command line, else the file, else its default. A secret comes
// from the file, else the environment. Unknown options and file problems return at once; the value
// checks further down go on to the end, so with several bad values the last message remains.
ServerSettings ServerSettings::Parse(int argc, const char* const* argv, const char* (*environment)(const char*)) {
    ServerSettings s;
    std::map<std::string, std::string> values;  // by file key
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Returns before the settings file is opened, so help works even with a broken file.
        if (a == "--help" || a == "-h") {
            s.help = true;
            return s;
        }
        const Plain* plain = nullptr;
        for (const Plain& p : kPlain)
            if (a == p.option) plain = &p;
        if (!plain && a != "--settings") {
            s.error = "unknown option " + std::string(a);
            return s;
        }
        // The next argument is taken as the value whatever it looks like; only the end of the list
        // counts as missing.
        if (i + 1 >= argc) {
            s.error = std::string(a) + " needs a value";
            return s;
        }
        // Stored under the file key with a prefix: "--db x" becomes "cli:database". The prefix
        // lets the password check below tell a command-line value from one in the file.
        if (plain) values[std::string("cli:") + plain->key] = argv[++i];
        else file = argv[++i];
    }
    std::map<std::string, std::string> fromFile;
    if (!file.empty() && !ReadFile(file, fromFile, s.error)) return s;
    for (const auto& [key, value] : fromFile) {
        bool known = false;
        for (const Plain& p : kPlain) known = known || key == p.key;
        for (const Secret& p : kSecrets) known = known || key == p.key;
        // A misspelt key stops the parse instead of quietly leaving a default in force.
        if (!known) {
            s.error = file + ": unknown setting " + key;
            return s;
        }
    }
    // With "--port 9000" and port=8000 in the file this gives 9000. The pointer leads into one of
    // the two maps, which stay unchanged from here on.
    auto pick = [&](const char* key) -> const std::string* {
        if (auto it = values.find(std::string("cli:") + key); it != values.end()) return &it->second;
        if (auto it = fromFile.find(key); it != fromFile.end()) return &it->second;
        return nullptr;
    };
    if (auto v = pick("listen")) s.listen = *v;
    if (auto v = pick("port"); v && !ToPort(*v, s.port, true)) s.error = "port wants a number up to 65535";
    if (auto v = pick("image_port"); v && !ToPort(*v, s.imagePort, true)) s.error = "image_port wants a number up to 65535";
    if (auto v = pick("database")) s.database = *v;
    // The command line is readable by every user of the machine.
    if (auto it = values.find("cli:database"); it != values.end() && backend::SettingHoldsPassword(it->second))
        s.error = "keep the database password off the command line: put it in the settings file, PGPASSWORD or ~/.pgpass";
    if (auto v = pick("pictures")) s.pictures = *v;
    if (auto v = pick("max_connections"); v && !ToCount(*v, s.maxConnections)) s.error = "max_connections wants a count";
    // 0 and 64 are accepted and 65 is refused.
    if (auto v = pick("io_threads"); v && (!ToCount(*v, s.ioThreads) || s.ioThreads > 64))
        s.error = "io_threads wants a count up to 64";
    for (const Secret& secret : kSecrets) {
        // A key present in the file wins even with an empty value, which is how a file can switch
        // off a secret from the environment. An empty variable counts as unset, and a null lookup
        // function skips the environment.
        if (auto it = fromFile.find(secret.key); it != fromFile.end()) s.*secret.field = it->second;
        else if (environment)
            if (const char* e = environment(secret.env); e && *e) s.*secret.field = e;
    }
    // The default can be overwritten by an empty value, as from "listen=" in the file, so the
    // final result is checked.
    if (s.listen.empty()) s.error = "listen wants an address";
    return s;
}

}  // namespace server
