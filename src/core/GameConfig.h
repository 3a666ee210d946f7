// The packaged text dictionary and the user list of the room; nothing in the client calls them.
#pragma once
#include <map>
#include <string>
#include <vector>

struct tagUserData;

class GameConfig {
 public:
  // Created and loaded ("x_text.plist") on first use.
  static GameConfig* sharedInstance();
  bool init();
  // The text for the key, or "" when the dictionary has none.
  std::string getTextById(const std::string& key) const;

 private:
  std::map<std::string, std::string> m_texts;
};

// The dictionary's text for key, else fallback (the key itself in the one-argument form).
std::string N2LocalizedString(const char* key, const char* fallback);
std::string N2LocalizedString(const char* key);

class CUserDateMgr {
 public:
  void insertItem(tagUserData* user) { m_users.push_back(user); }
  void removeItem(tagUserData*) {}
  const std::vector<tagUserData*>& items() const { return m_users; }

 private:
  std::vector<tagUserData*> m_users;
};
