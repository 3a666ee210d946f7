#include "core/LocalConfig.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"

namespace {
// Far above anything the store holds; a larger file is not ours to load.
constexpr size_t kMaxStoreBytes = 4u << 20;

enum class Load { Missing, Parsed, Broken };

Load loadStore(Json::Value& root) {
  root = Json::Value(Json::objectValue);
  std::string text;
  if (!readFileToBuffer(text, localConfigPath())) return Load::Missing;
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

std::string localConfigPath() {
  char name[512];
  std::snprintf(name, sizeof name, "%sConfig%s", zge::FileUtils::getInstance()->getWritablePath().c_str(),
                ".hyrnp");
  return name;
}

std::string localConfigKey(long userId, int slot) {
  char key[48];
  std::snprintf(key, sizeof key, "%ld%d", userId, slot);
  return key;
}

bool readFileToBuffer(std::string& text, const std::string& path) {
  text.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    zge::log("读取文件失败，文件不存在");
    return false;
  }
  char chunk[4096];
  size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (text.size() + n > kMaxStoreBytes) {
      zge::log("读取文件失败，文件过大");
      ok = false;
      break;
    }
    text.append(chunk, n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) text.clear();
  return ok;
}

std::string readLocalConfigValue(const std::string& key) {
  Json::Value root;
  if (loadStore(root) != Load::Parsed) return std::string();
  const Json::Value& v = root[key];
  return v.isString() ? v.asString() : std::string();
}

int readLocalConfigInt(const std::string& key) {
  std::string v = readLocalConfigValue(key);
  if (v.empty()) return 0;
  return std::atoi(v.c_str());
}

bool writeLocalConfigValue(const std::string& key, const std::string& text) {
  Json::Value root;
  if (loadStore(root) == Load::Broken) return false;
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
