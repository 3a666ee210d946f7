// The stand-in servers' accounts, kept in SQLite (a file, or ":memory:" for tests). Every
// statement is prepared; no text from a client is ever pasted into SQL. Thread safe.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace standin {

struct Account {
  uint32_t userId = 0;
  std::string account;      // UTF-8
  std::string passwordMd5;  // 32 lower-case hex digits
  std::string nickname;     // UTF-8
  uint16_t face = 1;
  uint8_t gender = 1;
  int32_t gold = 0;
  int32_t coupons = 0;
  std::string location;
  std::string phone, email, qq;
  int32_t reliefDay = 0;     // day number of the last relief claim
  int32_t reliefClaims = 0;  // claims made on that day
  uint32_t lockedServer = 0;  // game server of an unfinished hand
  uint32_t lockedKind = 0;
};

class AccountStore {
 public:
  AccountStore() = default;
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  bool open(const std::string& path);
  void close();
  bool isOpen() const { return m_db != nullptr; }

  // False when the account exists (or on a database error).
  bool create(Account& a);
  bool findByAccount(const std::string& account, Account& out);
  bool findById(uint32_t userId, Account& out);
  bool update(const Account& a);
  // Reads the accounts, lets `change` edit them and writes them back, all under the store's lock
  // and as one transaction, so no other change (a web claim, a hand's result) lands in between.
  // False, with nothing written, when an account is missing or `change` returns false.
  bool modify(uint32_t userId, const std::function<bool(Account&)>& change);
  bool modify(const std::vector<uint32_t>& userIds, const std::function<bool(std::vector<Account>&)>& change);
  size_t count();

  // Runs work on the open database under the store's lock, as one transaction: committed when it
  // returns true, rolled back otherwise. For the other stand-ins' own tables beside the accounts
  // (the web services' prizes, shares and orders), so that a claim and the gold it moves change
  // together. Statements in work are prepared like the store's own; work must not call the
  // store's other members (the lock is held).
  bool transact(const std::function<bool(sqlite3* db)>& work);

 private:
  bool readRow(void* stmt, Account& out);
  bool findByIdLocked(uint32_t userId, Account& out);
  bool updateLocked(const Account& a);
  sqlite3* m_db = nullptr;
  std::mutex m_mutex;
};

}  // namespace standin
