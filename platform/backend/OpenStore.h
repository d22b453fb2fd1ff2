#pragma once
// The store a database setting names: a PostgreSQL connection URI ("postgresql://..." or
// "postgres://..."), otherwise a SQLite file path or ":memory:".
#include <memory>
#include <string>

#include "platform/backend/Store.h"

namespace backend {

bool IsPostgresSetting(const std::string& database);
// A PostgreSQL URI that carries a password (user:password@, or password= among its options).
bool SettingHoldsPassword(const std::string& database);
// The setting with any password replaced by "***", for logs and messages.
std::string RedactedSetting(const std::string& database);
// Throws StoreError when the database cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& database);

}  // namespace backend
