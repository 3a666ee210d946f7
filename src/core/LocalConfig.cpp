/*
 * Keeps settings as string members of one JSON object on disk. Every read loads and parses the
 * file anew, and numbers travel through their decimal text. A write loads the store, sets one
 * member and replaces the file, so the result of loadStore decides whether it may go on: Missing
 * and Parsed let it, while Broken and Unreadable stop it and leave the file as it is.
 */
#include "core/LocalConfig.h"

#include <json/json.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"

namespace {
// Far above anything the store holds; a larger file is not ours to load.
constexpr size_t kMaxStoreBytes = 4u << 20;

// "-" and digits only, in the int64 range: no "+", no blanks.
bool parseWholeInt64(const std::string& text, int64_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i >= text.size()) return false;
  // Accumulate as a negative number so the lowest value fits.
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    const int d = c - '0';
    // v is never positive here, and the division truncates toward zero. With d = 8 the bound is
    // -922337203685477580, so the lowest int64 still fits; with d = 9 it is -922337203685477579
    // and the same v is refused before the multiplication can overflow.
    if (v < (INT64_MIN + d) / 10) return false;
    v = v * 10 - d;
  }
  if (!negative) {
    // The lowest value has no positive counterpart: "9223372036854775808" is refused, while the
    // same digits after a "-" pass.
    if (v == INT64_MIN) return false;
    v = -v;
  }
  value = v;
  return true;
}

enum class Load { Missing, Parsed, Broken, Unreadable };

// Logs why a read failed; Missing only when there is no such file.
zge::ReadResult readStoreFile(std::string& text, const std::string& path) {
  int err = 0;
  const zge::ReadResult r = zge::FileUtils::readWholeFile(path, text, kMaxStoreBytes, &err);
  switch (r) {
    case zge::ReadResult::Ok:
      break;
    case zge::ReadResult::Missing:
      zge::log("读取文件失败，文件不存在");
      break;
    case zge::ReadResult::TooLarge:
      zge::log("读取文件失败，文件过大");
      break;
    case zge::ReadResult::Failed:
      zge::log("读取文件失败：%s", std::strerror(err));
      break;
  }
  return r;
}

bool haveStorageFolder() {
  if (!zge::FileUtils::getInstance()->getWritablePath().empty()) return true;
  // Not the working folder: whatever it is, it is not the user's storage.
  zge::log("存储目录未设置，本地配置不读写");
  return false;
}

Load loadStore(Json::Value& root) {
  // Starts as an empty object, so after Missing or an empty file the writer has something to add
  // its member to.
  root = Json::Value(Json::objectValue);
  if (!haveStorageFolder()) return Load::Unreadable;
  std::string text;
  const zge::ReadResult r = readStoreFile(text, localConfigPath());
  if (r == zge::ReadResult::Missing) return Load::Missing;
  if (r != zge::ReadResult::Ok) return Load::Unreadable;
  // A zero-length file counts as an empty store, not a broken one; the parser would reject it and
  // block later writes.
  if (text.empty()) return Load::Parsed;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  Json::Value parsed;
  if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors) || !parsed.isObject()) {
    zge::log("本地配置文件无法解析，保持原样");
    return Load::Broken;
  }
  root = parsed;
  return Load::Parsed;
}
}  // namespace

std::string localConfigPath() { return zge::FileUtils::getInstance()->getWritablePath() + "Config" + ".hyrnp"; }

// The numbers are joined without a separator: user 1234 and slot 5 give "12345". The buffer holds
// a 64-bit long (20 characters), an int (11) and the NUL.
std::string localConfigKey(long userId, int slot) {
  char key[48];
  std::snprintf(key, sizeof key, "%ld%d", userId, slot);
  return key;
}

bool readFileToBuffer(std::string& text, const std::string& path) {
  return readStoreFile(text, path) == zge::ReadResult::Ok;
}

std::string readLocalConfigValue(const std::string& key) {
  Json::Value root;
  if (loadStore(root) != Load::Parsed) return std::string();
  // Indexing a non-const value adds a null member for an absent key. That touches only this local
  // copy, and null fails the isString test, so the result is "".
  const Json::Value& v = root[key];
  return v.isString() ? v.asString() : std::string();
}

int readLocalConfigInt(const std::string& key, int def) {
  int value = 0;
  return zge::parseWholeInt(readLocalConfigValue(key), value) ? value : def;
}

int64_t readLocalConfigInt64(const std::string& key, int64_t def) {
  int64_t value = 0;
  return parseWholeInt64(readLocalConfigValue(key), value) ? value : def;
}

bool writeLocalConfigValue(const std::string& key, const std::string& text) {
  Json::Value root;
  const Load loaded = loadStore(root);
  if (loaded == Load::Broken) return false;
  if (loaded == Load::Unreadable) {
    // Writing now would replace a store that is still there with one holding a single member.
    zge::log("本地配置文件无法读取，不写入");
    return false;
  }
  root[key] = text;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  builder["emitUTF8"] = true;
  if (!zge::FileUtils::writeFileAtomically(localConfigPath(), Json::writeString(builder, root))) {
    zge::log("本地配置文件写入失败");
    return false;
  }
  return true;
}

bool writeLocalConfigInt(const std::string& key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return writeLocalConfigValue(key, text);
}

bool writeLocalConfigInt64(const std::string& key, int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return writeLocalConfigValue(key, text);
}
