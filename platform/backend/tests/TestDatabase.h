#pragma once
// The database a test's service runs on. ":memory:" (the embedded store) unless the test process
// runs with CARDTABLE_TEST_STORE=postgresql: then a new empty database on the process's throwaway
// PostgreSQL cluster, so every service of a test starts from nothing on either store.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/backend/PostgresStore.h"
#include "platform/backend/SqliteStore.h"
#include "platform/pgsql/TestCluster.h"

namespace backendtest {

inline bool OnPostgres() {
    const char* store = std::getenv("CARDTABLE_TEST_STORE");
    return store && std::string_view(store) == "postgresql";
}

inline std::string TestDatabase() {
    if (!OnPostgres()) return ":memory:";
    static int made = 0;
    return pgsql::TestCluster::Shared().CreateDatabase("backend_" + std::to_string(++made));
}

// The next statement whose SQL holds `text` fails as a broken disk or database server would.
inline void FailNextStatementContaining(backend::Store& store, std::string text) {
    if (auto* sqlite = dynamic_cast<backend::SqliteStore*>(&store)) sqlite->FailNextStatementContaining(std::move(text));
    else dynamic_cast<backend::PostgresStore&>(store).FailNextStatementContaining(std::move(text));
}

}  // namespace backendtest
