// The announcement picture named by the configuration: shown from its cache file when there is
// one, otherwise downloaded once and cached. The announcement box shows it.
#pragma once
#include <string>

#include "platform/engine/Http.h"
#include "platform/engine/Sprite.h"

namespace zge {
class LabelTTF;
}

class HttpGetImg : public zge::Sprite {
 public:
  static constexpr float kShownWidth = 800, kShownHeight = 480;

  static HttpGetImg* create();
  const char* kind() const override { return "HttpGetImg"; }
  // The cache file of a picture address: "hd_" and the address's stem, inside the cache folder
  // whatever the address says; the whole address stands in for a stem when it has no '/'.
  static std::string cachePathForAddress(const std::string& address);

  void SetHttpImg(const std::string& url, float width, float height);
  void showSelfImg(float width, float height);
  void onHttpRequestRptImg(const zge::HttpResponse* response);

  zge::LabelTTF* loadingLabel() const { return m_loading; }
  bool isShowingPicture() const { return m_shown; }

 private:
  // Makes the picture the sprite's frame, scaled to width x height; false when the bytes are not
  // a picture.
  bool showBytes(const std::string& bytes, float width, float height);
  zge::LabelTTF* m_loading = nullptr;
  float m_width = 0, m_height = 0;
  bool m_shown = false;
};
