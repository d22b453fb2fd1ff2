#pragma once
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct ServiceOptions {
    // The app's backend file: CARDTABLE_BACKEND_DB, else $XDG_DATA_HOME/cardtable/backend.db
    // (~/.local/share when unset). The admin command uses the same default.
    static std::string DefaultPath();

    // The database: a SQLite file path, ":memory:" (tests), or a PostgreSQL connection URI
    // ("postgresql://...") for a database shared by several server processes.
    std::string path = ":memory:";
    // A clock that stands still until moved, starting at this time (seconds since 1970, UTC);
    // none: the system clock plus the stored offset.
    std::optional<double> manualClockStart;
    // Password hashes at libsodium's minimum cost instead of its interactive cost. For tests and
    // benchmarks only; hashes made either way verify either way.
    bool cheapPasswordHashing = false;
    double sessionSeconds = 24 * 3600;
    // The login country of peers whose transport knows none.
    std::string defaultCountry;
    int groupMemberLimit = 100;
    double applicationSeconds = 30 * 24 * 3600;
    // A verification request may name its own code (and gets no mail): for tests and local
    // development of the account screens only; a real service refuses such requests.
    bool allowTestVerificationCodes = false;
    // Words refused in display names (besides those stored in the database), lower case.
    std::vector<std::string> bannedWords;
};

}  // namespace backend
