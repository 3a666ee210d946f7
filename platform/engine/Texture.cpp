/*
 * Reads picture sizes from header bytes and hands out textures and sprite frames by name, without
 * decoding pixels. A texture is looked for in the cache, then as a file, then in the asset
 * manifest, which supplies a bare size when there is no file. Sprite sheets follow the same path:
 * the frames of the sheet file go in first, and boxes stand in for those that only the manifest
 * lists. The manifest loads itself on the first query. Both caches hold one reference to each
 * object they store, while the create functions return autoreleased objects.
 */
#include "platform/engine/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Storage.h"

namespace zge {

namespace {
// Big-endian. The casts to uint8_t stop a byte above 0x7F from being sign-extended where char is
// signed. Nothing is checked here: the caller makes sure that at + 3 lies inside b.
uint32_t be32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) | static_cast<uint8_t>(b[at + 3]);
}
unsigned be16(const std::string& b, size_t at) {
  return (static_cast<unsigned>(static_cast<uint8_t>(b[at])) << 8) | static_cast<uint8_t>(b[at + 1]);
}
}  // namespace

// Whenever this returns false, format is Unknown and both sizes are 0, since they are set only
// just before a true return.
bool sniffImage(const std::string& b, ImageFormat& format, int& width, int& height) {
  format = ImageFormat::Unknown;
  width = height = 0;
  static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  // 24 bytes cover the 8-byte signature, the chunk length, "IHDR" at 12, and the width and height
  // at 16 and 20.
  if (b.size() >= 24 && b.compare(0, 8, std::string(kPng, 8)) == 0 && b.compare(12, 4, "IHDR") == 0) {
    uint32_t w = be32(b, 16), h = be32(b, 20);
    // A side of 32768 still passes. The cap also keeps the casts to int below in range.
    if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return false;
    format = ImageFormat::Png;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
    // Walks the JPEG segments from just after the start marker until a frame header gives the
    // size. The loop condition keeps the marker and its length field readable.
    size_t i = 2;
    while (i + 4 <= b.size()) {
      if (static_cast<uint8_t>(b[i]) != 0xFF) return false;
      uint8_t m = static_cast<uint8_t>(b[i + 1]);
      if (m == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      // These markers stand alone with no length field, so only their two bytes are skipped.
      if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
        i += 2;
        continue;
      }
      unsigned len = be16(b, i + 2);
      // The length counts its own two bytes, so a smaller value cannot be right.
      if (len < 2) return false;
      // C4, C8 and CC lie inside the range but are not frame headers: they mark Huffman tables, a
      // reserved extension and arithmetic coding settings.
      bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof) {
        if (i + 9 > b.size()) return false;
        // Marker, length and one precision byte come first, so the height is at i + 5 and the
        // width after it at i + 7. The check above covers all nine bytes.
        unsigned h = be16(b, i + 5), w = be16(b, i + 7);
        if (w == 0 || h == 0) return false;
        format = ImageFormat::Jpeg;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
      }
      // The marker's two bytes are not part of len: a segment at 2 with length 16 is followed by
      // one at 20.
      i += 2 + len;
    }
  }
  return false;
}

Texture2D* Texture2D::createWithSize(const std::string& key, float w, float h) {
  auto* t = new Texture2D();
  t->m_key = key;
  t->m_size = Size(w, h);
  // Whoever keeps the texture must retain it, as TextureCache::addTexture() does.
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

namespace {
// "53x67" as two positive numbers.
bool parseCell(const std::string& v, float& w, float& h) {
  size_t x = v.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  std::string a = v.substr(0, x), b = v.substr(x + 1);
  w = std::strtof(a.c_str(), &end);
  // strtof must stop at the end of the text, so "53x67px" is refused, and so is a side with no
  // digits.
  if (a.empty() || *end) return false;
  h = std::strtof(b.c_str(), &end);
  if (b.empty() || *end) return false;
  // The range test also turns away "inf" and "nan", which strtof accepts.
  return w > 0 && h > 0 && w < 1e5f && h < 1e5f;
}
}  // namespace

// Replaces everything held before, so pointers from find() go stale. A bad line is skipped and
// reported while the good ones are kept, and messages are appended to *error, which is not cleared
// first.
bool AssetManifest::loadFromString(const std::string& text, std::string* error) {
  m_entries.clear();
  m_sheets.clear();
  m_particles.clear();
  m_sounds.clear();
  m_files.clear();
  // Set before parsing, so that load() does not read the file again after a text with bad lines.
  m_loaded = true;
  std::istringstream in(text);
  std::string line, sheet;
  std::vector<std::string>* list = nullptr;  // a section of plain file names
  // One set serves the whole text, so a name listed under both sounds and files is refused the
  // second time too.
  std::set<std::string> listed;
  int lineNo = 0;
  bool ok = true;
  auto fail = [&](const std::string& why) {
    ok = false;
    if (error) *error += "line " + std::to_string(lineNo) + ": " + why + "\n";
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line[0] == '[') {
      size_t close = line.find(']');
      // "[sheet ui.plist]" gives the head "sheet ui.plist", and the part from index 6 on is the
      // sheet's name. Without a closing bracket the rest of the line is the head.
      std::string head = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      // Both are reset at every header, so lines under [images] become entries with an empty
      // sheet.
      list = nullptr;
      sheet.clear();
      if (head.rfind("sheet ", 0) == 0 && head.size() > 6) {
        sheet = head.substr(6);
        // A sheet may have several sections; its name is kept once and the entries of each section
        // join it.
        if (std::find(m_sheets.begin(), m_sheets.end(), sheet) == m_sheets.end()) m_sheets.push_back(sheet);
      } else if (head == "particles") {
        list = &m_particles;
      } else if (head == "sounds") {
        list = &m_sounds;
      } else if (head == "files") {
        list = &m_files;
      } else if (head != "images") {
        fail("unknown section");
      }
      continue;
    }
    std::istringstream ls(line);
    if (list) {
      std::string name, extra;
      ls >> name;
      if (ls >> extra) {
        fail("expected one file name");
        continue;
      }
      if (!listed.insert(name).second) {
        fail(name + " listed twice");
        continue;
      }
      list->push_back(name);
      continue;
    }
    ManifestEntry e;
    if (!(ls >> e.name >> e.width >> e.height) || e.width < 0 || e.height < 0) {
      fail("expected 'name width height'");
      continue;
    }
    bool good = true;
    std::string attr;
    // Attributes are split at blanks, as in "hero.png 100 50 cell=10x50 label=a", so a value
    // cannot contain a space.
    while (good && ls >> attr) {
      size_t eq = attr.find('=');
      std::string key = attr.substr(0, eq), value = eq == std::string::npos ? "" : attr.substr(eq + 1);
      if (key == "cell" && parseCell(value, e.cellWidth, e.cellHeight)) continue;
      if (key == "text" && !value.empty()) {
        e.text = value;
        continue;
      }
      if (key == "label" && !value.empty()) {
        e.label = value;
        continue;
      }
      fail("bad attribute '" + attr + "'");
      good = false;
    }
    // One bad attribute drops the whole entry. Its name has not gone into listed yet, so a later
    // correct line may still use it.
    if (!good) continue;
    e.sheet = sheet;
    if (m_entries.count(e.name) || !listed.insert(e.name).second) {
      fail(e.name + " listed twice");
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
    // Counts as loaded though nothing was read, so the file is looked for and logged once and not
    // at every query.
    m_loaded = true;
    log("asset manifest missing: %s", path.c_str());
    return false;
  }
  std::string err;
  bool ok = loadFromString(text, &err);
  if (!ok) log("asset manifest: %s", err.c_str());
  return ok;
}

// The pointer leads into m_entries and holds only until the next loadFromString(). Null means the
// name is not listed.
const ManifestEntry* AssetManifest::find(const std::string& name) {
  load();
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

// Returns copies in name order, the order of the map, and addManifestFrames() lays the boxes out
// in that order.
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

const std::vector<std::string>& AssetManifest::sheets() {
  load();
  return m_sheets;
}

const std::vector<std::string>& AssetManifest::particles() {
  load();
  return m_particles;
}

const std::vector<std::string>& AssetManifest::sounds() {
  load();
  return m_sounds;
}

const std::vector<std::string>& AssetManifest::files() {
  load();
  return m_files;
}

std::string AssetManifest::sheetTexture(const std::string& sheet) {
  std::string t = sheet;
  size_t dot = t.rfind('.');
  // The search for a slash after the dot leaves folder names alone: "ui.plist" becomes "ui.png",
  // while "a.b/ui" becomes "a.b/ui.png".
  if (dot != std::string::npos && t.find('/', dot) == std::string::npos) t.resize(dot);
  return t + ".png";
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
  // Retained before the old entry is removed: tex may be the very texture stored under key, and
  // the release could otherwise destroy it.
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
    // Reading one byte past the limit tells a file of exactly kMaxImageBytes from a longer one
    // that was cut off.
    if (fu->readFile(full, bytes, kMaxImageBytes + 1) && bytes.size() <= kMaxImageBytes)
      tex = Texture2D::createWithData(path, bytes);
    // A file that exists but cannot be used ends the search here; the manifest is asked only when
    // there is no file.
    if (!tex) {
      log("not a PNG or JPEG picture: %s", path.c_str());
      return nullptr;
    }
    tex->setFile(full);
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
  // Erased before the release, so the map never holds a pointer to a destroyed texture.
  m_textures.erase(it);
  t->release();
}

void TextureCache::removeAllTextures() {
  // The map is emptied before the first release, so that a lookup made during one finds no entry.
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
  // The frame holds its own reference, given back in the destructor, so it outlives the texture's
  // removal from the cache.
  if (texture) texture->retain();
  f->m_rect = rect;
  f->m_rotated = rotated;
  f->m_offset = offset;
  // A sheet that gives no usable source size leaves 0 here, and the frame then counts as
  // untrimmed, with the size of its rect.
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
  // Retain first, as in TextureCache::addTexture(): the same frame may already be stored under
  // this name.
  frame->retain();
  removeSpriteFrameByName(name);
  m_frames[name] = frame;
}

namespace {
// Sheet texture of a manifest sheet: a box that holds the frames side by side.
Texture2D* sheetBox(const std::string& sheet, const std::vector<ManifestEntry>& frames) {
  // The suffix keeps the box apart from a real picture cached under the sheet's own name.
  std::string key = sheet + "#box";
  if (Texture2D* t = TextureCache::getInstance()->textureForKey(key)) return t;
  float w = 0, h = 0;
  for (auto& e : frames) {
    // Widths add up and the greatest height wins: frames of 30x10 and 20x40 give a box of 50x40,
    // with the frames at x 0 and 30.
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
    // Moves on even when the frame was already cached, so each position agrees with the width
    // summed in sheetBox().
    x += e.width;
  }
}
}  // namespace

namespace {
// The frames of a packed sheet file; -1 when it is not one.
int addSheetFile(SpriteFrameCache* cache, const std::string& plist, const std::string& xml) {
  PlistValue root;
  if (!parsePlist(xml, root)) {
    log("sprite sheet unreadable: %s", plist.c_str());
    return -1;
  }
  const PlistValue* frames = root.get("frames");
  if (!frames || frames->type != PlistValue::Type::Dict) {
    log("sprite sheet without frames: %s", plist.c_str());
    return -1;
  }
  std::string texName;
  if (const PlistValue* meta = root.get("metadata")) texName = meta->str("textureFileName");
  if (texName.empty()) texName = AssetManifest::sheetTexture(plist);
  Texture2D* tex = TextureCache::getInstance()->addImage(texName);
  int added = 0;
  for (auto& kv : frames->dict) {
    const PlistValue& f = kv.second;
    float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
    bool rotated = false;
    if (f.get("frame")) {  // formats 1 and 2
      // Only the rect is required: a frame without a readable one is skipped, while the results of
      // the two point parses are not checked.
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
    // Without its picture the sheet still gets its frames, on a box texture. Tested inside the
    // loop, so a sheet with no usable frame asks for no box.
    if (!tex) tex = sheetBox(plist, {});
    cache->addSpriteFrame(SpriteFrame::create(kv.first, tex, Rect(x, y, w, h), rotated, Vec2(ox, oy), Size(sw, sh)),
                          kv.first);
    ++added;
  }
  return added;
}
}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  FileUtils* fu = FileUtils::getInstance();
  std::string full = fu->fullPathForFilename(plist);
  std::string xml;
  // Stays -2 when the file is absent or cannot be read; addSheetFile() gives -1 for a file that is
  // no sheet, else the number of frames added.
  int fromFile = -2;  // no file
  if (fu->isFileExist(full) && fu->readFile(full, xml, 8u << 20)) fromFile = addSheetFile(this, plist, xml);
  // What the manifest lists for the sheet and the file does not hold still exists, as a box.
  std::vector<ManifestEntry> missing;
  // Runs after the sheet file, so frames from the file are already present and are not replaced by
  // boxes.
  for (auto& e : AssetManifest::getInstance()->sheetFrames(plist))
    if (!hasFrame(e.name)) missing.push_back(e);
  if (!missing.empty()) addManifestFrames(this, plist, missing);
  if (fromFile == -2) {
    if (!missing.empty()) return true;
    log("sprite sheet missing: %s", plist.c_str());
    return false;
  }
  // Once the file was read, only its own frames count: 0 or -1 gives false even if boxes were
  // added above.
  return fromFile > 0;
}

int SpriteFrameCache::loadManifest() {
  AssetManifest* m = AssetManifest::getInstance();
  int n = 0;
  for (auto& sheet : m->sheets()) {
    addSpriteFramesWithFile(sheet);
    // Counts the frames that the manifest lists for the sheet, not those that were newly added.
    n += static_cast<int>(m->sheetFrames(sheet).size());
  }
  return n;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
  auto it = m_frames.find(name);
  if (it != m_frames.end()) return it->second;
  const ManifestEntry* e = AssetManifest::getInstance()->find(name);
  // An entry outside any sheet has no sheet file to load, so it gives null here.
  if (!e || e->sheet.empty()) return nullptr;
  std::string sheet = e->sheet;  // the entry may not outlive a reload
  addSpriteFramesWithFile(sheet);
  it = m_frames.find(name);
  return it == m_frames.end() ? nullptr : it->second;
}

SpriteFrame* SpriteFrameCache::frameWithFallback(const std::string& name) {
  std::string clean;
  // Blanks inside the name go as well as those around it: " a b.png" is looked up as "ab.png".
  for (char c : name)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (SpriteFrame* f = spriteFrameByName(clean)) return f;
  log("%s,不存在", clean.c_str());
  if (SpriteFrame* f = spriteFrameByName(kFallbackFrame)) return f;
  // Last resort: a 64x64 box cached under the fallback name, so the next unknown name finds it in
  // the lookup above. The result is therefore not null, even for an empty name.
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
  // Emptied before the releases, as in removeAllTextures(). Releasing a frame for the last time
  // also gives back its reference to the texture.
  auto all = std::move(m_frames);
  m_frames.clear();
  for (auto& kv : all) kv.second->release();
}

}  // namespace zge
