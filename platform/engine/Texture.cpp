#include "platform/engine/Texture.h"

#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Storage.h"

namespace zge {

namespace {
uint32_t be32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) | static_cast<uint8_t>(b[at + 3]);
}
unsigned be16(const std::string& b, size_t at) {
  return (static_cast<unsigned>(static_cast<uint8_t>(b[at])) << 8) | static_cast<uint8_t>(b[at + 1]);
}
}  // namespace

bool sniffImage(const std::string& b, ImageFormat& format, int& width, int& height) {
  format = ImageFormat::Unknown;
  width = height = 0;
  static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (b.size() >= 24 && b.compare(0, 8, std::string(kPng, 8)) == 0 && b.compare(12, 4, "IHDR") == 0) {
    uint32_t w = be32(b, 16), h = be32(b, 20);
    if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return false;
    format = ImageFormat::Png;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
      if (static_cast<uint8_t>(b[i]) != 0xFF) return false;
      uint8_t m = static_cast<uint8_t>(b[i + 1]);
      if (m == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
        i += 2;
        continue;
      }
      unsigned len = be16(b, i + 2);
      if (len < 2) return false;
      bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof) {
        if (i + 9 > b.size()) return false;
        unsigned h = be16(b, i + 5), w = be16(b, i + 7);
        if (w == 0 || h == 0) return false;
        format = ImageFormat::Jpeg;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
      }
      i += 2 + len;
    }
  }
  return false;
}

Texture2D* Texture2D::createWithSize(const std::string& key, float w, float h) {
  auto* t = new Texture2D();
  t->m_key = key;
  t->m_size = Size(w, h);
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createWithData(const std::string& key, const std::string& bytes) {
  ImageFormat f;
  int w, h;
  if (!sniffImage(bytes, f, w, h)) return nullptr;
  Texture2D* t = createWithSize(key, static_cast<float>(w), static_cast<float>(h));
  t->m_format = f;
  return t;
}

// ---- manifest ----

AssetManifest* AssetManifest::getInstance() {
  static AssetManifest m;
  return &m;
}

bool AssetManifest::loadFromString(const std::string& text, std::string* error) {
  m_entries.clear();
  m_loaded = true;
  std::istringstream in(text);
  std::string line, sheet;
  int lineNo = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line[0] == '[') {
      size_t close = line.find(']');
      std::string head = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      if (head.rfind("sheet ", 0) == 0)
        sheet = head.substr(6);
      else if (head == "images")
        sheet.clear();
      else {
        ok = false;
        if (error) *error += "line " + std::to_string(lineNo) + ": unknown section\n";
      }
      continue;
    }
    std::istringstream ls(line);
    ManifestEntry e;
    if (!(ls >> e.name >> e.width >> e.height) || e.width < 0 || e.height < 0) {
      ok = false;
      if (error) *error += "line " + std::to_string(lineNo) + ": expected 'name width height'\n";
      continue;
    }
    e.sheet = sheet;
    if (m_entries.count(e.name)) {
      ok = false;
      if (error) *error += "line " + std::to_string(lineNo) + ": " + e.name + " listed twice\n";
      continue;
    }
    m_entries[e.name] = e;
  }
  return ok;
}

bool AssetManifest::load() {
  if (m_loaded) return true;
  std::string text;
  std::string path = FileUtils::getInstance()->fullPathForFilename("manifest.txt");
  if (!FileUtils::getInstance()->readFile(path, text, 4u << 20)) {
    m_loaded = true;
    log("asset manifest missing: %s", path.c_str());
    return false;
  }
  std::string err;
  bool ok = loadFromString(text, &err);
  if (!ok) log("asset manifest: %s", err.c_str());
  return ok;
}

const ManifestEntry* AssetManifest::find(const std::string& name) {
  load();
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

std::vector<ManifestEntry> AssetManifest::sheetFrames(const std::string& sheet) {
  load();
  std::vector<ManifestEntry> out;
  for (auto& kv : m_entries)
    if (kv.second.sheet == sheet) out.push_back(kv.second);
  return out;
}

const std::map<std::string, ManifestEntry>& AssetManifest::entries() {
  load();
  return m_entries;
}

// ---- texture cache ----

TextureCache* TextureCache::getInstance() {
  static TextureCache c;
  return &c;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
  auto it = m_textures.find(key);
  return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, Texture2D* tex) {
  if (!tex) return;
  tex->retain();
  removeTextureForKey(key);
  m_textures[key] = tex;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  if (path.empty()) return nullptr;
  if (Texture2D* t = textureForKey(path)) return t;
  FileUtils* fu = FileUtils::getInstance();
  std::string full = fu->fullPathForFilename(path);
  Texture2D* tex = nullptr;
  std::string bytes;
  if (fu->isFileExist(full)) {
    if (fu->readFile(full, bytes, kMaxImageBytes + 1) && bytes.size() <= kMaxImageBytes)
      tex = Texture2D::createWithData(path, bytes);
    if (!tex) {
      log("not a PNG or JPEG picture: %s", path.c_str());
      return nullptr;
    }
  } else if (const ManifestEntry* e = AssetManifest::getInstance()->find(path)) {
    tex = Texture2D::createWithSize(path, e->width, e->height);
  } else {
    return nullptr;
  }
  addTexture(path, tex);
  return tex;
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = m_textures.find(key);
  if (it == m_textures.end()) return;
  Texture2D* t = it->second;
  m_textures.erase(it);
  t->release();
}

void TextureCache::removeAllTextures() {
  auto all = std::move(m_textures);
  m_textures.clear();
  for (auto& kv : all) kv.second->release();
}

// ---- sprite frames ----

SpriteFrame* SpriteFrame::create(const std::string& name, Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
  auto* f = new SpriteFrame();
  f->m_name = name;
  f->m_texture = texture;
  if (texture) texture->retain();
  f->m_rect = rect;
  f->m_rotated = rotated;
  f->m_offset = offset;
  f->m_originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
  f->autorelease();
  return f;
}

SpriteFrame::~SpriteFrame() {
  if (m_texture) m_texture->release();
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache c;
  return &c;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) return;
  frame->retain();
  removeSpriteFrameByName(name);
  m_frames[name] = frame;
}

namespace {
// Sheet texture of a manifest sheet: a box that holds the frames side by side.
Texture2D* sheetBox(const std::string& sheet, const std::vector<ManifestEntry>& frames) {
  std::string key = sheet + "#box";
  if (Texture2D* t = TextureCache::getInstance()->textureForKey(key)) return t;
  float w = 0, h = 0;
  for (auto& e : frames) {
    w += e.width;
    if (e.height > h) h = e.height;
  }
  Texture2D* t = Texture2D::createWithSize(key, w, h);
  TextureCache::getInstance()->addTexture(key, t);
  return t;
}

void addManifestFrames(SpriteFrameCache* cache, const std::string& sheet, const std::vector<ManifestEntry>& frames) {
  Texture2D* tex = sheetBox(sheet.empty() ? "images" : sheet, frames);
  float x = 0;
  for (auto& e : frames) {
    if (!cache->hasFrame(e.name))
      cache->addSpriteFrame(SpriteFrame::create(e.name, tex, Rect(x, 0, e.width, e.height)), e.name);
    x += e.width;
  }
}
}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  FileUtils* fu = FileUtils::getInstance();
  std::string full = fu->fullPathForFilename(plist);
  std::string xml;
  if (fu->isFileExist(full) && fu->readFile(full, xml, 8u << 20)) {
    PlistValue root;
    if (!parsePlist(xml, root)) {
      log("sprite sheet unreadable: %s", plist.c_str());
      return false;
    }
    const PlistValue* frames = root.get("frames");
    if (!frames || frames->type != PlistValue::Type::Dict) {
      log("sprite sheet without frames: %s", plist.c_str());
      return false;
    }
    std::string texName;
    if (const PlistValue* meta = root.get("metadata")) texName = meta->str("textureFileName");
    if (texName.empty()) {
      texName = plist;
      size_t dot = texName.rfind('.');
      if (dot != std::string::npos) texName.resize(dot);
      texName += ".png";
    }
    Texture2D* tex = TextureCache::getInstance()->addImage(texName);
    int added = 0;
    for (auto& kv : frames->dict) {
      const PlistValue& f = kv.second;
      float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
      bool rotated = false;
      if (f.get("frame")) {  // formats 1 and 2
        if (!parsePlistRect(f.str("frame"), x, y, w, h)) continue;
        parsePlistPoint(f.str("offset"), ox, oy);
        parsePlistPoint(f.str("sourceSize"), sw, sh);
        rotated = f.flag("rotated");
      } else if (f.get("textureRect")) {  // format 3
        if (!parsePlistRect(f.str("textureRect"), x, y, w, h)) continue;
        parsePlistPoint(f.str("spriteOffset"), ox, oy);
        parsePlistPoint(f.str("spriteSourceSize"), sw, sh);
        rotated = f.flag("textureRotated");
      } else {  // format 0
        x = static_cast<float>(f.num("x"));
        y = static_cast<float>(f.num("y"));
        w = static_cast<float>(f.num("width"));
        h = static_cast<float>(f.num("height"));
        ox = static_cast<float>(f.num("offsetX"));
        oy = static_cast<float>(f.num("offsetY"));
        sw = static_cast<float>(f.num("originalWidth"));
        sh = static_cast<float>(f.num("originalHeight"));
      }
      if (w < 0 || h < 0) continue;
      if (!tex) tex = sheetBox(plist, {});
      addSpriteFrame(SpriteFrame::create(kv.first, tex, Rect(x, y, w, h), rotated, Vec2(ox, oy), Size(sw, sh)),
                     kv.first);
      ++added;
    }
    return added > 0;
  }
  auto listed = AssetManifest::getInstance()->sheetFrames(plist);
  if (listed.empty()) {
    log("sprite sheet missing: %s", plist.c_str());
    return false;
  }
  addManifestFrames(this, plist, listed);
  return true;
}

int SpriteFrameCache::loadManifest() {
  std::map<std::string, std::vector<ManifestEntry>> bySheet;
  for (auto& kv : AssetManifest::getInstance()->entries())
    if (!kv.second.sheet.empty()) bySheet[kv.second.sheet].push_back(kv.second);
  int n = 0;
  for (auto& kv : bySheet) {
    addManifestFrames(this, kv.first, kv.second);
    n += static_cast<int>(kv.second.size());
  }
  return n;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
  auto it = m_frames.find(name);
  if (it != m_frames.end()) return it->second;
  const ManifestEntry* e = AssetManifest::getInstance()->find(name);
  if (!e || e->sheet.empty()) return nullptr;
  addManifestFrames(this, e->sheet, AssetManifest::getInstance()->sheetFrames(e->sheet));
  it = m_frames.find(name);
  return it == m_frames.end() ? nullptr : it->second;
}

SpriteFrame* SpriteFrameCache::frameWithFallback(const std::string& name) {
  std::string clean;
  for (char c : name)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (SpriteFrame* f = spriteFrameByName(clean)) return f;
  log("%s,不存在", clean.c_str());
  if (SpriteFrame* f = spriteFrameByName(kFallbackFrame)) return f;
  Texture2D* box = Texture2D::createWithSize(kFallbackFrame, 64, 64);
  SpriteFrame* f = SpriteFrame::create(kFallbackFrame, box, Rect(0, 0, 64, 64));
  addSpriteFrame(f, kFallbackFrame);
  return f;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  auto it = m_frames.find(name);
  if (it == m_frames.end()) return;
  SpriteFrame* f = it->second;
  m_frames.erase(it);
  f->release();
}

void SpriteFrameCache::removeSpriteFrames() {
  auto all = std::move(m_frames);
  m_frames.clear();
  for (auto& kv : all) kv.second->release();
}

}  // namespace zge
