/*
 * Loads the string entries of a packaged property list into a map and looks texts up by key, with
 * a fallback for missing ones. The load result is not kept, so after a failed load lookups simply
 * find nothing.
 */
#include "core/GameConfig.h"

#include "platform/engine/Log.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Storage.h"

GameConfig* GameConfig::sharedInstance() {
  static GameConfig* instance = [] {
    auto* c = new GameConfig();
    c->init();
    return c;
  }();
  return instance;
}

bool GameConfig::init() {
  // Cleared before reading, so a failed reload leaves no old texts behind.
  m_texts.clear();
  zge::FileUtils* files = zge::FileUtils::getInstance();
  std::string xml;
  // A packaged dictionary is small; anything far larger is not ours.
  if (!files->readFile(files->fullPathForFilename("x_text.plist"), xml, 1u << 20)) {
    zge::log("x_text.plist not found");
    return false;
  }
  zge::PlistValue root;
  if (!zge::parsePlist(xml, root) || root.type != zge::PlistValue::Type::Dict) return false;
  for (const auto& entry : root.dict)
    if (entry.second.type == zge::PlistValue::Type::String) m_texts[entry.first] = entry.second.text;
  return true;
}

std::string GameConfig::getTextById(const std::string& key) const {
  auto it = m_texts.find(key);
  return it == m_texts.end() ? std::string() : it->second;
}

std::string N2LocalizedString(const char* key, const char* fallback) {
  const std::string text = GameConfig::sharedInstance()->getTextById(key ? key : "");
  // An empty text in the dictionary counts as missing and gives the fallback; a null key is looked
  // up as "".
  if (!text.empty()) return text;
  return fallback ? fallback : "";
}

std::string N2LocalizedString(const char* key) { return N2LocalizedString(key, key); }
