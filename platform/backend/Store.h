#pragma once
// The storage under the service logic: statements with bound parameters and transactions. The
// service's SQL lives in Sql.cpp and is written to run unchanged on every engine behind this
// interface ('?' placeholders, standard upserts).
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <variant>
#include <vector>

namespace backend {

// One bound parameter or one column of a row.
using StoreValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using StoreRow = std::vector<StoreValue>;

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The transaction collided with one of another process sharing the database and was undone;
// running it again from the start is expected to succeed.
class StoreConflict : public StoreError {
public:
    using StoreError::StoreError;
};

class Store {
public:
    virtual ~Store() = default;

    // Runs one statement with its parameters bound in order; returns its rows.
    virtual std::vector<StoreRow> Query(const char* sql, const std::vector<StoreValue>& params = {}) = 0;
    // Runs one statement; returns the number of rows it changed.
    virtual std::int64_t Execute(const char* sql, const std::vector<StoreValue>& params = {}) = 0;

    // Transactions do not nest; Commit or Rollback ends the one that Begin started.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    // Runs fn while no other process sharing the database runs its own (the schema migration).
    virtual void Exclusive(const std::function<void()>& fn) { fn(); }

    // ---- helpers over Query ----
    std::optional<StoreRow> QueryOne(const char* sql, const std::vector<StoreValue>& params = {});
    std::optional<std::string> QueryText(const char* sql, const std::vector<StoreValue>& params = {});
    std::optional<std::int64_t> QueryInt(const char* sql, const std::vector<StoreValue>& params = {});

    static std::string Text(const StoreValue& v);
    static std::int64_t Int(const StoreValue& v);
    static double Real(const StoreValue& v);
    static bool IsNull(const StoreValue& v) { return std::holds_alternative<std::nullptr_t>(v); }
};

// Begins on construction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Store& store) : store_(store) { store_.Begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                store_.Rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        store_.Commit();
        done_ = true;
    }

private:
    Store& store_;
    bool done_ = false;
};

// How often a transaction that collided with another process's runs before the failure stands.
inline constexpr int kConflictAttempts = 20;

// Runs fn in a transaction of its own. On a shared database a run that collided with another
// process stored nothing, so it runs again from the start.
template <class F>
auto InTransactionRetried(Store& store, F&& fn) {
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(store);
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                tx.Commit();
                return;
            } else {
                auto result = fn();
                tx.Commit();
                return result;
            }
        } catch (const StoreConflict&) {
            if (attempt >= kConflictAttempts) throw;
        }
    }
}

}  // namespace backend
