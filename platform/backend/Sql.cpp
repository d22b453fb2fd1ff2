/*
 * Holds the list of schema migrations that takes an empty database to version 6, the number
 * ServiceCore::kSchemaVersion also names. Each entry carries its version, the statements to run in
 * order and, for version 3, a seed function in place of statements. The tables declare no foreign
 * keys, so the database neither refuses nor removes rows whose account or group is gone; the
 * statements in Sql.h have to do that. Times are stored as floating-point numbers and flags as the
 * integers 0 and 1, which both engines accept.
 */
#include "platform/backend/Sql.h"

#include "platform/backend/DefaultCatalog.h"

namespace backend::sql {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Since entry N only covers the step from N-1 to N, a schema change belongs in a new
// entry at the end, together with a higher kSchemaVersion. Editing an old entry would reach new
// databases only: one already at version 6 has passed that step and would keep its old tables.
const std::vector<Migration>& Migrations() {
    // Adjacent literals join into one statement, and the comma after a literal ends it, so a lost
    // comma would fuse two statements. The primary keys and UNIQUE columns are also the conflict
    // targets of the upserts in Sql.h; an ON CONFLICT clause fails when no such key matches it.
    // Nullable UNIQUE columns such as email or custom_id may be NULL in many accounts, as NULLs do
    // not clash. Version 2 must drop the index before it creates one of the same name, and version
    // 6 needs its DEFAULT because rows may already exist when the NOT NULL column is added.
    static const std::vector<Migration> migrations = {
        {1,
         {
             "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE accounts (id TEXT PRIMARY KEY, title_id TEXT NOT NULL UNIQUE, custom_id TEXT UNIQUE, "
             "email TEXT UNIQUE, username TEXT UNIQUE, password_hash TEXT, display_name TEXT, name_key TEXT UNIQUE, "
             "contact_email TEXT, created DOUBLE PRECISION NOT NULL, last_login DOUBLE PRECISION, "
             "banned_until DOUBLE PRECISION, ban_reason TEXT, deleted INTEGER NOT NULL DEFAULT 0, "
             "moderator INTEGER NOT NULL DEFAULT 0, administrator INTEGER NOT NULL DEFAULT 0, country TEXT, "
             "data_version INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE login_locations (player TEXT NOT NULL, country TEXT NOT NULL, time DOUBLE PRECISION NOT NULL)",
             "CREATE INDEX login_locations_player ON login_locations (player)",
             "CREATE TABLE sessions (token TEXT PRIMARY KEY, player TEXT NOT NULL, expires DOUBLE PRECISION NOT NULL)",
             "CREATE INDEX sessions_player ON sessions (player)",
             "CREATE TABLE recovery_codes (player TEXT PRIMARY KEY, code_hash TEXT NOT NULL, expires DOUBLE PRECISION NOT NULL)",
             "CREATE TABLE mail_outbox (id TEXT PRIMARY KEY, recipient TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, "
             "created DOUBLE PRECISION NOT NULL, sent DOUBLE PRECISION, attempts INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE banned_words (word TEXT PRIMARY KEY)",
             "CREATE TABLE user_data (player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, public INTEGER NOT NULL, "
             "updated DOUBLE PRECISION NOT NULL, PRIMARY KEY (player, key))",
             "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE currency (player TEXT NOT NULL, code TEXT NOT NULL, balance BIGINT NOT NULL, "
             "PRIMARY KEY (player, code))",
             "CREATE TABLE grants (player TEXT NOT NULL, reason TEXT NOT NULL, amount BIGINT NOT NULL, "
             "time DOUBLE PRECISION NOT NULL, PRIMARY KEY (player, reason))",
             "CREATE TABLE catalog_items (catalog TEXT NOT NULL, item_id TEXT NOT NULL, item_class TEXT NOT NULL, "
             "display_name TEXT NOT NULL, price BIGINT, bundle TEXT, uses INTEGER, coins BIGINT, duration DOUBLE PRECISION, "
             "position INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (catalog, item_id))",
             "CREATE TABLE inventory (instance_id TEXT PRIMARY KEY, player TEXT NOT NULL, item_id TEXT NOT NULL, "
             "item_class TEXT NOT NULL, display_name TEXT NOT NULL, catalog TEXT NOT NULL, remaining_uses INTEGER, "
             "expiration DOUBLE PRECISION, purchased DOUBLE PRECISION NOT NULL, unit_price BIGINT NOT NULL DEFAULT 0)",
             "CREATE INDEX inventory_player ON inventory (player)",
             "CREATE TABLE statistics (player TEXT NOT NULL, name TEXT NOT NULL, value BIGINT NOT NULL, "
             "version INTEGER NOT NULL, updated DOUBLE PRECISION NOT NULL, PRIMARY KEY (player, name))",
             "CREATE INDEX statistics_board ON statistics (name, value)",
             "CREATE TABLE statistic_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL)",
             "CREATE TABLE medals (player TEXT NOT NULL, kind INTEGER NOT NULL, count INTEGER NOT NULL, "
             "PRIMARY KEY (player, kind))",
             "CREATE TABLE jobs (name TEXT PRIMARY KEY, time DOUBLE PRECISION NOT NULL)",
             "CREATE TABLE friends (owner TEXT NOT NULL, other TEXT NOT NULL, tags TEXT NOT NULL, "
             "since DOUBLE PRECISION NOT NULL, PRIMARY KEY (owner, other))",
             "CREATE INDEX friends_other ON friends (other)",
             "CREATE TABLE player_groups (id TEXT PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE, "
             "created DOUBLE PRECISION NOT NULL, version INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE group_roles (group_id TEXT NOT NULL, role_id TEXT NOT NULL, role_name TEXT NOT NULL, "
             "position INTEGER NOT NULL, PRIMARY KEY (group_id, role_id))",
             "CREATE TABLE group_members (group_id TEXT NOT NULL, player TEXT NOT NULL, role_id TEXT NOT NULL, "
             "joined DOUBLE PRECISION NOT NULL, PRIMARY KEY (group_id, player))",
             "CREATE INDEX group_members_player ON group_members (player)",
             "CREATE TABLE group_applications (group_id TEXT NOT NULL, player TEXT NOT NULL, expires DOUBLE PRECISION NOT NULL, "
             "PRIMARY KEY (group_id, player))",
             "CREATE TABLE group_blocks (group_id TEXT NOT NULL, player TEXT NOT NULL, PRIMARY KEY (group_id, player))",
             "CREATE TABLE group_objects (group_id TEXT NOT NULL, name TEXT NOT NULL, data TEXT NOT NULL, "
             "PRIMARY KEY (group_id, name))",
         }},
        // Boards read in their own order straight from an index.
        {2,
         {
             "DROP INDEX statistics_board",
             "CREATE INDEX statistics_board ON statistics (name, value DESC, updated, player)",
         }},
        // The store's catalogue, so a new service sells what the app shows.
        {3, {}, &DefaultCatalog::Seed},
        // E-mail verification codes, mailed by the service.
        {4,
         {
             "CREATE TABLE verification_codes (player TEXT NOT NULL, email TEXT NOT NULL, code_hash TEXT NOT NULL, "
             "expires DOUBLE PRECISION NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (player, email))",
         }},
        // Players' feedback reports, kept until a relay has delivered them.
        {5,
         {
             "CREATE TABLE feedback_reports (id TEXT PRIMARY KEY, player TEXT NOT NULL, created DOUBLE PRECISION NOT NULL, "
             "category TEXT NOT NULL, report TEXT NOT NULL, relayed DOUBLE PRECISION, attempts INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX feedback_reports_created ON feedback_reports (created, id)",
         }},
        // Wrong recovery codes are counted, so a code cannot be guessed within its hour.
        {6,
         {
             "ALTER TABLE recovery_codes ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0",
         }},
    };
    return migrations;
}

}  // namespace backend::sql
