/*
 * Stores small sets of named values as JSON files in the writable folder, with one store in the
 * clear and one enciphered under a key kept in another folder. FileUtils settles paths and
 * replaces files so that a crash leaves a whole file. KeyValueFile reads its file on first use,
 * answers from memory and rewrites the whole file on a change. Its state decides whether writing
 * is allowed: a file that could not be read is left alone, and one that could not be understood is
 * moved aside first. ProtectedStore adds a cipher as the codec of such a file, so its key has to
 * be in place before that file is first loaded.
 */
#include "platform/engine/Storage.h"

#include <fcntl.h>
#include <json/json.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/engine/Log.h"

namespace zge {

// Made on the first call and never destroyed, so it stays usable while other statics are torn down
// at exit.
FileUtils* FileUtils::getInstance() {
  static FileUtils* f = new FileUtils();
  return f;
}

// Asks the provider at most once, and only while no path is set. The flag goes up before the call,
// so a provider that calls back in here gets the empty path instead of recursing, and an empty
// answer is remembered too.
std::string FileUtils::getWritablePath() {
  if (!m_asked && m_writable.empty() && m_provider) {
    m_asked = true;
    setWritablePath(m_provider());
  }
  return m_writable;
}

// Clearing the flag gives the new provider its turn, but a path already set still wins over it.
void FileUtils::setWritablePathProvider(std::function<std::string()> provider) {
  m_provider = std::move(provider);
  m_asked = false;
}

// Callers append file names directly, so "/data/zv" is kept as "/data/zv/". An empty path stays
// empty and means there is no folder; a slash there would turn it into the root. Setting a path,
// even an empty one, also stops the provider from being asked.
void FileUtils::setWritablePath(const std::string& path) {
  m_writable = path;
  if (!m_writable.empty() && m_writable.back() != '/') m_writable += '/';
  m_asked = true;
}

std::string FileUtils::defaultAssetRoot() {
#ifdef ZGE_ASSET_ROOT
  // The built-in path is used only if that folder exists on the machine running the program;
  // otherwise the root is relative to the working folder.
  struct stat st;
  if (::stat(ZGE_ASSET_ROOT, &st) == 0 && S_ISDIR(st.st_mode)) return ZGE_ASSET_ROOT;
#endif
  return "assets/";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return m_assetRoot + name;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder or a pipe does
// not.
bool FileUtils::isFileExist(const std::string& path) const {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only: a missing parent is a failure, a name already there is not.
bool FileUtils::createDirectory(const std::string& path) const {
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// An empty file and one that cannot be opened both give an empty string; call readFile to tell
// them apart.
std::string FileUtils::getStringFromFile(const std::string& path) const {
  std::string s;
  readFile(path, s);
  return s;
}

// A file longer than maxBytes is cut there and still counts as success, unlike in readWholeFile.
// After a read error, out keeps what arrived before it.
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

// Tells a file that is not there (Missing) from one that is there but unusable. KeyValueFile and
// loadKey depend on this: they create a file after Missing, but never write over one that Failed
// or was TooLarge. out holds data only with Ok, and err, if given, receives an errno value or 0.
ReadResult FileUtils::readWholeFile(const std::string& path, std::string& out, size_t maxBytes, int* err) {
  out.clear();
  int e = 0;
  ReadResult r = ReadResult::Ok;
  // Non-blocking, so a pipe standing where the file should be is refused, not waited on.
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // An empty path reports ENOENT but counts as Failed, so no caller takes it for a file it may
    // create.
    e = path.empty() ? ENOENT : errno;
    if (err) *err = e;
    return e == ENOENT && !path.empty() ? ReadResult::Missing : ReadResult::Failed;
  }
  struct stat st;
  // Checks the open descriptor, not the path, so the file examined is the one that is read even if
  // the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    e = errno;
    r = ReadResult::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    r = ReadResult::Failed;
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    e = EFBIG;
    r = ReadResult::TooLarge;
  } else {
    // The size is only a hint for the allocation; the loop reads until end of file.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        e = errno;
        r = ReadResult::Failed;
        break;
      }
      if (n == 0) break;
      // The file may grow while it is read.
      if (static_cast<size_t>(n) > maxBytes - out.size()) {
        e = EFBIG;
        r = ReadResult::TooLarge;
        break;
      }
      out.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  // A partly read file is never handed out.
  if (r != ReadResult::Ok) out.clear();
  if (err) *err = e;
  return r;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".", so the result can always
// be opened as a folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes data to a new temporary file beside path and syncs it; its name goes to tmp. Every
// writer gets a name of its own, so two processes sharing a folder never write into each
// other's temporary.
bool writeTemporary(const std::string& path, const std::string& data, mode_t mode, std::string& tmp) {
  // mkostemp fills in the six X in place. The temporary has to be in the target's folder because
  // rename and link do not work across file systems.
  tmp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    log("write %s failed: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  int e = 0;
  // mkostemp creates the file for its owner only. fchmod sets the exact mode, which the umask does
  // not touch, before any data is in it.
  if (::fchmod(fd, mode) != 0) e = errno;
  size_t done = 0;
  while (!e && done < data.size()) {
    // write may take only part of the data, so done moves on by what was accepted; a result of
    // zero becomes EIO rather than an endless loop.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      e = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the file gets its final name; otherwise a power cut could
  // leave that name on an empty or partial file.
  if (!e && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && !e) e = errno;
  const bool ok = e == 0;
  if (!ok) {
    log("write %s failed: %s", tmp.c_str(), std::strerror(e));
    ::unlink(tmp.c_str());
  }
  return ok;
}

}  // namespace

// A rename, link or unlink changes the folder, not the file, so the folder itself is synced to
// make the change last.
bool FileUtils::syncFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    log("sync of folder %s failed: %s", folder.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

// Readers see either the old contents or the new, never a mixture. False from the last step means
// the new file is in place but its survival of a power cut is not confirmed.
bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data, mode_t mode) {
  std::string tmp;
  if (!writeTemporary(path, data, mode, tmp)) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    log("rename %s failed: %s", tmp.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Without this the rename may be lost on a power cut, leaving the old file or none.
  return syncFolderOf(path);
}

// Like writeFileAtomically, but fails if path is taken. existed is set to true only in that case,
// so a caller can tell a lost race from a disk error.
bool FileUtils::writeNewFile(const std::string& path, const std::string& data, mode_t mode, bool* existed) {
  if (existed) *existed = false;
  std::string tmp;
  if (!writeTemporary(path, data, mode, tmp)) return false;
  // link() never replaces: of two writers racing, one wins and the other reads its file.
  const bool linked = ::link(tmp.c_str(), path.c_str()) == 0;
  // Saved at once, because the unlink that follows may change errno.
  const int e = errno;
  ::unlink(tmp.c_str());
  if (!linked) {
    if (e == EEXIST && existed) *existed = true;
    if (e != EEXIST) log("write %s failed: %s", path.c_str(), std::strerror(e));
    return false;
  }
  return syncFolderOf(path);
}

// The whole text must be digits with an optional minus: "-5" is taken, while "", "-", "+5", " 5"
// and "5x" are refused. value is left untouched on failure.
bool parseWholeInt(const std::string& text, int& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stops long input before v can overflow. The limit is one above INT_MAX so that "-2147483648"
    // gets through to be negated; a positive 2147483648 also passes here and is refused by the
    // range check below.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

namespace {

// A whole decimal number in a string value (as atof would read it, but never beyond it).
bool parseWholeDouble(const std::string& text, double& value) {
  // strtod skips leading white space by itself, so that has to be refused beforehand.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // Refuses trailing characters ("1.5x"), values out of range ("1e999") and the words "inf" and
  // "nan", which strtod accepts.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(d)) return false;
  value = d;
  return true;
}

const char* reasonOf(ReadResult r, int err) {
  return r == ReadResult::TooLarge ? "over the size cap" : std::strerror(err);
}

}  // namespace

// Touches no disk; the file is read at the first access. A codec without functions means the JSON
// text is stored as it is.
KeyValueFile::KeyValueFile(std::string fileName, mode_t mode, Codec codec)
    : m_fileName(std::move(fileName)),
      m_mode(mode),
      m_codec(std::move(codec)),
      m_values(new Json::Value(Json::objectValue)) {}

KeyValueFile::~KeyValueFile() { delete m_values; }

std::string KeyValueFile::path() const { return FileUtils::getInstance()->getWritablePath() + m_fileName; }

// Forgets the values and the state without reading anything; the next access loads the file again.
void KeyValueFile::reload() {
  m_state = State::Unloaded;
  *m_values = Json::Value(Json::objectValue);
}

KeyValueFile::State KeyValueFile::state() {
  load();
  return m_state;
}

// Getters then return their defaults and flush fails until reload is called. As the state is no
// longer Unloaded, calling this before the first access also keeps the file from being read.
void KeyValueFile::refuse(const char* why) {
  *m_values = Json::Value(Json::objectValue);
  m_state = State::Refused;
  log("store %s %s; it is not written", m_fileName.c_str(), why);
}

// Does its work once per reload. Missing and Loaded allow writing, Refused forbids it, and Broken
// means the bytes were read but made no sense, so flush moves the file aside before writing.
void KeyValueFile::load() {
  if (m_state != State::Unloaded) return;
  m_state = State::Missing;
  if (FileUtils::getInstance()->getWritablePath().empty()) {
    // A relative name would land in whatever the working folder happens to be.
    refuse("has no storage folder");
    return;
  }
  std::string bytes;
  int err = 0;
  const ReadResult r = FileUtils::readWholeFile(path(), bytes, kMaxBytes, &err);
  if (r == ReadResult::Missing) return;
  if (r != ReadResult::Ok) {
    log("store %s cannot be read (%s); starting empty, not written", m_fileName.c_str(), reasonOf(r, err));
    m_state = State::Refused;
    return;
  }
  // A file of zero bytes is an empty store, not a damaged one. This comes before decoding, since
  // unseal would reject it as too short.
  if (bytes.empty()) {
    m_state = State::Loaded;
    return;
  }
  std::string text;
  if (m_codec.decode) {
    if (!m_codec.decode(bytes, text)) {
      log("store %s cannot be deciphered (damaged, or another key); starting empty", m_fileName.c_str());
      m_state = State::Broken;
      return;
    }
  } else {
    text.swap(bytes);
  }
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  Json::Value v;
  std::string errors;
  // Valid JSON that is an array or a bare number is also Broken, since the accessors look up
  // members by name and need an object.
  const bool parsed = reader->parse(text.data(), text.data() + text.size(), &v, &errors) && v.isObject();
  // Only the deciphered text is wiped; the parsed values stay in memory for the getters.
  if (m_codec.decode) OPENSSL_cleanse(text.data(), text.size());
  if (parsed) {
    *m_values = v;
    m_state = State::Loaded;
  } else {
    log("store %s does not parse; starting empty", m_fileName.c_str());
    m_state = State::Broken;
  }
}

// Numbers and booleans are turned into text, so a stored 5 reads as "5". A missing key, null, a
// list or an object gives def.
std::string KeyValueFile::getString(const std::string& key, const std::string& def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isString()) return v.asString();
  if (v.isNumeric() || v.isBool()) return v.asString();
  return def;
}

// Accepts other types where they have an int value: true gives 1, 2.9 is cut to 2 and the string
// "12" gives 12. Whole numbers beyond int, such as 3000000000, reach the double branch and give
// def.
int KeyValueFile::getInt(const std::string& key, int def) {
  load();
  const Json::Value& v = static_cast<const Json::Value&>(*m_values)[key];  // const: no member is added
  if (v.isInt()) return v.asInt();
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isDouble()) {
    // A number the file holds beyond the int range has no int value.
    const double d = v.asDouble();
    // Converting a double outside the int range is undefined, so the test comes before the cast;
    // in this negated form it would stop a NaN as well.
    if (!(d >= INT_MIN && d <= INT_MAX)) {
      log("store %s: %s out of range", m_fileName.c_str(), key.c_str());
      return def;
    }
    return static_cast<int>(d);
  }
  int n = 0;
  if (v.isString() && parseWholeInt(v.asString(), n)) return n;
  return def;
}

// Of strings only the exact "true" is true; any other, "1" and "TRUE" included, is false and not
// def.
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
  double d = 0;
  if (v.isString() && parseWholeDouble(v.asString(), d)) return d;
  return def;
}

// load has to come first, or a later load would overwrite the new value. As with the other
// setters, false means the value did not reach the disk for certain; getters return it all the
// same until reload.
bool KeyValueFile::setString(const std::string& key, const std::string& v) {
  load();
  (*m_values)[key] = v;
  return flush();
}
bool KeyValueFile::setInt(const std::string& key, int v) {
  load();
  (*m_values)[key] = v;
  return flush();
}
bool KeyValueFile::setBool(const std::string& key, bool v) {
  load();
  (*m_values)[key] = v;
  return flush();
}
bool KeyValueFile::setDouble(const std::string& key, double v) {
  load();
  (*m_values)[key] = v;
  return flush();
}

bool KeyValueFile::has(const std::string& key) {
  load();
  return m_values->isMember(key);
}

bool KeyValueFile::remove(const std::string& key) {
  load();
  // Not there in memory is no proof it is not in a file that could not be read.
  if (m_state == State::Refused) return flush();
  // An absent key counts as removed and costs no write.
  if (!m_values->isMember(key)) return true;
  m_values->removeMember(key);
  return flush();
}

// Merges rather than clears: members of values overwrite those of the same name and the others
// stay. One flush at the end writes them all together.
bool KeyValueFile::replaceAll(const Json::Value& values) {
  load();
  if (!values.isObject()) return false;
  for (const std::string& name : values.getMemberNames()) (*m_values)[name] = values[name];
  return flush();
}

// Writes all values, not just the changed one. A failed write leaves the old file or the new one,
// and memory keeps the changes, so a later flush can try again.
bool KeyValueFile::flush() {
  load();
  if (m_state == State::Refused) {
    log("store %s was not readable; not written", m_fileName.c_str());
    return false;
  }
  const std::string file = path();
  if (m_state == State::Broken) {
    // Kept once, for whoever wants to look at it; the fresh file replaces it in the store.
    const std::string aside = file + ".broken";
    if (::rename(file.c_str(), aside.c_str()) == 0) {
      log("store %s did not parse; kept as %s.broken", m_fileName.c_str(), m_fileName.c_str());
    } else if (errno != ENOENT) {
      log("store %s could not be kept as %s.broken (%s); not written", m_fileName.c_str(), m_fileName.c_str(),
          std::strerror(errno));
      // The state stays Broken, so the next flush tries the move again before it writes.
      return false;
    }
    // The name is free now. If the write below fails, the next flush must not repeat the move.
    m_state = State::Missing;
  }
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  std::string text = Json::writeString(w, *m_values);
  bool ok;
  if (m_codec.encode) {
    std::string stored;
    // If enciphering fails, the write is skipped and the stored file stays as it was.
    ok = m_codec.encode(text, stored) && FileUtils::writeFileAtomically(file, stored, m_mode);
    OPENSSL_cleanse(text.data(), text.size());
  } else {
    ok = FileUtils::writeFileAtomically(file, text, m_mode);
  }
  if (ok) m_state = State::Loaded;
  return ok;
}

UserDefault* UserDefault::getInstance() {
  static UserDefault* u = new UserDefault();
  return u;
}
UserDefault::UserDefault() : m_file("settings.json", 0644) {}

namespace {

// Sizes for AES-256-GCM. With the 5 bytes of kMagic, each enciphered file is 33 bytes longer than
// its text.
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Format and version in front of every enciphered file; also authenticated.
constexpr char kMagic[] = {'Z', 'V', 'P', 'S', 1};
constexpr size_t kMagicBytes = sizeof kMagic;

// Frees the context on each way out of seal and unseal; c is null if it could not be allocated,
// which both check.
struct CipherCtx {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(c); }
};

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Lays out magic, nonce, ciphertext and tag in that order, so a text of 100 bytes becomes 5 + 12 +
// 100 + 16 = 133. out is empty if the cipher fails.
bool seal(const std::string& key, const std::string& plain, std::string& out) {
  if (key.size() != kKeyBytes || plain.size() > KeyValueFile::kMaxBytes) return false;
  unsigned char nonce[kNonceBytes];
  // A new nonce for each write: GCM loses both secrecy and authenticity if one is used twice with
  // the same key.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
  CipherCtx ctx;
  if (!ctx.c) return false;
  out.assign(kMagic, kMagicBytes);
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
  const size_t at = out.size();
  // Sized before the pointer is taken, because growing the string may move its buffer.
  out.resize(at + plain.size() + kTagBytes);
  unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
  int len = 0, fin = 0;
  // The order matters: the cipher, then the nonce length, then key and nonce, then the magic with
  // no output buffer (authenticated only), then the text. GCM adds no padding, so the ciphertext
  // is as long as the text and the final call yields nothing; the tag exists only after it.
  const bool ok =
      EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.c, nullptr, nullptr, bytesOf(key), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.c, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), kMagicBytes) == 1 &&
      EVP_EncryptUpdate(ctx.c, o + at, &len, bytesOf(plain), static_cast<int>(plain.size())) == 1 &&
      static_cast<size_t>(len) == plain.size() && EVP_EncryptFinal_ex(ctx.c, o + at + len, &fin) == 1 &&
      fin == 0 &&
      EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, kTagBytes, o + at + plain.size()) == 1;
  if (!ok) out.clear();
  return ok;
}

// The reverse of seal; true only if key, magic, nonce and ciphertext all match the tag. The
// shortest valid input is 33 bytes, which is an empty text.
bool unseal(const std::string& key, const std::string& stored, std::string& plain) {
  plain.clear();
  if (key.size() != kKeyBytes || stored.size() < kMagicBytes + kNonceBytes + kTagBytes) return false;
  if (std::memcmp(stored.data(), kMagic, kMagicBytes) != 0) return false;
  const unsigned char* in = bytesOf(stored);
  const unsigned char* nonce = in + kMagicBytes;
  const unsigned char* body = nonce + kNonceBytes;
  // Cannot wrap below zero thanks to the length check above: 133 stored bytes leave 100.
  const size_t bodyBytes = stored.size() - kMagicBytes - kNonceBytes - kTagBytes;
  unsigned char tag[kTagBytes];
  std::memcpy(tag, body + bodyBytes, kTagBytes);
  CipherCtx ctx;
  if (!ctx.c) return false;
  plain.resize(bodyBytes);
  int len = 0, fin = 0;
  // The final call compares the tag, so the tag has to be set before it, and the bytes in plain
  // are unverified until it succeeds.
  const bool ok =
      EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.c, nullptr, nullptr, bytesOf(key), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.c, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), kMagicBytes) == 1 &&
      EVP_DecryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(plain.data()), &len, body,
                        static_cast<int>(bodyBytes)) == 1 &&
      static_cast<size_t>(len) == bodyBytes && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) == 1;
  // Text that failed the check is wiped, so no caller can use it by mistake.
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    plain.clear();
  }
  return ok;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The folder and its missing parents, the new ones private to the user.
bool makeFolders(const std::string& folder) {
  // "/a/b" makes "/a" and then "/a/b". Starting at 1 keeps the leading slash from producing an
  // empty name.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST for a plain file of that name, so the result is checked to be a
  // folder.
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// realpath resolves links and "..", and needs both folders to exist; otherwise the answer is
// false.
bool isWithin(const std::string& inner, const std::string& outer) {
  char a[PATH_MAX], b[PATH_MAX];
  if (!::realpath(inner.c_str(), a) || !::realpath(outer.c_str(), b)) return false;
  const size_t n = std::strlen(b);
  // The character after the match must end the name or be a slash, so "/data/zv2" is not within
  // "/data/zv". The root is the exception, as its one character is already the slash.
  return std::strncmp(a, b, n) == 0 && (a[n] == '\0' || a[n] == '/' || (n == 1 && b[0] == '/'));
}

}  // namespace

ProtectedStore* ProtectedStore::getInstance() {
  static ProtectedStore* p = new ProtectedStore();
  return p;
}

// The codec reads m_key when it runs, not when it is built, so a key loaded later takes effect.
// With an empty key both directions fail on the length check.
ProtectedStore::ProtectedStore()
    : m_file("protected.dat", 0600,
             KeyValueFile::Codec{[this](const std::string& stored, std::string& text) { return unseal(m_key, stored, text); },
                   [this](const std::string& text, std::string& stored) {
                     if (seal(m_key, text, stored)) return true;
                     log("store protected.dat: enciphering failed; not written");
                     return false;
                   }}) {}

// The first source that yields a folder wins: m_keyFolder, ZV_KEYSTORE_DIR, XDG_CONFIG_HOME, then
// the home folder. With only HOME=/home/u set, the result is
// "/home/u/.config/zvclient/protected.key". Empty means no source gave one.
std::string ProtectedStore::keyPath() const {
  std::string folder = m_keyFolder;
  if (folder.empty()) {
    if (const char* e = std::getenv("ZV_KEYSTORE_DIR"); e && *e) folder = e;
  }
  if (folder.empty()) {
    // Relative values are to be ignored, as the base-directory rules say.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') folder = withSlash(x) + "zvclient";
  }
  if (folder.empty()) {
    const char* home = std::getenv("HOME");
    // With HOME unset or relative, the user database supplies the home folder.
    if (!home || home[0] != '/') {
      const struct passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (home && home[0] == '/') folder = withSlash(home) + ".config/zvclient";
  }
  if (folder.empty()) return std::string();
  return withSlash(folder) + "protected.key";
}

// Reads the key or makes one on first use. m_key holds 32 bytes after true and is empty after
// false.
bool ProtectedStore::loadKey() {
  OPENSSL_cleanse(m_key.data(), m_key.size());
  m_key.clear();
  const std::string path = keyPath();
  if (path.empty()) {
    log("protected store: no folder for its key");
    return false;
  }
  const std::string folder = folderOf(path);
  const std::string storage = FileUtils::getInstance()->getWritablePath();
  // Made before the isWithin test, which can only resolve folders that exist.
  if (!makeFolders(folder)) {
    log("protected store: key folder %s cannot be made: %s", folder.c_str(), std::strerror(errno));
    return false;
  }
  if (!storage.empty() && isWithin(folder, storage)) {
    // A key beside the file it guards protects nothing.
    log("protected store: key folder %s is inside the storage folder", folder.c_str());
    return false;
  }
  // The second round serves one case: the key was missing, but another process created it before
  // this one could.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string key;
    int err = 0;
    // With the cap at the key size, a longer file comes back as TooLarge and a shorter one as Ok
    // with the wrong size; both are refused.
    const ReadResult r = FileUtils::readWholeFile(path, key, kKeyBytes, &err);
    if (r == ReadResult::Ok && key.size() == kKeyBytes) {
      m_key.swap(key);
      return true;
    }
    if (r != ReadResult::Missing) {
      OPENSSL_cleanse(key.data(), key.size());
      // Only a missing key is made anew: replacing one would lose every stored secret.
      log("protected store: key %s cannot be read (%s)", path.c_str(),
          r == ReadResult::Ok ? "wrong size" : reasonOf(r, err));
      return false;
    }
    unsigned char fresh[kKeyBytes];
    if (RAND_bytes(fresh, sizeof fresh) != 1) {
      log("protected store: no random bytes for a key");
      return false;
    }
    std::string made(reinterpret_cast<const char*>(fresh), sizeof fresh);
    OPENSSL_cleanse(fresh, sizeof fresh);
    bool existed = false;
    const bool written = FileUtils::writeNewFile(path, made, 0600, &existed);
    if (written) {
      log("protected store: made a new key in %s", folder.c_str());
      m_key.swap(made);
      return true;
    }
    OPENSSL_cleanse(made.data(), made.size());
    // Another process made one at the same moment: read that one.
    if (!existed) return false;
  }
  return false;
}

// Moves values from the unenciphered file into the protected one. The plain file goes only after
// the new one is written, so a stop in between loses nothing and the next run finishes the
// removal. If a protected file already exists, the plain one is not merged into it.
void ProtectedStore::migratePlainFile() {
  const std::string storage = FileUtils::getInstance()->getWritablePath();
  if (storage.empty()) return;
  const std::string plainPath = storage + "protected.json";
  std::string text;
  int err = 0;
  const ReadResult r = FileUtils::readWholeFile(plainPath, text, KeyValueFile::kMaxBytes, &err);
  if (r == ReadResult::Missing) return;
  if (r != ReadResult::Ok) {
    log("protected store: the plain file of an earlier version cannot be read (%s); left as it is",
        reasonOf(r, err));
    return;
  }
  // This loads protected.dat, so the key must be in m_key by now.
  const KeyValueFile::State s = m_file.state();
  if (s == KeyValueFile::State::Missing) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string errors;
    const bool parsed = reader->parse(text.data(), text.data() + text.size(), &v, &errors) && v.isObject();
    OPENSSL_cleanse(text.data(), text.size());
    // An empty plain file is taken over as an empty store; only text that does not parse stops the
    // move.
    if (!parsed && !text.empty()) {
      log("protected store: the plain file of an earlier version does not parse; left as it is");
      return;
    }
    if (!m_file.replaceAll(parsed ? v : Json::Value(Json::objectValue))) {
      log("protected store: the plain file of an earlier version was not taken over; left as it is");
      return;
    }
    log("protected store: took over the plain file of an earlier version");
  } else if (s == KeyValueFile::State::Refused) {
    return;
  }
  // Taken over now or by an earlier run that stopped before removing it.
  OPENSSL_cleanse(text.data(), text.size());
  if (::unlink(plainPath.c_str()) != 0) {
    log("protected store: the plain file of an earlier version cannot be removed: %s", std::strerror(errno));
    return;
  }
  // Makes the removal last, so the plain file does not come back after a power cut.
  FileUtils::syncFolderOf(plainPath);
}

// Runs before each access but works once per reload. The flag is set first, so a missing key is
// not searched for again on each call. The key comes before any load of the file: without it, a
// good file would look Broken and the next write would move it aside.
void ProtectedStore::prepare() {
  if (m_prepared) return;
  m_prepared = true;
  m_file.reload();
  if (!loadKey()) {
    // Keeps the existing protected.dat from being read or replaced while it cannot be deciphered.
    m_file.refuse("has no key");
    return;
  }
  migratePlainFile();
}

// Wipes the key as well, so the next access looks for the key again and then rereads the file.
void ProtectedStore::reload() {
  m_prepared = false;
  OPENSSL_cleanse(m_key.data(), m_key.size());
  m_key.clear();
  m_file.reload();
}

// Empty both for an absent key and for a store that cannot be used.
std::string ProtectedStore::get(const char* key) {
  prepare();
  return m_file.getString(key, "");
}

// Without a key this returns false, yet the value can be read back until reload, since it is held
// in memory.
bool ProtectedStore::set(const char* key, const std::string& v) {
  prepare();
  return m_file.setString(key, v);
}

bool ProtectedStore::remove(const char* key) {
  prepare();
  return m_file.remove(key);
}

bool ProtectedStore::has(const char* key) {
  prepare();
  return m_file.has(key);
}

}  // namespace zge
