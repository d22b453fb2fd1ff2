/*
 * Works out the default database path from environment variables, where a variable set to an empty
 * string counts as unset.
 */
#include "platform/backend/ServiceOptions.h"

#include <cstdlib>
#include <filesystem>

namespace backend {

std::string ServiceOptions::DefaultPath() {
    if (const char* p = std::getenv("CARDTABLE_BACKEND_DB"); p && *p) return p;
    std::filesystem::path base;
    // With neither variable set, the path is relative: cardtable/backend.db under the working
    // directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::filesystem::path(h) / ".local" / "share";
    else base = ".";
    return (base / "cardtable" / "backend.db").string();
}

}  // namespace backend
