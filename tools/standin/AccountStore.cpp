/*
 * Keeps player accounts in one SQLite table and lets callers create, look up and change them. One
 * mutex serializes the work on the single connection: public methods take it, and the private ones
 * with "Locked" in their name expect it to be held already. open must succeed first; until then,
 * and after close, the operations return false or zero. Reads go through one column list and one
 * row reader that have to agree, and changes to several accounts, or to other tables beside them,
 * run inside a transaction that is rolled back when a step fails.
 */
#include "tools/standin/AccountStore.h"

#include <sqlite3.h>

#include <cstdio>

namespace standin {

namespace {

// The order is a contract with readRow, which fetches by position: user_id is 0, gold is 6,
// locked_kind is 15. A new column belongs at the end here and needs a matching line there.
const char* kColumns =
    "user_id, account, password_md5, nickname, face, gender, gold, coupons, location, phone, email, qq, "
    "relief_day, relief_claims, locked_server, locked_kind";

// SQLite returns a null pointer for a NULL value, and building a std::string from null is
// undefined, so NULL becomes empty text.
std::string textColumn(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// Owns one prepared statement for a scope. A failed prepare leaves st null, which callers test
// before binding; finalizing null does nothing. Callers declare it after the lock guard, so it is
// finalized while the mutex is still held.
struct Stmt {
  sqlite3_stmt* st = nullptr;
  Stmt(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  ~Stmt() { sqlite3_finalize(st); }
};

}  // namespace

AccountStore::~AccountStore() { close(); }

bool AccountStore::open(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A store that is already open stays on its database; the new path is ignored.
  if (m_db) return true;
  if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
    std::fprintf(stderr, "standin: cannot open account store %s\n", path.c_str());
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
  }
  // Can run on each open: the table is created only when absent. The second statement starts the
  // AUTOINCREMENT counter at 10000, so the first account gets id 10001. It must follow the table,
  // whose creation brings sqlite_sequence into being, and it leaves an existing counter alone.
  const char* schema =
      "CREATE TABLE IF NOT EXISTS accounts ("
      " user_id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT UNIQUE NOT NULL, password_md5 TEXT NOT NULL,"
      " nickname TEXT NOT NULL DEFAULT '', face INTEGER NOT NULL DEFAULT 1, gender INTEGER NOT NULL DEFAULT 1,"
      " gold INTEGER NOT NULL DEFAULT 0, coupons INTEGER NOT NULL DEFAULT 0, location TEXT NOT NULL DEFAULT '',"
      " phone TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', qq TEXT NOT NULL DEFAULT '',"
      " relief_day INTEGER NOT NULL DEFAULT 0, relief_claims INTEGER NOT NULL DEFAULT 0,"
      " locked_server INTEGER NOT NULL DEFAULT 0, locked_kind INTEGER NOT NULL DEFAULT 0);"
      "INSERT OR IGNORE INTO sqlite_sequence(name, seq) SELECT 'accounts', 10000"
      " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'accounts');";
  if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "standin: account schema failed: %s\n", sqlite3_errmsg(m_db));
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
  }
  return true;
}

void AccountStore::close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// The statement must be standing on a row selected with kColumns. The result is true in every
// case, which lets the finders return it directly.
bool AccountStore::readRow(void* stmt, Account& a) {
  auto* st = static_cast<sqlite3_stmt*>(stmt);
  a.userId = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
  a.account = textColumn(st, 1);
  a.passwordMd5 = textColumn(st, 2);
  a.nickname = textColumn(st, 3);
  a.face = static_cast<uint16_t>(sqlite3_column_int(st, 4));
  a.gender = static_cast<uint8_t>(sqlite3_column_int(st, 5));
  a.gold = sqlite3_column_int(st, 6);
  a.coupons = sqlite3_column_int(st, 7);
  a.location = textColumn(st, 8);
  a.phone = textColumn(st, 9);
  a.email = textColumn(st, 10);
  a.qq = textColumn(st, 11);
  a.reliefDay = sqlite3_column_int(st, 12);
  a.reliefClaims = sqlite3_column_int(st, 13);
  a.lockedServer = static_cast<uint32_t>(sqlite3_column_int64(st, 14));
  a.lockedKind = static_cast<uint32_t>(sqlite3_column_int64(st, 15));
  return true;
}

// Stores eight fields; the phone, email, relief and lock columns take the schema's defaults
// whatever a holds. A duplicate account name breaks the UNIQUE rule, so the step does not report
// SQLITE_DONE and the result is false.
bool AccountStore::create(Account& a) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_db) return false;
  Stmt s(m_db,
         "INSERT INTO accounts (account, password_md5, nickname, face, gender, gold, coupons, location)"
         " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  if (!s.st) return false;
  sqlite3_bind_text(s.st, 1, a.account.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 2, a.passwordMd5.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 3, a.nickname.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s.st, 4, a.face);
  sqlite3_bind_int(s.st, 5, a.gender);
  sqlite3_bind_int(s.st, 6, a.gold);
  sqlite3_bind_int(s.st, 7, a.coupons);
  sqlite3_bind_text(s.st, 8, a.location.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s.st) != SQLITE_DONE) return false;
  // user_id is the table's rowid, so this is the new id. The held lock keeps another insert from
  // changing it first.
  a.userId = static_cast<uint32_t>(sqlite3_last_insert_rowid(m_db));
  return true;
}

bool AccountStore::findByAccount(const std::string& account, Account& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_db) return false;
  Stmt s(m_db, std::string("SELECT ") + kColumns + " FROM accounts WHERE account = ?");
  if (!s.st) return false;
  sqlite3_bind_text(s.st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s.st) != SQLITE_ROW) return false;
  return readRow(s.st, out);
}

bool AccountStore::findById(uint32_t userId, Account& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return findByIdLocked(userId, out);
}

// For callers that hold the mutex, which is not recursive. When nothing is found, out stays
// untouched.
bool AccountStore::findByIdLocked(uint32_t userId, Account& out) {
  if (!m_db) return false;
  Stmt s(m_db, std::string("SELECT ") + kColumns + " FROM accounts WHERE user_id = ?");
  if (!s.st) return false;
  // Bound as 64 bits because ids are unsigned: as a 32-bit int, 3000000000 would turn into
  // -1294967296 and match no row.
  sqlite3_bind_int64(s.st, 1, userId);
  if (sqlite3_step(s.st) != SQLITE_ROW) return false;
  return readRow(s.st, out);
}

bool AccountStore::update(const Account& a) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return updateLocked(a);
}

// The callback runs with the mutex held, so it must not call the store. It edits copies in the
// order of userIds, before the transaction begins, so a refusal has nothing to undo. If the second
// of two updates fails, the rollback also takes back the first.
bool AccountStore::modify(const std::vector<uint32_t>& userIds,
                          const std::function<bool(std::vector<Account>&)>& change) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_db || !change || userIds.empty()) return false;
  std::vector<Account> accounts(userIds.size());
  for (size_t i = 0; i < userIds.size(); ++i)
    if (!findByIdLocked(userIds[i], accounts[i])) return false;
  if (!change(accounts)) return false;
  if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  for (const Account& a : accounts)
    if (!updateLocked(a)) {
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool AccountStore::modify(uint32_t userId, const std::function<bool(Account&)>& change) {
  if (!change) return false;
  return modify(std::vector<uint32_t>{userId}, [&](std::vector<Account>& a) { return change(a[0]); });
}

// Writes every field except the account name, which is not in the SET list.
bool AccountStore::updateLocked(const Account& a) {
  if (!m_db) return false;
  Stmt s(m_db,
         "UPDATE accounts SET password_md5 = ?, nickname = ?, face = ?, gender = ?, gold = ?, coupons = ?,"
         " location = ?, phone = ?, email = ?, qq = ?, relief_day = ?, relief_claims = ?, locked_server = ?,"
         " locked_kind = ? WHERE user_id = ?");
  if (!s.st) return false;
  sqlite3_bind_text(s.st, 1, a.passwordMd5.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 2, a.nickname.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s.st, 3, a.face);
  sqlite3_bind_int(s.st, 4, a.gender);
  sqlite3_bind_int(s.st, 5, a.gold);
  sqlite3_bind_int(s.st, 6, a.coupons);
  sqlite3_bind_text(s.st, 7, a.location.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 8, a.phone.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 9, a.email.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.st, 10, a.qq.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s.st, 11, a.reliefDay);
  sqlite3_bind_int(s.st, 12, a.reliefClaims);
  sqlite3_bind_int64(s.st, 13, a.lockedServer);
  sqlite3_bind_int64(s.st, 14, a.lockedKind);
  sqlite3_bind_int64(s.st, 15, a.userId);
  // An UPDATE that matches no row also finishes with SQLITE_DONE, so the change count is what
  // reveals a missing id.
  return sqlite3_step(s.st) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
}

size_t AccountStore::count() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_db) return 0;
  Stmt s(m_db, "SELECT COUNT(*) FROM accounts");
  if (!s.st || sqlite3_step(s.st) != SQLITE_ROW) return 0;
  return static_cast<size_t>(sqlite3_column_int64(s.st, 0));
}

// A failed COMMIT falls through to the same ROLLBACK as a refusal by work, so the next BEGIN does
// not meet an open transaction.
bool AccountStore::transact(const std::function<bool(sqlite3*)>& work) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_db || !work) return false;
  if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (work(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace standin
