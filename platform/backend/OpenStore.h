#pragma once
// The store a database setting names: a PostgreSQL connection URI ("postgresql://..." or
// "postgres://..."), otherwise a SQLite file path or ":memory:".
#include <memory>
#include <string>

#include "platform/backend/Store.h"

namespace backend {

bool IsPostgresSetting(const std::string& database);
// Throws StoreError when the database cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& database);

}  // namespace backend
