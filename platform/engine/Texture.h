// Textures, sprite frames and the asset manifest.
//
// Images are recognised by their bytes (PNG and JPEG), never by the file name. Packaged pictures
// are listed in the asset manifest ("manifest.txt" in the asset folder) with their sizes; a
// picture the manifest names but the asset folder does not hold becomes a box texture of the
// listed size, so every screen can be built and pictured without the artwork. The build fills
// the asset folder with placeholder art for every listed picture, sheet, particle file and sound.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace zge {

enum class ImageFormat { Unknown, Png, Jpeg };

// Format and size read from the first bytes of an image; false when neither PNG nor JPEG or
// the header is cut short.
bool sniffImage(const std::string& bytes, ImageFormat& format, int& width, int& height);

class Texture2D : public Ref {
 public:
  static Texture2D* createWithSize(const std::string& key, float w, float h);
  // From the bytes of a PNG or JPEG; null when they are neither.
  static Texture2D* createWithData(const std::string& key, const std::string& bytes);
  const std::string& getKey() const { return m_key; }
  Size getContentSize() const { return m_size; }
  float getPixelsWide() const { return m_size.width; }
  float getPixelsHigh() const { return m_size.height; }
  ImageFormat getFormat() const { return m_format; }
  // True for a box stand-in of a picture the asset folder does not hold.
  bool isPlaceholder() const { return m_format == ImageFormat::Unknown; }
  // The file the pixels are read from when a picture is drawn; empty for a box.
  const std::string& getFile() const { return m_file; }
  void setFile(const std::string& path) { m_file = path; }

 private:
  std::string m_key;
  std::string m_file;
  Size m_size;
  ImageFormat m_format = ImageFormat::Unknown;
};

struct ManifestEntry {
  std::string name;
  float width = 0, height = 0;
  std::string sheet;  // empty for a picture file of its own
  // What the placeholder art shows where the name alone does not tell: a digit atlas's cell
  // size, a caption's text, a button's label.
  float cellWidth = 0, cellHeight = 0;
  std::string text, label;
};

// The list of every frame, picture, sheet, particle file, sound and other packaged file the
// code names.
//   # comment
//   [sheet NAME.plist]      following names are frames of that sheet
//   [images]                following names are picture files of their own
//   name.png 120 40 [cell=WxH] [text=TEXT] [label=TEXT]
//   [particles] [sounds] [files]   following lines are one file name each
class AssetManifest {
 public:
  static AssetManifest* getInstance();
  // Reads the manifest of the asset folder (once; again after reload()).
  bool load();
  bool loadFromString(const std::string& text, std::string* error = nullptr);
  void reload() { m_loaded = false; }
  const ManifestEntry* find(const std::string& name);
  std::vector<ManifestEntry> sheetFrames(const std::string& sheet);
  const std::map<std::string, ManifestEntry>& entries();
  // Sheets in the order they are listed; particle files, sounds and other files by name.
  const std::vector<std::string>& sheets();
  const std::vector<std::string>& particles();
  const std::vector<std::string>& sounds();
  const std::vector<std::string>& files();
  // The file name of a sheet's texture: the sheet's name with ".png" for ".plist".
  static std::string sheetTexture(const std::string& sheet);

 private:
  bool m_loaded = false;
  std::map<std::string, ManifestEntry> m_entries;
  std::vector<std::string> m_sheets, m_particles, m_sounds, m_files;
};

class TextureCache {
 public:
  static TextureCache* getInstance();
  ~TextureCache() { removeAllTextures(); }
  // Loads (once) a picture of the asset folder, or its manifest box; null with a log line.
  Texture2D* addImage(const std::string& path);
  Texture2D* textureForKey(const std::string& key) const;
  void addTexture(const std::string& key, Texture2D* tex);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  size_t count() const { return m_textures.size(); }
  static constexpr size_t kMaxImageBytes = 32u << 20;

 private:
  std::map<std::string, Texture2D*> m_textures;
};

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(const std::string& name, Texture2D* texture, const Rect& rect,
                             bool rotated = false, const Vec2& offset = {}, const Size& originalSize = {});
  ~SpriteFrame() override;
  const std::string& getName() const { return m_name; }
  Texture2D* getTexture() const { return m_texture; }
  const Rect& getRect() const { return m_rect; }
  bool isRotated() const { return m_rotated; }
  const Vec2& getOffset() const { return m_offset; }
  const Size& getOriginalSize() const { return m_originalSize; }

 private:
  std::string m_name;
  Texture2D* m_texture = nullptr;
  Rect m_rect;
  bool m_rotated = false;
  Vec2 m_offset;
  Size m_originalSize;
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  ~SpriteFrameCache() { removeSpriteFrames(); }
  static constexpr const char* kFallbackFrame = "zv_logo_dengl.png";

  // A packed sheet (plist of the asset folder), or the sheet of that name in the manifest. Frames
  // the manifest lists for the sheet but the file lacks become boxes.
  bool addSpriteFramesWithFile(const std::string& plist);
  // Every frame of the manifest, from the packaged sheets where they exist.
  int loadManifest();
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null when absent. Before giving up it tries the manifest, so a listed frame always exists.
  SpriteFrame* spriteFrameByName(const std::string& name);
  bool hasFrame(const std::string& name) const { return m_frames.count(name) != 0; }
  // The frame lookup the screens use: blanks are removed from the name; a missing frame logs
  // "%s,不存在" and gives the fallback frame instead (itself a box when even that is missing).
  SpriteFrame* frameWithFallback(const std::string& name);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  size_t count() const { return m_frames.size(); }

 private:
  std::map<std::string, SpriteFrame*> m_frames;
};

}  // namespace zge
