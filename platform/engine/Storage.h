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

// What came of reading a whole file. Only a file that does not exist is Missing: a store
// that meets any other failure must not be replaced by a fresh one.
enum class ReadResult { Ok, Missing, TooLarge, Failed };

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
  // The whole of a regular file of at most maxBytes (out empty otherwise). Never blocks on a
  // pipe or device standing in its place; err gets the errno of a failure.
  static ReadResult readWholeFile(const std::string& path, std::string& out, size_t maxBytes, int* err = nullptr);
  bool removeFile(const std::string& path) const;
  // Writes a temporary file of its own (unique per write) in the same folder, checks every
  // write, syncs it, renames it over path and syncs the folder. The old file stays whole on
  // any failure.
  static bool writeFileAtomically(const std::string& path, const std::string& data, mode_t mode = 0644);
  // The same, but only when path does not exist yet: false with *existed set when another
  // writer got there first.
  static bool writeNewFile(const std::string& path, const std::string& data, mode_t mode, bool* existed);
  // fsync of the folder holding path, so a rename or removal in it survives a power cut.
  static bool syncFolderOf(const std::string& path);

 private:
  std::string m_writable;
  bool m_asked = false;
  std::function<std::string()> m_provider;
  std::string m_assetRoot = defaultAssetRoot();
};

// A whole decimal int (an optional '-' and digits, nothing else, in range); false otherwise.
bool parseWholeInt(const std::string& text, int& value);

// A typed key-value file in the storage folder, written whole on every change.
// Only a missing file starts empty and writable. A file that cannot be read (over the cap, a
// folder or pipe in its place, an I/O error) or an unset storage folder starts empty and every
// write is refused with a log line until reload(), so the file is never replaced. A file that
// reads but does not parse is moved aside to NAME.broken once, just before the next write.
// A failed write keeps the values in memory (a later flush tries again) and returns false.
class KeyValueFile {
 public:
  // Far above anything a store holds; a larger file is not ours to load.
  static constexpr size_t kMaxBytes = 1u << 20;
  // Between the file's bytes and its JSON text (the protected store enciphers there). Either
  // returns false to refuse: decode for a file that is damaged, encode for a write.
  struct Codec {
    std::function<bool(const std::string& stored, std::string& text)> decode;
    std::function<bool(const std::string& text, std::string& stored)> encode;
  };
  enum class State { Unloaded, Missing, Loaded, Broken, Refused };

  KeyValueFile(std::string fileName, mode_t mode, Codec codec = Codec());
  ~KeyValueFile();
  KeyValueFile(const KeyValueFile&) = delete;
  KeyValueFile& operator=(const KeyValueFile&) = delete;

  std::string getString(const std::string& key, const std::string& def = "");
  int getInt(const std::string& key, int def = 0);
  bool getBool(const std::string& key, bool def = false);
  double getDouble(const std::string& key, double def = 0);
  // Each set or remove writes the whole file; false when it was not written.
  bool setString(const std::string& key, const std::string& v);
  bool setInt(const std::string& key, int v);
  bool setBool(const std::string& key, bool v);
  bool setDouble(const std::string& key, double v);
  bool has(const std::string& key);
  bool remove(const std::string& key);
  bool flush();
  std::string path() const;
  const std::string& fileName() const { return m_fileName; }
  // Forget what was loaded (the folder changed, or a test replaced the file).
  void reload();
  // How the last load went (loads first).
  State state();
  // Start empty and refuse every write until reload() (the protected store without its key).
  void refuse(const char* why);
  // Takes every member of an object (a migration), then writes.
  bool replaceAll(const Json::Value& values);

 private:
  void load();
  std::string m_fileName;
  mode_t m_mode;
  Codec m_codec;
  State m_state = State::Unloaded;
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
  // The setters write at once; false when the settings file was not written.
  bool setStringForKey(const char* key, const std::string& v) { return m_file.setString(key, v); }
  bool setIntegerForKey(const char* key, int v) { return m_file.setInt(key, v); }
  bool setBoolForKey(const char* key, bool v) { return m_file.setBool(key, v); }
  bool setFloatForKey(const char* key, float v) { return m_file.setDouble(key, v); }
  bool setDoubleForKey(const char* key, double v) { return m_file.setDouble(key, v); }
  bool hasKey(const char* key) { return m_file.has(key); }
  bool removeKey(const char* key) { return m_file.remove(key); }
  bool flush() { return m_file.flush(); }
  std::string filePath() const { return m_file.path(); }
  void reload() { m_file.reload(); }

 private:
  UserDefault();
  KeyValueFile m_file;
};

// Secrets (the remembered password), never logged. They live in "protected.dat" (mode 0600) in
// the storage folder, enciphered with AES-256-GCM under a key that is kept outside the storage
// folder, as a platform keystore would: "protected.key" (mode 0600, made on first use) in the
// key folder. The key folder is setKeyFolder's, else $ZV_KEYSTORE_DIR, else
// $XDG_CONFIG_HOME/zvclient/, else ~/.config/zvclient/. A damaged file or another key reads as
// no value (logged) and the file goes aside as "protected.dat.broken" at the next write; a key
// that cannot be read refuses the store. A plain "protected.json" of earlier versions is taken
// over once and removed.
class ProtectedStore {
 public:
  static ProtectedStore* getInstance();
  std::string get(const char* key);
  bool set(const char* key, const std::string& v);
  bool remove(const char* key);
  bool has(const char* key);
  std::string filePath() const { return m_file.path(); }
  // The key file in use (resolved now).
  std::string keyPath() const;
  // Overrides the key folder (empty: back to the environment); takes effect at the next load.
  void setKeyFolder(const std::string& folder) { m_keyFolder = folder; }
  void reload();

 private:
  ProtectedStore();
  void prepare();
  bool loadKey();
  void migratePlainFile();
  bool m_prepared = false;
  std::string m_key;
  std::string m_keyFolder;
  KeyValueFile m_file;
};

}  // namespace zge
