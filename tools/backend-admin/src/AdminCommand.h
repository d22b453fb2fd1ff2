#pragma once
// The backend's admin command: operator actions on the service's database file.
//
//   backend-admin [--db PATH] COMMAND [ARGS]
//
// PATH defaults to the app's backend file (CARDTABLE_BACKEND_DB, else
// $XDG_DATA_HOME/cardtable/backend.db). A player is named by id, e-mail address, custom id or
// display name. Passwords are read from standard input, never from the command line.
#include <iosfwd>
#include <string>
#include <vector>

namespace backendadmin {

class AdminCommand {
public:
    // Exit code: 0 done, 1 the action failed, 2 bad usage.
    static int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
    static std::string Usage();
    static std::string DefaultDatabase();
};

}  // namespace backendadmin
