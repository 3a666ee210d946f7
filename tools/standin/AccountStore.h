// The stand-in servers' accounts, kept in SQLite (a file, or ":memory:" for tests). Every
// statement is prepared; no text from a client is ever pasted into SQL. Thread safe.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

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
  size_t count();

 private:
  bool readRow(void* stmt, Account& out);
  sqlite3* m_db = nullptr;
  std::mutex m_mutex;
};

}  // namespace standin
