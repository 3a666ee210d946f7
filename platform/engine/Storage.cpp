#include "platform/engine/Storage.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace zge {

FileUtils* FileUtils::getInstance() {
  static FileUtils* f = new FileUtils();
  return f;
}

std::string FileUtils::getWritablePath() {
  if (!m_asked && m_writable.empty() && m_provider) {
    m_asked = true;
    setWritablePath(m_provider());
  }
  return m_writable;
}

void FileUtils::setWritablePathProvider(std::function<std::string()> provider) {
  m_provider = std::move(provider);
  m_asked = false;
}

void FileUtils::setWritablePath(const std::string& path) {
  m_writable = path;
  if (!m_writable.empty() && m_writable.back() != '/') m_writable += '/';
  m_asked = true;
}

std::string FileUtils::defaultAssetRoot() {
#ifdef ZGE_ASSET_ROOT
  struct stat st;
  if (::stat(ZGE_ASSET_ROOT, &st) == 0 && S_ISDIR(st.st_mode)) return ZGE_ASSET_ROOT;
#endif
  return "assets/";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return m_assetRoot + name;
}

bool FileUtils::isFileExist(const std::string& path) const {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
  std::string s;
  readFile(path, s);
  return s;
}

bool FileUtils::readFile(const std::string& path, std::string& out, size_t maxBytes) const {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  while (out.size() < maxBytes) {
    size_t want = std::min(sizeof buf, maxBytes - out.size());
    size_t n = std::fread(buf, 1, want, f);
    if (n == 0) break;
    out.append(buf, n);
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data, mode_t mode) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    log("write %s failed: %s", tmp.c_str(), std::strerror(errno));
    return false;
  }
  ::fchmod(fd, mode);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      log("write %s failed: %s", tmp.c_str(), std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    log("write %s failed: %s", tmp.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    log("rename %s failed: %s", tmp.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

KeyValueFile::KeyValueFile(std::string fileName, mode_t mode)
    : m_fileName(std::move(fileName)), m_mode(mode), m_values(new Json::Value(Json::objectValue)) {}

KeyValueFile::~KeyValueFile() { delete m_values; }

std::string KeyValueFile::path() const { return FileUtils::getInstance()->getWritablePath() + m_fileName; }

void KeyValueFile::reload() {
  m_loaded = false;
  *m_values = Json::Value(Json::objectValue);
}

void KeyValueFile::load() {
  if (m_loaded) return;
  m_loaded = true;
  std::string text;
  if (!FileUtils::getInstance()->readFile(path(), text) || text.empty()) return;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  Json::Value v;
  std::string err;
  if (r->parse(text.data(), text.data() + text.size(), &v, &err) && v.isObject()) {
    *m_values = v;
  } else {
    log("store %s does not parse; starting empty", m_fileName.c_str());
  }
}

std::string KeyValueFile::getString(const std::string& key, const std::string& def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isString()) return v.asString();
  if (v.isNumeric() || v.isBool()) return v.asString();
  return def;
}

int KeyValueFile::getInt(const std::string& key, int def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isInt()) return v.asInt();
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isDouble()) {
    // A number the file holds beyond the int range has no int value.
    const double d = v.asDouble();
    if (!(d >= INT_MIN && d <= INT_MAX)) {
      log("store %s: %s out of range", m_fileName.c_str(), key.c_str());
      return def;
    }
    return static_cast<int>(d);
  }
  if (v.isString()) return std::atoi(v.asCString());
  return def;
}

bool KeyValueFile::getBool(const std::string& key, bool def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isBool()) return v.asBool();
  if (v.isNumeric()) return v.asDouble() != 0;
  if (v.isString()) return v.asString() == "true";
  return def;
}

double KeyValueFile::getDouble(const std::string& key, double def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isNumeric()) return v.asDouble();
  if (v.isString()) return std::atof(v.asCString());
  return def;
}

void KeyValueFile::setString(const std::string& key, const std::string& v) {
  load();
  (*m_values)[key] = v;
  flush();
}
void KeyValueFile::setInt(const std::string& key, int v) {
  load();
  (*m_values)[key] = v;
  flush();
}
void KeyValueFile::setBool(const std::string& key, bool v) {
  load();
  (*m_values)[key] = v;
  flush();
}
void KeyValueFile::setDouble(const std::string& key, double v) {
  load();
  (*m_values)[key] = v;
  flush();
}

bool KeyValueFile::has(const std::string& key) {
  load();
  return m_values->isMember(key);
}

void KeyValueFile::remove(const std::string& key) {
  load();
  if (!m_values->isMember(key)) return;
  m_values->removeMember(key);
  flush();
}

bool KeyValueFile::flush() {
  load();
  if (FileUtils::getInstance()->getWritablePath().empty()) return false;
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  return FileUtils::writeFileAtomically(path(), Json::writeString(w, *m_values), m_mode);
}

UserDefault* UserDefault::getInstance() {
  static UserDefault* u = new UserDefault();
  return u;
}
UserDefault::UserDefault() : m_file("settings.json", 0644) {}

ProtectedStore* ProtectedStore::getInstance() {
  static ProtectedStore* p = new ProtectedStore();
  return p;
}
ProtectedStore::ProtectedStore() : m_file("protected.json", 0600) {}

}  // namespace zge
