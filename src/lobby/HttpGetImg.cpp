/*
 * Shows one picture, from the cache file if it exists and otherwise from an HTTP reply.
 * SetHttpImg() chooses the route, and both end in showBytes(), which alone decides whether the
 * bytes are a picture. The cache file is named after the configured address, while the request
 * goes to the url passed in.
 */
#include "lobby/HttpGetImg.h"

#include <cstring>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"

namespace {
// A picture larger than this is no announcement.
constexpr size_t kMaxPictureBytes = 4u << 20;

// strnlen stops at the end of the array, so a value that fills it without a terminator is not read
// past its end.
std::string configuredAddress() {
  const char* a = g_GlobalUnits.m_nszGameGgpic;
  return std::string(a, strnlen(a, sizeof g_GlobalUnits.m_nszGameGgpic));
}
}  // namespace

HttpGetImg* HttpGetImg::create() {
  auto* s = new HttpGetImg();
  if (s->init()) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

// An empty result means that no name can be formed; callers then neither read nor write a cache
// file.
std::string HttpGetImg::cachePathForAddress(const std::string& address) {
  std::string stem = zvhttp::urlStem(address);
  if (stem.empty() && address.find('/') == std::string::npos) stem = address;
  if (stem.empty()) return {};
  return cachePathForStem("hd_" + stem);
}

void HttpGetImg::SetHttpImg(const std::string& url, float width, float height) {
  if (!m_loading) {
    m_loading = zge::LabelTTF::create("活动图片正在加载。。。", "HelveticaNeue-Bold", 28);
    addChild(m_loading, -1);
  }
  const std::string address = configuredAddress();
  if (address.empty()) return;
  const std::string path = cachePathForAddress(address);
  if (!path.empty() && zge::FileUtils::getInstance()->isFileExist(path)) {
    showSelfImg(kShownWidth, kShownHeight);
    zge::log("showSelfImg...");
    return;
  }
  // The size is kept for the reply, which arrives after this call has returned. A cached picture
  // uses kShownWidth and kShownHeight instead.
  m_width = width;
  m_height = height;
  retain();  // alive until the answer
  zge::HttpClient::getInstance()->get(url, "HttpGetImg", [this](const zge::HttpResponse& r) {
    // The reply is handled before release(), because that may drop the last reference and destroy
    // the sprite.
    onHttpRequestRptImg(&r);
    release();
  });
  zge::log("request->setUrl...");
}

bool HttpGetImg::showBytes(const std::string& bytes, float width, float height) {
  zge::Texture2D* texture = zge::Texture2D::createWithData("hd-picture", bytes);
  if (!texture) return false;
  setTexture(texture);
  const zge::Size size = texture->getContentSize();
  setTextureRect({0, 0, size.width, size.height});
  if (m_loading) m_loading->setPosition({400, 240});
  // An empty texture would divide by zero. A 400 x 240 picture shown at 800 x 480 gets a factor of
  // 2 on both axes; other proportions are stretched.
  if (size.width > 0 && size.height > 0) {
    setScaleX(width / size.width);
    setScaleY(height / size.height);
  }
  m_shown = true;
  return true;
}

void HttpGetImg::onHttpRequestRptImg(const zge::HttpResponse* response) {
  if (!response) return;
  if (!response->succeed) {
    zge::log("response failed");
    zge::log("error buffer: %s", response->error.c_str());
    return;
  }
  // The limit is 4 << 20 = 4194304 bytes, and showSelfImg() passes the same one when it reads the
  // file back.
  if (response->body.size() > kMaxPictureBytes) {
    zge::log("HttpGetImg: the picture reply is too large (%zu bytes)", response->body.size());
    return;
  }
  // Only a picture is cached: anything else would be shown from the cache for good.
  if (!showBytes(response->body, m_width, m_height)) {
    zge::log("HttpGetImg: the reply is not a picture; nothing cached");
    return;
  }
  const std::string address = configuredAddress();
  if (address.empty()) return;
  const std::string path = cachePathForAddress(address);
  zge::log("wanna save file path = %s", path.c_str());
  // A failed createDirectory() is accepted when the folder already exists. A failed write leaves
  // the picture on screen and only costs the cache.
  if (path.empty() || (!zge::FileUtils::getInstance()->createDirectory(downloadCacheFolder()) &&
                       !zge::FileUtils::getInstance()->isDirectoryExist(downloadCacheFolder())) ||
      !zge::FileUtils::writeFileAtomically(path, response->body)) {
    zge::log("save file error.");
  }
}

void HttpGetImg::showSelfImg(float width, float height) {
  const std::string path = cachePathForAddress(configuredAddress());
  std::string bytes;
  zge::log("read file:%s", path.c_str());
  if (path.empty() || !zge::FileUtils::getInstance()->readFile(path, bytes, kMaxPictureBytes)) {
    zge::log("open file error.");
    return;
  }
  zge::log("read data length = %lu", static_cast<unsigned long>(bytes.size()));
  if (!showBytes(bytes, width, height)) zge::log("HttpGetImg: the cache file is not a picture");
}
