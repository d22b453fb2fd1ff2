#include "platform/backend/OpenStore.h"

#include "platform/backend/PostgresStore.h"
#include "platform/backend/SqliteStore.h"

namespace backend {

bool IsPostgresSetting(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (IsPostgresSetting(database)) return std::make_unique<PostgresStore>(database);
    return std::make_unique<SqliteStore>(database);
}

}  // namespace backend
