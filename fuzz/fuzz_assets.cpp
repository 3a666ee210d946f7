// Readers of packaged and downloaded files over arbitrary bytes: the image sniffer (cache files
// come from the network), the plist reader (sheets and particle files), the asset manifest and
// the text layout of labels. None may read out of bounds; results must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zge::Log::setQuiet(true), true);
  (void)quiet;
  std::string bytes(reinterpret_cast<const char*>(data), size);

  zge::ImageFormat f;
  int w = 0, h = 0;
  if (zge::sniffImage(bytes, f, w, h) && (w <= 0 || h <= 0 || f == zge::ImageFormat::Unknown)) std::abort();

  zge::PlistValue v;
  if (zge::parsePlist(bytes, v)) {
    (void)v.num("maxParticles");
    (void)v.str("textureFileName");
  }
  float a, b, c, d;
  (void)zge::parsePlistRect(bytes, a, b, c, d);

  zge::AssetManifest m;
  std::string err;
  m.loadFromString(bytes, &err);
  for (auto& kv : m.entries())
    if (kv.second.width < 0 || kv.second.height < 0) std::abort();

  float width = size ? static_cast<float>(data[0] % 64) : 0;
  auto layout = zge::layoutText(bytes, 10, zge::Size(width, 0), zge::TextHAlignment::Center,
                                zge::TextVAlignment::Top);
  if (layout.lines.empty()) std::abort();
  for (auto& line : layout.lines)
    if (width > 0 && line.width > width && zge::utf8Decode(line.text).size() > 1) std::abort();
  return 0;
}
