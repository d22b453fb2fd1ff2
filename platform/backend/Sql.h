/*
 * Gives the service its queries as compile-time constants, along with the type in which the
 * schema's migrations are listed. Values are bound and columns read by position, so reordering
 * either changes what a caller must do. The schema does not cascade: rows that refer to an account
 * or group need their own Delete or Move statements. Each Move statement takes the new id first
 * and the old id second. Something never stored shows up as no row, which a caller has to tell
 * apart from a stored zero.
 */
#pragma once
// Every SQL text of the service, in one place. Written to run unchanged on SQLite and PostgreSQL:
// '?' placeholders (a PostgreSQL store numbers them), standard upserts, no engine-specific types.
#include <vector>

namespace backend {
class Store;
}

namespace backend::sql {

// ---- schema: migration N brings the schema from version N-1 to N ----
struct Migration {
    int version;
    // Run in list order; empty when a version only brings data, as version 3 does.
    std::vector<const char*> statements;
    // Data the version brings, written after its statements in the same transaction.
    void (*seed)(Store&) = nullptr;
};
const std::vector<Migration>& Migrations();

// Stands outside the migrations because their progress is recorded in it. IF NOT EXISTS lets it
// run on a database that already has the table.
inline constexpr const char* CreateSchemaVersion = "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
// Gives no row on a new database, since creating the table does not fill it.
inline constexpr const char* GetSchemaVersion = "SELECT version FROM schema_version";
// For the first record only: the table has no key, so a second insert would leave two version
// rows. Later changes go through SetSchemaVersion.
inline constexpr const char* InsertSchemaVersion = "INSERT INTO schema_version (version) VALUES (?)";
inline constexpr const char* SetSchemaVersion = "UPDATE schema_version SET version = ?";

// ---- settings (service-side only: secrets, the clock offset, the season) ----
inline constexpr const char* GetSetting = "SELECT value FROM settings WHERE key = ?";
// In an upsert, excluded names the row that the INSERT tried to add, so an existing key takes the
// new value.
inline constexpr const char* PutSetting =
    "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// ---- accounts ----
inline constexpr const char* AccountColumns =
    "id, title_id, custom_id, email, username, password_hash, display_name, contact_email, created, last_login, "
    "banned_until, ban_reason, deleted, moderator, administrator, country";
// The four account lookups return the same 16 columns in the order of AccountColumns, so a change
// to one belongs in all of them. They do not filter on the deleted flag or on bans; a caller has
// to look at those columns.
inline constexpr const char* AccountById =
    "SELECT id, title_id, custom_id, email, username, password_hash, display_name, contact_email, created, "
    "last_login, banned_until, ban_reason, deleted, moderator, administrator, country FROM accounts WHERE id = ?";
inline constexpr const char* AccountByTitleId =
    "SELECT id, title_id, custom_id, email, username, password_hash, display_name, contact_email, created, "
    "last_login, banned_until, ban_reason, deleted, moderator, administrator, country FROM accounts WHERE title_id = ?";
// An account whose custom_id was released is not found here, because a comparison with NULL is
// never true.
inline constexpr const char* AccountByCustomId =
    "SELECT id, title_id, custom_id, email, username, password_hash, display_name, contact_email, created, "
    "last_login, banned_until, ban_reason, deleted, moderator, administrator, country FROM accounts WHERE custom_id = ?";
inline constexpr const char* AccountByEmail =
    "SELECT id, title_id, custom_id, email, username, password_hash, display_name, contact_email, created, "
    "last_login, banned_until, ban_reason, deleted, moderator, administrator, country FROM accounts WHERE email = ?";
// Takes nine values: the first six columns, created, last_login and country. The account starts
// without a name, contact address, ban or rights, and data_version falls back to its default of 0.
inline constexpr const char* InsertAccount =
    "INSERT INTO accounts (id, title_id, custom_id, email, username, password_hash, display_name, name_key, "
    "contact_email, created, last_login, banned_until, ban_reason, deleted, moderator, administrator, country) "
    "VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?, NULL, NULL, 0, 0, 0, ?)";
inline constexpr const char* SetLogin = "UPDATE accounts SET last_login = ?, country = ? WHERE id = ?";
// Both email and username are UNIQUE, so the update fails if another account holds either;
// EmailTaken and UsernameTaken can find that out beforehand.
inline constexpr const char* SetCredentials = "UPDATE accounts SET email = ?, username = ?, password_hash = ? WHERE id = ?";
inline constexpr const char* SetPasswordHash = "UPDATE accounts SET password_hash = ? WHERE id = ?";
inline constexpr const char* SetContactEmail = "UPDATE accounts SET contact_email = ? WHERE id = ?";
// The name and its key are written together, since only name_key is UNIQUE and a key left behind
// would keep the old name reserved.
inline constexpr const char* SetDisplayName = "UPDATE accounts SET display_name = ?, name_key = ? WHERE id = ?";
inline constexpr const char* AccountByNameKey = "SELECT id FROM accounts WHERE name_key = ?";
// Matches in either column, each with its own placeholder. The row found may be the asking account
// itself, so compare the id before refusing.
inline constexpr const char* EmailTaken = "SELECT id FROM accounts WHERE email = ? OR username = ?";
inline constexpr const char* UsernameTaken = "SELECT id FROM accounts WHERE username = ? OR email = ?";
inline constexpr const char* SetBan = "UPDATE accounts SET banned_until = ?, ban_reason = ? WHERE id = ?";
// Changes only the flag. The row keeps its email, username and custom_id, so these stay taken,
// while the leaderboard queries leave the account out.
inline constexpr const char* SetDeleted = "UPDATE accounts SET deleted = ? WHERE id = ?";
inline constexpr const char* SetModerator = "UPDATE accounts SET moderator = ? WHERE id = ?";
inline constexpr const char* SetAdministrator = "UPDATE accounts SET administrator = ? WHERE id = ?";
// NULL frees the value for another account, which the UNIQUE column would otherwise refuse.
inline constexpr const char* ReleaseCustomId = "UPDATE accounts SET custom_id = NULL WHERE id = ?";
inline constexpr const char* HasLocation = "SELECT 1 FROM login_locations WHERE player = ? AND country = ?";
// The table has no unique key, so each insert adds a row; HasLocation tells whether the country is
// already known for the player.
inline constexpr const char* InsertLocation = "INSERT INTO login_locations (player, country, time) VALUES (?, ?, ?)";
// One row per country with its latest time, newest first: DE at 100, FR at 200 and DE at 300 give
// DE 300, then FR 200.
inline constexpr const char* LocationsOf =
    "SELECT country, MAX(time) FROM login_locations WHERE player = ? GROUP BY country ORDER BY MAX(time) DESC";
inline constexpr const char* CountAccounts = "SELECT COUNT(*) FROM accounts";

// ---- sessions ----
inline constexpr const char* InsertSession = "INSERT INTO sessions (token, player, expires) VALUES (?, ?, ?)";
// Fetches in one read what decides whether a session counts. Expired sessions and banned or
// deleted accounts are returned too, so the caller must check expires, banned_until and deleted.
inline constexpr const char* SessionPlayer =
    "SELECT s.player, s.expires, a.banned_until, a.ban_reason, a.deleted FROM sessions s JOIN accounts a ON a.id = s.player "
    "WHERE s.token = ?";
// A session that expires exactly at the bound time is kept; only earlier ones go.
inline constexpr const char* DeleteExpiredSessions = "DELETE FROM sessions WHERE expires < ?";
inline constexpr const char* DeleteSessionsOf = "DELETE FROM sessions WHERE player = ?";

// ---- recovery codes and the outbox ----
inline constexpr const char* InsertRecovery =
    "INSERT INTO recovery_codes (player, code_hash, expires, attempts) VALUES (?, ?, ?, 0) "
    "ON CONFLICT (player) DO UPDATE SET code_hash = excluded.code_hash, expires = excluded.expires, attempts = 0";
// At most one row per player, since player is the primary key: a newer code replaces the older one
// and starts again at 0 attempts.
inline constexpr const char* RecoveryOf = "SELECT code_hash, expires, attempts FROM recovery_codes WHERE player = ?";
// The increment lasts only if its transaction commits; one that is rolled back takes the count
// with it.
inline constexpr const char* CountRecoveryAttempt = "UPDATE recovery_codes SET attempts = attempts + 1 WHERE player = ?";
inline constexpr const char* DeleteRecovery = "DELETE FROM recovery_codes WHERE player = ?";
// Keyed by player and address, so one player can have codes open for two addresses. A new code for
// the same pair replaces the hash and expiry and resets the attempts.
inline constexpr const char* PutVerification =
    "INSERT INTO verification_codes (player, email, code_hash, expires, attempts) VALUES (?, ?, ?, ?, 0) "
    "ON CONFLICT (player, email) DO UPDATE SET code_hash = excluded.code_hash, expires = excluded.expires, attempts = 0";
inline constexpr const char* VerificationOf =
    "SELECT code_hash, expires, attempts FROM verification_codes WHERE player = ? AND email = ?";
inline constexpr const char* CountVerificationAttempt =
    "UPDATE verification_codes SET attempts = attempts + 1 WHERE player = ? AND email = ?";
inline constexpr const char* DeleteVerification = "DELETE FROM verification_codes WHERE player = ? AND email = ?";
// Keeps the row, with a new expiry, where DeleteVerification would remove it. The expiry is bound
// first, before player and email.
inline constexpr const char* MarkVerified =
    "UPDATE verification_codes SET code_hash = '', expires = ? WHERE player = ? AND email = ?";
// Counts sent and unsent mails alike, and only those created after the bound time: with mails from
// 100 and 160, asking from 100 gives 1.
inline constexpr const char* MailsToSince =
    "SELECT COUNT(*) FROM mail_outbox WHERE recipient = ? AND subject = ? AND created > ?";
inline constexpr const char* InsertMail =
    "INSERT INTO mail_outbox (id, recipient, subject, body, created, sent, attempts) VALUES (?, ?, ?, ?, ?, NULL, 0)";
// Oldest first, with the id settling equal times. A mail stays in this list until MarkMailSent
// gives it a time; MarkMailAttempt raises the count but does not take it out.
inline constexpr const char* PendingMail =
    "SELECT id, recipient, subject, body FROM mail_outbox WHERE sent IS NULL ORDER BY created, id LIMIT ?";
inline constexpr const char* AllMail = "SELECT id, recipient, subject, body, sent FROM mail_outbox ORDER BY created, id";
inline constexpr const char* MarkMailSent = "UPDATE mail_outbox SET sent = ? WHERE id = ?";
inline constexpr const char* MarkMailAttempt = "UPDATE mail_outbox SET attempts = attempts + 1 WHERE id = ?";

// ---- banned words ----
inline constexpr const char* BannedWords = "SELECT word FROM banned_words";
// Adding a word that is already there changes nothing and raises no error.
inline constexpr const char* InsertBannedWord = "INSERT INTO banned_words (word) VALUES (?) ON CONFLICT (word) DO NOTHING";

// ---- user data ----
inline constexpr const char* UserDataOf =
    "SELECT key, value, public, updated FROM user_data WHERE player = ? ORDER BY key";
inline constexpr const char* UserDataValue = "SELECT value FROM user_data WHERE player = ? AND key = ?";
inline constexpr const char* PutUserData =
    "INSERT INTO user_data (player, key, value, public, updated) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (player, key) DO UPDATE SET value = excluded.value, public = excluded.public, updated = excluded.updated";
// Here the public value bound applies to a new key only. If a key is stored with public 1 and
// written again with 0, it stays 1, whereas PutUserData would set it to 0.
inline constexpr const char* PutUserDataKeepPermission =
    "INSERT INTO user_data (player, key, value, public, updated) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (player, key) DO UPDATE SET value = excluded.value, updated = excluded.updated";
inline constexpr const char* DeleteUserData = "DELETE FROM user_data WHERE player = ? AND key = ?";
inline constexpr const char* DeleteAllUserData = "DELETE FROM user_data WHERE player = ?";
// Fails as a whole if the new player already has one of the same keys, because (player, key) is
// the primary key. Clearing that player's rows with DeleteAllUserData first avoids the clash.
inline constexpr const char* MoveUserData = "UPDATE user_data SET player = ? WHERE player = ?";
inline constexpr const char* DataVersion = "SELECT data_version FROM accounts WHERE id = ?";
// The version lives in accounts and no user_data statement touches it, so a writer must run this
// as well for the change to show in DataVersion.
inline constexpr const char* BumpDataVersion = "UPDATE accounts SET data_version = data_version + 1 WHERE id = ?";

// ---- title data ----
inline constexpr const char* TitleData = "SELECT key, value FROM title_data ORDER BY key";
inline constexpr const char* TitleDataValue = "SELECT value FROM title_data WHERE key = ?";
inline constexpr const char* PutTitleData =
    "INSERT INTO title_data (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
inline constexpr const char* DeleteTitleData = "DELETE FROM title_data WHERE key = ?";

// ---- currency ----
inline constexpr const char* Balance = "SELECT balance FROM currency WHERE player = ? AND code = ?";
inline constexpr const char* BalancesOf = "SELECT code, balance FROM currency WHERE player = ? ORDER BY code";
// Creates the balance on first use, then adds: 50 stored and 30 bound give 80. The table name in
// currency.balance tells the stored value from the excluded one. There is no lower limit here;
// SubtractBalance has one and binds the amount twice, first and last.
inline constexpr const char* AddBalance =
    "INSERT INTO currency (player, code, balance) VALUES (?, ?, ?) "
    "ON CONFLICT (player, code) DO UPDATE SET balance = currency.balance + excluded.balance";
// Subtracts only when the balance covers it; 0 rows changed means it did not.
inline constexpr const char* SubtractBalance =
    "UPDATE currency SET balance = balance - ? WHERE player = ? AND code = ? AND balance >= ?";
inline constexpr const char* DeleteCurrencyOf = "DELETE FROM currency WHERE player = ?";
// Does not add balances up: it fails if the new player already has a row for the same currency
// code.
inline constexpr const char* MoveCurrency = "UPDATE currency SET player = ? WHERE player = ?";
// The key (player, reason) allows a grant once. Zero rows changed means it was made before, so the
// balance should be raised only when a row was inserted, in the same transaction.
inline constexpr const char* InsertGrant =
    "INSERT INTO grants (player, reason, amount, time) VALUES (?, ?, ?, ?) ON CONFLICT (player, reason) DO NOTHING";
inline constexpr const char* GrantOf = "SELECT amount, time FROM grants WHERE player = ? AND reason = ?";
// The reason is a LIKE pattern, in which % and _ are wildcards. SQLite ignores ASCII case here and
// PostgreSQL does not, so a pattern should not depend on case.
inline constexpr const char* LatestGrantLike =
    "SELECT reason, amount, time FROM grants WHERE player = ? AND reason LIKE ? ORDER BY time DESC LIMIT 1";

// ---- catalogue and inventory ----
inline constexpr const char* CatalogItems =
    "SELECT item_id, item_class, display_name, price, bundle, uses, coins, duration FROM catalog_items "
    "WHERE catalog = ? ORDER BY position, item_id";
inline constexpr const char* CatalogItem =
    "SELECT item_id, item_class, display_name, price, bundle, uses, coins, duration FROM catalog_items "
    "WHERE catalog = ? AND item_id = ?";
// If several catalogues hold the item, the one whose name sorts first wins, so the result does not
// vary between calls.
inline constexpr const char* CatalogItemAnyCatalog =
    "SELECT item_id, item_class, display_name, price, bundle, uses, coins, duration FROM catalog_items "
    "WHERE item_id = ? ORDER BY catalog LIMIT 1";
// The position is bound but left alone on conflict: an item stored at position 2 and put again
// with 7 takes the new price and name but stays at 2.
inline constexpr const char* PutCatalogItem =
    "INSERT INTO catalog_items (catalog, item_id, item_class, display_name, price, bundle, uses, coins, duration, position) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (catalog, item_id) DO UPDATE SET item_class = excluded.item_class, "
    "display_name = excluded.display_name, price = excluded.price, bundle = excluded.bundle, uses = excluded.uses, "
    "coins = excluded.coins, duration = excluded.duration";
inline constexpr const char* CatalogSize = "SELECT COUNT(*) FROM catalog_items WHERE catalog = ?";
inline constexpr const char* InventoryOf =
    "SELECT instance_id, item_id, item_class, display_name, catalog, remaining_uses, expiration, purchased, unit_price "
    "FROM inventory WHERE player = ? ORDER BY purchased, instance_id";
// Needs the owner as well as the instance, so another player's item gives no row. Items past their
// expiration are still returned.
inline constexpr const char* InventoryItem =
    "SELECT instance_id, item_id, item_class, display_name, catalog, remaining_uses, expiration, purchased, unit_price "
    "FROM inventory WHERE player = ? AND instance_id = ?";
// Class, display name and price are copied into the row, so a later catalogue change leaves items
// already owned as they were.
inline constexpr const char* InsertInventory =
    "INSERT INTO inventory (instance_id, player, item_id, item_class, display_name, catalog, remaining_uses, expiration, "
    "purchased, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// A NULL expiration never runs out, and an item expiring exactly at the bound time no longer
// counts. Remaining uses are not looked at.
inline constexpr const char* ActiveItemOfClass =
    "SELECT instance_id FROM inventory WHERE player = ? AND item_class = ? AND (expiration IS NULL OR expiration > ?) LIMIT 1";
// This and DeleteInventoryItem go by instance id alone, without an owner check; InventoryItem is
// the query that ties an instance to its player.
inline constexpr const char* SetRemainingUses = "UPDATE inventory SET remaining_uses = ? WHERE instance_id = ?";
inline constexpr const char* DeleteInventoryItem = "DELETE FROM inventory WHERE instance_id = ?";
// Cannot clash as the other moves can, because the primary key is the instance id and does not
// contain the player.
inline constexpr const char* MoveInventory = "UPDATE inventory SET player = ? WHERE player = ?";

// ---- statistics ----
inline constexpr const char* StatisticsOf =
    "SELECT name, value, version FROM statistics WHERE player = ? ORDER BY name";
inline constexpr const char* StatisticOf = "SELECT value FROM statistics WHERE player = ? AND name = ?";
// Adds to a stored value, so 40 and 5 give 45. The bound version is used only for a new row, but
// updated always moves and so decides ties on the board.
inline constexpr const char* AddStatistic =
    "INSERT INTO statistics (player, name, value, version, updated) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (player, name) DO UPDATE SET value = statistics.value + excluded.value, updated = excluded.updated";
// Overwrites even with a lower or equal value. Setting the same value again still renews updated,
// which puts the player behind others tied at it.
inline constexpr const char* SetStatistic =
    "INSERT INTO statistics (player, name, value, version, updated) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, updated = excluded.updated";
// Empties one board for all players, while DeleteStatisticsOf removes one player from all boards.
inline constexpr const char* DeleteStatisticsNamed = "DELETE FROM statistics WHERE name = ?";
// Fails if both players have a statistic of the same name; the values are not merged.
inline constexpr const char* MoveStatistics = "UPDATE statistics SET player = ? WHERE player = ?";
inline constexpr const char* DeleteStatisticsOf = "DELETE FROM statistics WHERE player = ?";
// Board order: higher value first, then the earlier to reach it, then the id.
inline constexpr const char* BoardPage =
    "SELECT s.player, a.display_name, s.value FROM statistics s JOIN accounts a ON a.id = s.player "
    "WHERE s.name = ? AND a.deleted = 0 ORDER BY s.value DESC, s.updated ASC, s.player ASC LIMIT ? OFFSET ?";
// A page of the board with every statistic of each listed player (for the row profiles), one
// row per (player, statistic), in board order.
inline constexpr const char* BoardPageWithStatistics =
    "SELECT b.player, b.display_name, b.value, st.name, st.value FROM "
    "(SELECT s.player, a.display_name, s.value, s.updated FROM statistics s JOIN accounts a ON a.id = s.player "
    "WHERE s.name = ? AND a.deleted = 0 ORDER BY s.value DESC, s.updated ASC, s.player ASC LIMIT ? OFFSET ?) b "
    "JOIN statistics st ON st.player = b.player ORDER BY b.value DESC, b.updated ASC, b.player ASC, st.name";
// Sorts just as the paged queries do, and in the column order of the statistics_board index.
// Changing the order means changing these queries, BoardRankOf and the index together.
inline constexpr const char* BoardAll =
    "SELECT s.player, s.value FROM statistics s JOIN accounts a ON a.id = s.player "
    "WHERE s.name = ? AND a.deleted = 0 ORDER BY s.value DESC, s.updated ASC, s.player ASC";
// Counts the rows ahead of the player, so first place is 0. With A at 50 since 10, B at 50 since
// 20 and C at 40, B gets 1 and C gets 2. A player without this statistic also gets 0, so check
// that one exists before using the rank.
inline constexpr const char* BoardRankOf =
    "SELECT COUNT(*) FROM statistics s JOIN accounts a ON a.id = s.player, statistics me "
    "WHERE me.player = ? AND me.name = ? AND s.name = me.name AND a.deleted = 0 AND "
    "(s.value > me.value OR (s.value = me.value AND (s.updated < me.updated OR (s.updated = me.updated AND s.player < me.player))))";
inline constexpr const char* BoardCount =
    "SELECT COUNT(*) FROM statistics s JOIN accounts a ON a.id = s.player WHERE s.name = ? AND a.deleted = 0";
inline constexpr const char* StatisticVersion = "SELECT version FROM statistic_versions WHERE name = ?";
inline constexpr const char* PutStatisticVersion =
    "INSERT INTO statistic_versions (name, version) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET version = excluded.version";
// The first medal of a kind makes a row with count 1 and each later one adds 1, so there is no
// need to read the count first.
inline constexpr const char* InsertMedal =
    "INSERT INTO medals (player, kind, count) VALUES (?, ?, 1) ON CONFLICT (player, kind) DO UPDATE SET count = medals.count + 1";
inline constexpr const char* MedalsOf = "SELECT kind, count FROM medals WHERE player = ?";
inline constexpr const char* DeleteMedalsOf = "DELETE FROM medals WHERE player = ?";
// Fails if both players have medals of the same kind, as the counts are not added up.
inline constexpr const char* MoveMedals = "UPDATE medals SET player = ? WHERE player = ?";
// Lets one caller claim a named job: one row changed means the claim is new, zero means the name
// was already recorded, even by another server process on the same database.
inline constexpr const char* InsertJob = "INSERT INTO jobs (name, time) VALUES (?, ?) ON CONFLICT (name) DO NOTHING";

// ---- friends ----
inline constexpr const char* FriendsOf =
    "SELECT f.other, a.display_name, f.tags, a.banned_until FROM friends f LEFT JOIN accounts a ON a.id = f.other "
    "WHERE f.owner = ? ORDER BY f.since, f.other";
inline constexpr const char* FriendTags = "SELECT tags FROM friends WHERE owner = ? AND other = ?";
// Writes one direction only; a friendship seen from both sides takes two rows. An existing row
// keeps its since, so changing tags does not move the friend within FriendsOf.
inline constexpr const char* PutFriend =
    "INSERT INTO friends (owner, other, tags, since) VALUES (?, ?, ?, ?) "
    "ON CONFLICT (owner, other) DO UPDATE SET tags = excluded.tags";
inline constexpr const char* DeleteFriend = "DELETE FROM friends WHERE owner = ? AND other = ?";
inline constexpr const char* FriendRowsOf = "SELECT other, tags FROM friends WHERE owner = ?";
// Moving an account takes this and MoveFriendsOther, as it can stand on either side of a row. Each
// fails if the new id already has the same pairing, and a row between the two accounts would end
// up naming one account twice.
inline constexpr const char* MoveFriendsOwner = "UPDATE friends SET owner = ? WHERE owner = ?";
inline constexpr const char* MoveFriendsOther = "UPDATE friends SET other = ? WHERE other = ?";
// Removes both directions, so the same player is bound twice.
inline constexpr const char* DeleteFriendsOf = "DELETE FROM friends WHERE owner = ? OR other = ?";

// ---- groups ----
inline constexpr const char* InsertGroup = "INSERT INTO player_groups (id, name, name_key, created) VALUES (?, ?, ?, ?)";
inline constexpr const char* GroupById = "SELECT id, name, created FROM player_groups WHERE id = ?";
inline constexpr const char* GroupByNameKey = "SELECT id FROM player_groups WHERE name_key = ?";
// Removes the group's own row only; the five DeleteGroupRows statements clear the tables that
// refer to it.
inline constexpr const char* DeleteGroup = "DELETE FROM player_groups WHERE id = ?";
inline constexpr const char* InsertRole = "INSERT INTO group_roles (group_id, role_id, role_name, position) VALUES (?, ?, ?, ?)";
inline constexpr const char* RolesOf = "SELECT role_id, role_name FROM group_roles WHERE group_id = ? ORDER BY position";
// No row means the group has no such role. The schema does not tie a member's role_id to
// group_roles, so this is the check to make before SetMemberRole.
inline constexpr const char* RoleOfGroup = "SELECT role_name FROM group_roles WHERE group_id = ? AND role_id = ?";
// A plain insert, unlike the ones for applications and blocks: adding someone who is already a
// member fails on the primary key.
inline constexpr const char* InsertMember = "INSERT INTO group_members (group_id, player, role_id, joined) VALUES (?, ?, ?, ?)";
inline constexpr const char* MemberRole = "SELECT role_id FROM group_members WHERE group_id = ? AND player = ?";
inline constexpr const char* SetMemberRole = "UPDATE group_members SET role_id = ? WHERE group_id = ? AND player = ?";
inline constexpr const char* DeleteMember = "DELETE FROM group_members WHERE group_id = ? AND player = ?";
inline constexpr const char* MembersOf =
    "SELECT m.player, a.title_id, m.role_id FROM group_members m JOIN accounts a ON a.id = m.player "
    "WHERE m.group_id = ? ORDER BY m.joined, m.player";
inline constexpr const char* MemberCount = "SELECT COUNT(*) FROM group_members WHERE group_id = ?";
// Depends on the role id being spelled exactly 'admins'; a group whose administrator role has
// another id counts 0.
inline constexpr const char* AdminCount = "SELECT COUNT(*) FROM group_members WHERE group_id = ? AND role_id = 'admins'";
inline constexpr const char* MembershipsOf =
    "SELECT g.id, g.name, m.role_id FROM group_members m JOIN player_groups g ON g.id = m.group_id "
    "WHERE m.player = ? ORDER BY m.joined";
// Applying again replaces the expiry instead of adding a second application.
inline constexpr const char* InsertApplication =
    "INSERT INTO group_applications (group_id, player, expires) VALUES (?, ?, ?) "
    "ON CONFLICT (group_id, player) DO UPDATE SET expires = excluded.expires";
// Returns an expired application too, so the caller must compare the time. ApplicationsOf leaves
// those out itself: at time 100, one expiring at 100 is no longer listed.
inline constexpr const char* ApplicationOf = "SELECT expires FROM group_applications WHERE group_id = ? AND player = ?";
inline constexpr const char* DeleteApplication = "DELETE FROM group_applications WHERE group_id = ? AND player = ?";
inline constexpr const char* ApplicationsOf =
    "SELECT p.player, a.title_id, p.expires FROM group_applications p JOIN accounts a ON a.id = p.player "
    "WHERE p.group_id = ? AND p.expires > ? ORDER BY p.expires, p.player";
// Blocking twice is harmless. A block does not end a membership or an application, which have
// their own delete statements.
inline constexpr const char* InsertBlock =
    "INSERT INTO group_blocks (group_id, player) VALUES (?, ?) ON CONFLICT (group_id, player) DO NOTHING";
inline constexpr const char* IsBlocked = "SELECT 1 FROM group_blocks WHERE group_id = ? AND player = ?";
inline constexpr const char* PutGroupObject =
    "INSERT INTO group_objects (group_id, name, data) VALUES (?, ?, ?) "
    "ON CONFLICT (group_id, name) DO UPDATE SET data = excluded.data";
inline constexpr const char* DeleteGroupObject = "DELETE FROM group_objects WHERE group_id = ? AND name = ?";
inline constexpr const char* GroupObjects = "SELECT name, data FROM group_objects WHERE group_id = ? ORDER BY name";
inline constexpr const char* GroupVersion = "SELECT version FROM player_groups WHERE id = ?";
// No other group statement raises the version, so a change that GroupVersion should reveal needs
// this in the same transaction.
inline constexpr const char* BumpGroupVersion = "UPDATE player_groups SET version = version + 1 WHERE id = ?";
// These five take the same group id and touch separate tables, so their order among themselves
// does not matter. Run them in one transaction with DeleteGroup, or a failure midway leaves a
// group half removed.
inline constexpr const char* DeleteGroupRows1 = "DELETE FROM group_members WHERE group_id = ?";
inline constexpr const char* DeleteGroupRows2 = "DELETE FROM group_roles WHERE group_id = ?";
inline constexpr const char* DeleteGroupRows3 = "DELETE FROM group_applications WHERE group_id = ?";
inline constexpr const char* DeleteGroupRows4 = "DELETE FROM group_objects WHERE group_id = ?";
inline constexpr const char* DeleteGroupRows5 = "DELETE FROM group_blocks WHERE group_id = ?";
// Fails if both accounts belong to the same group, since (group_id, player) is the primary key;
// one of the two memberships has to be deleted first.
inline constexpr const char* MoveMemberships = "UPDATE group_members SET player = ? WHERE player = ?";

}  // namespace backend::sql
