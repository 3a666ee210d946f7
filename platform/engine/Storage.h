// File utilities, the settings store and the protected store for secrets.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>


namespace Json {
class Value;
}

namespace zge {

class FileUtils {
 public:
  static FileUtils* getInstance();
  // The writable storage folder, ending with '/'. Asked of the provider once, on first use.
  std::string getWritablePath();
  void setWritablePathProvider(std::function<std::string()> provider);
  void setWritablePath(const std::string& path);
  // Packaged assets.
  void setAssetRoot(const std::string& path) { m_assetRoot = path; }
  const std::string& getAssetRoot() const { return m_assetRoot; }
  std::string fullPathForFilename(const std::string& name) const;
  // The packaged assets of the source tree when it exists, else "assets/".
  static std::string defaultAssetRoot();

  bool isFileExist(const std::string& path) const;
  bool isDirectoryExist(const std::string& path) const;
  bool createDirectory(const std::string& path) const;
  std::string getStringFromFile(const std::string& path) const;
  // Reads at most maxBytes; false when the file cannot be opened.
  bool readFile(const std::string& path, std::string& out, size_t maxBytes = SIZE_MAX) const;
  bool removeFile(const std::string& path) const;
  // Writes a temporary file in the same folder, checks every write, then renames it over path.
  static bool writeFileAtomically(const std::string& path, const std::string& data, mode_t mode = 0644);

 private:
  std::string m_writable;
  bool m_asked = false;
  std::function<std::string()> m_provider;
  std::string m_assetRoot = defaultAssetRoot();
};

// A typed key-value file in the storage folder, written whole on every change.
class KeyValueFile {
 public:
  KeyValueFile(std::string fileName, mode_t mode);
  ~KeyValueFile();
  std::string getString(const std::string& key, const std::string& def = "");
  int getInt(const std::string& key, int def = 0);
  bool getBool(const std::string& key, bool def = false);
  double getDouble(const std::string& key, double def = 0);
  void setString(const std::string& key, const std::string& v);
  void setInt(const std::string& key, int v);
  void setBool(const std::string& key, bool v);
  void setDouble(const std::string& key, double v);
  bool has(const std::string& key);
  void remove(const std::string& key);
  bool flush();
  std::string path() const;
  // Forget what was loaded (the folder changed, or a test replaced the file).
  void reload();

 private:
  void load();
  std::string m_fileName;
  mode_t m_mode;
  bool m_loaded = false;
  Json::Value* m_values;
};

// The engine's settings store.
class UserDefault {
 public:
  static UserDefault* getInstance();
  std::string getStringForKey(const char* key, const std::string& def = "") { return m_file.getString(key, def); }
  int getIntegerForKey(const char* key, int def = 0) { return m_file.getInt(key, def); }
  bool getBoolForKey(const char* key, bool def = false) { return m_file.getBool(key, def); }
  float getFloatForKey(const char* key, float def = 0) { return static_cast<float>(m_file.getDouble(key, def)); }
  double getDoubleForKey(const char* key, double def = 0) { return m_file.getDouble(key, def); }
  void setStringForKey(const char* key, const std::string& v) { m_file.setString(key, v); }
  void setIntegerForKey(const char* key, int v) { m_file.setInt(key, v); }
  void setBoolForKey(const char* key, bool v) { m_file.setBool(key, v); }
  void setFloatForKey(const char* key, float v) { m_file.setDouble(key, v); }
  void setDoubleForKey(const char* key, double v) { m_file.setDouble(key, v); }
  bool hasKey(const char* key) { return m_file.has(key); }
  void removeKey(const char* key) { m_file.remove(key); }
  void flush() { m_file.flush(); }
  std::string filePath() const { return m_file.path(); }
  void reload() { m_file.reload(); }

 private:
  UserDefault();
  KeyValueFile m_file;
};

// Secrets (the remembered password): a file of its own with mode 0600, never logged.
class ProtectedStore {
 public:
  static ProtectedStore* getInstance();
  std::string get(const char* key) { return m_file.getString(key, ""); }
  void set(const char* key, const std::string& v) { m_file.setString(key, v); }
  void remove(const char* key) { m_file.remove(key); }
  bool has(const char* key) { return m_file.has(key); }
  std::string filePath() const { return m_file.path(); }
  void reload() { m_file.reload(); }

 private:
  ProtectedStore();
  KeyValueFile m_file;
};

}  // namespace zge
