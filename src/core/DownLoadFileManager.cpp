/*
 * Downloads files over HTTP into a cache folder and tells the waiting observers.
 * DownLoadFileManager records who waits for which URL stem and passes the request to
 * HttpDownloadFile, which saves the reply's body and calls back with its URL. downLoadFinished
 * then posts a notification named after the stem and takes the served observers off. Request,
 * cache file and notification are tied together by the stem that zvhttp::urlStem makes from the
 * URL. Failures are announced through kHttpDownloadError.
 */
#include "core/DownLoadFileManager.h"

#include "core/HttpUrl.h"
#include "core/KvlLog.h"
#include "core/UiSeams.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "zv_net/GC_SocketConnector.h"

const char* const kHttpDownloadError = "HTTP_DOWNLOAD_ERROR";

namespace {

// Query values may carry user or device data; log lines keep only the address.
std::string loggableUrl(const std::string& url) {
  size_t q = url.find('?');
  return q == std::string::npos ? url : url.substr(0, q) + "?...";
}

// Registering, posting and removing all take the name from here, so they agree even when a long
// stem is cut to the buffer.
std::string notificationName(const std::string& stem) {
  char name[512];
  std::snprintf(name, sizeof name, "down_%s", stem.c_str());
  return name;
}

}  // namespace

std::string downloadCacheFolder() {
  std::string dir = zge::FileUtils::getInstance()->getWritablePath();
  if (dir.empty()) return {};
  return dir + "httpcache/";
}

// Empty when the stem has no usable file name or there is no writable folder; callers must test
// for that before writing.
std::string cachePathForStem(const std::string& stem) {
  std::string safe = zvhttp::safeFileStem(stem);
  std::string dir = downloadCacheFolder();
  if (safe.empty() || dir.empty()) return {};
  return dir + safe + ".hyrnp";
}

std::string cachePathForUrl(const std::string& url) { return cachePathForStem(zvhttp::urlStem(url)); }

// ---- HttpDownloadFile ----

HttpDownloadFile* HttpDownloadFile::getInstance() {
  static HttpDownloadFile* instance = new HttpDownloadFile();
  return instance;
}

void HttpDownloadFile::download(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback) {
  send(url, target, callback, false);
}

void HttpDownloadFile::downloadFile(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback) {
  send(url, target, callback, true);
}

// Running requests are not stopped: their bodies are still saved and their failures posted, but
// their callbacks are no longer called.
void HttpDownloadFile::cancleAction() { ++m_generation; }

// Only requests that are not direct go through the local proxy, and only while iSocketPort is set.
// The direct flag also decides whether the callback gets the cache path or the URL.
void HttpDownloadFile::send(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback, bool direct) {
  std::string requested = url;
  if (!direct && iSocketPort != 0) {
    requested = zvhttp::localProxyUrl(url, iSocketPort);
    zge::log("%s", loggableUrl(requested).c_str());
  }
  m_path = requested;
  // The instance and the target stay alive while the request runs.
  zge::RefPtr<HttpDownloadFile> self(this);
  // The caller may drop its own reference before the reply arrives, so the request holds one.
  zge::RefPtr<zge::Ref> keep(target);
  unsigned generation = m_generation;
  zge::HttpClient::getInstance()->get(requested, "", [self, keep, callback, generation, direct](const zge::HttpResponse& r) {
    // A request sent under generation 3 no longer matches once cancleAction has raised it to 4,
    // and its target and callback are replaced by null.
    bool current = generation == self->m_generation;
    zge::Ref* t = current ? keep.get() : nullptr;
    zge::SEL_CallFuncO cb = current ? callback : nullptr;
    if (direct)
      self->onHttpRequestCallBack(&r, t, cb);
    else
      self->onHttpCallBack(&r, t, cb);
  });
}

// Returns the cache path, or an empty string on failure. The file is named after the URL in the
// reply. A URL without a usable name is only logged, while a failed write is also posted as an
// error.
std::string HttpDownloadFile::saveBody(const zge::HttpResponse& response) {
  std::string path = cachePathForUrl(response.url);
  if (path.empty()) {
    zge::log("no file name in %s", loggableUrl(response.url).c_str());
    return {};
  }
  // The folder has to exist before the temporary file can be written.
  zge::FileUtils::getInstance()->createDirectory(downloadCacheFolder());
  // Through a temporary file: a failed write keeps the last good copy.
  if (!zge::FileUtils::writeFileAtomically(path, response.body)) {
    zge::log("save file error.");
    zge::NotificationCenter::getInstance()->postNotification(kHttpDownloadError, zge::String::create(response.url));
    return {};
  }
  return path;
}

// The common handling of a reply: failures are posted; a saved body hands the callback either
// the requested URL or the cache path.
void HttpDownloadFile::finishDownload(const zge::HttpResponse* response, zge::Ref* target,
                                      zge::SEL_CallFuncO callback, bool passCachePath) {
  auto* nc = zge::NotificationCenter::getInstance();
  if (!response) {
    zge::log("创建response失败");
    // The null object marks a missing response; downLoadError unlocks the scene only in this case.
    nc->postNotification(kHttpDownloadError, nullptr);
    return;
  }
  if (!response->succeed) {
    zge::log("文件接收失败");
    zge::log("download failed (%ld): %s", response->status, response->error.c_str());
    nc->postNotification(kHttpDownloadError, zge::String::create(response->url));
    return;
  }
  std::string path = saveBody(*response);
  // saveBody has already reported the failure, so nothing is posted twice.
  if (path.empty()) return;
  if (target && callback) (target->*callback)(zge::String::create(passCachePath ? path : response->url));
  zge::log("save file success");
}

void HttpDownloadFile::onHttpCallBack(const zge::HttpResponse* response, zge::Ref* target, zge::SEL_CallFuncO callback) {
  finishDownload(response, target, callback, false);
}

void HttpDownloadFile::onHttpRequestCallBack(const zge::HttpResponse* response, zge::Ref* target,
                                             zge::SEL_CallFuncO callback) {
  finishDownload(response, target, callback, true);
}

// ---- DownLoadFileManager ----

DownLoadFileManager* DownLoadFileManager::instance() {
  static DownLoadFileManager* instance = new DownLoadFileManager();
  return instance;
}

// "DOWNLOADFINISH" leads to the same handler as the download's own callback, so a finished file
// can also be announced by notification.
DownLoadFileManager::DownLoadFileManager() {
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(DownLoadFileManager::downLoadFinished), "DOWNLOADFINISH");
  nc->addObserver(this, callfuncO_selector(DownLoadFileManager::downLoadError), kHttpDownloadError);
}

DownLoadFileManager::~DownLoadFileManager() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

// Adds the observer to the stem's list, sends the request and registers the observer for the
// stem's notification. Without a stem or an observer the file is still requested, but nobody is
// recorded as waiting.
void DownLoadFileManager::downLoadFile(const std::string& url, zge::Ref* observer, zge::SEL_CallFuncO callback,
                                       bool /*unused*/) {
  std::string stem = zvhttp::urlStem(url);
  if (!stem.empty() && observer) {
    auto& list = m_waiting[stem];
    bool known = false;
    // An observer has one entry per stem; asking again replaces its callback, so it is not served
    // twice.
    for (auto& w : list)
      if (w.observer == observer) {
        w.callback = callback;
        known = true;
      }
    if (!known) list.push_back({observer, callback});
  }
  // Sent on every call, even if others already wait for the same stem.
  HttpDownloadFile::getInstance()->download(url, this, callfuncO_selector(DownLoadFileManager::downLoadFinished));
  if (!stem.empty() && observer && callback) {
    // The centre keeps the first registration of a target and name, so a new callback replaces
    // the old one only when the old one is taken off first.
    auto* nc = zge::NotificationCenter::getInstance();
    const std::string name = notificationName(stem);
    nc->removeObserver(observer, name);
    nc->addObserver(observer, callback, name);
  }
}

void DownLoadFileManager::downLoadFinished(zge::Ref* urlObject) {
  // Gives null for a null object as well as for one that is not a string.
  auto* s = dynamic_cast<zge::String*>(urlObject);
  if (!s) return;
  // The stem comes from the URL in the reply and must equal the one recorded by downLoadFile, or
  // the waiting list is not found.
  std::string stem = zvhttp::urlStem(s->str());
  auto it = m_waiting.find(stem);
  if (stem.empty() || it == m_waiting.end()) {
    KvlLog::instance()->saveLog("没有下载文件%s", stem.c_str());
    zge::log("没有下载文件%s", stem.c_str());
    return;
  }
  KvlLog::instance()->saveLog("文件%s下载完成", stem.c_str());
  zge::log("文件%s下载完成", stem.c_str());
  // Taken out of the map before posting: an observer that calls downLoadFile from its callback
  // then starts a new list instead of changing the one being served.
  std::vector<Waiter> served = std::move(it->second);
  m_waiting.erase(it);
  std::string name = notificationName(stem);
  auto* nc = zge::NotificationCenter::getInstance();
  // Holds the URL object while the observers run, as one of them may release it.
  zge::RefPtr<zge::Ref> keep(urlObject);
  nc->postNotification(name, urlObject);
  // An observer that asked again while being served keeps its new registration.
  auto again = m_waiting.find(stem);
  // If A and B were served and A asked again meanwhile, only B is unregistered.
  for (auto& w : served) {
    bool waitingAgain = false;
    if (again != m_waiting.end())
      for (auto& n : again->second)
        if (n.observer == w.observer) waitingAgain = true;
    if (!waitingAgain) nc->removeObserver(w.observer, name);
  }
}

void DownLoadFileManager::downLoadError(zge::Ref* urlObject) {
  // A failure that carries a URL leaves the scene's lock and the waiting lists unchanged.
  if (!urlObject) uiseam::unlockScene();
}

size_t DownLoadFileManager::waitingCount(const std::string& stem) const {
  auto it = m_waiting.find(stem);
  return it == m_waiting.end() ? 0 : it->second.size();
}
