// The picture writer over packaged files of arbitrary bytes: a picture file (PNG, JPEG or
// neither) drawn as a sprite, a nine-slice sprite and an atlas label, and a sprite sheet whose
// frames may lie anywhere. Nothing may read outside a picture, whatever its header claims.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"

// The font library keeps its caches for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libcairo.so\nleak:libpixman\n";
}

namespace {

std::string folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/zvfuzzpicXXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    return std::string(made) + "/";
  }();
  return dir;
}

// A valid 4 x 4 PNG for the sheet's texture, drawn by the picture writer itself.
const std::string& sheetPng() {
  static std::string png = [] {
    std::string path = folder() + "made.png";
    auto* n = zge::LayerColor::create(zge::Color4B(200, 30, 30, 255), 4, 4);
    if (!zge::Picture::writeNodePng(n, path, zge::Size(4, 4))) std::abort();
    std::string bytes;
    zge::FileUtils::getInstance()->readFile(path, bytes);
    return bytes;
  }();
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zge::Log::setQuiet(true), true);
  (void)quiet;
  if (size < 1) return 0;
  auto* fu = zge::FileUtils::getInstance();
  fu->setAssetRoot(folder());
  const std::string& texture = sheetPng();
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  zge::TextureCache::getInstance()->removeAllTextures();
  zge::SpriteFrameCache::getInstance()->removeSpriteFrames();
  zge::AssetManifest::getInstance()->loadFromString("");

  auto* root = zge::Node::create();
  if (data[0] & 1) {  // the bytes are a sheet of the valid texture
    zge::FileUtils::writeFileAtomically(folder() + "s.png", texture);
    zge::FileUtils::writeFileAtomically(folder() + "s.plist", bytes);
    zge::SpriteFrameCache* frames = zge::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("s.plist");
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      if (auto* s = zge::Sprite::createWithSpriteFrameName(name)) root->addChild(s);
      if (auto* s9 = zge::Scale9Sprite::createWithSpriteFrameName(name)) {
        s9->setPreferredSize(zge::Size(static_cast<float>(data[0] >> 2), 9));
        root->addChild(s9);
      }
    }
  } else {  // the bytes are a picture file
    zge::FileUtils::writeFileAtomically(folder() + "f.png", bytes);
    if (auto* s = zge::Sprite::create("f.png")) {
      s->setFlipX(data[0] & 2);
      s->setColor(zge::Color3B(data[0], 128, 255));
      root->addChild(s);
      zge::Size cs = s->getContentSize();
      if (auto* part = zge::Sprite::create("f.png", zge::Rect(cs.width / 3, -2, cs.width, cs.height / 2)))
        root->addChild(part);
    }
    if (auto* s9 = zge::Scale9Sprite::create("f.png")) {
      s9->setPreferredSize(zge::Size(30, static_cast<float>(data[0])));
      root->addChild(s9);
    }
    if (auto* atlas = zge::LabelAtlas::create("0123:;<=", "f.png", 1 + data[0] % 7, 1 + data[0] % 5, '0'))
      root->addChild(atlas);
  }
  std::string pixels;
  int stride = 0;
  zge::Picture::render(root, zge::Size(48, 32), pixels, stride);
  zge::AutoreleasePool::instance().drain();
  return 0;
}
