// Downloads of the operator's web replies and pictures into cache files, announced by the
// notification "down_<stem>" whose object is a zge::String holding the URL requested.
//
// Cache files live in a folder of their own in the storage folder ("httpcache/"), named from the
// URL's stem with only [A-Za-z0-9_-], so no server-chosen name can replace the settings, the
// per-user store or the log. Readers find them with cachePathForUrl() / cachePathForStem().
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Http.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Selectors.h"

// Name of the notification posted when a download fails (object: the URL, or none when no
// reply came at all).
extern const char* const kHttpDownloadError;  // "HTTP_DOWNLOAD_ERROR"

// The cache file of a URL; empty when the URL has no stem.
std::string cachePathForUrl(const std::string& url);
std::string cachePathForStem(const std::string& stem);
// The folder of the cache files, ending with '/'.
std::string downloadCacheFolder();

// Performs the GETs: the proxy form when iSocketPort is set, the body written to the cache file
// through a temporary file, then the target's callback with the URL requested.
class HttpDownloadFile : public zge::Ref {
 public:
  static HttpDownloadFile* getInstance();

  // Through the local proxy when one is set; the callback gets the URL requested.
  void download(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback);
  // Direct; the callback gets the cache path, and is forgotten after one use.
  void downloadFile(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback);
  // Forgets the targets and callbacks of the requests still running.
  void cancleAction();
  // The URL last requested.
  const std::string& getPath() const { return m_path; }

  // A reply of download(); null when no response came at all.
  void onHttpCallBack(const zge::HttpResponse* response, zge::Ref* target, zge::SEL_CallFuncO callback);
  // A reply of downloadFile().
  void onHttpRequestCallBack(const zge::HttpResponse* response, zge::Ref* target, zge::SEL_CallFuncO callback);

 private:
  HttpDownloadFile() = default;
  ~HttpDownloadFile() override = default;
  // Writes the body to the URL's cache file; the path, or empty when nothing was written.
  std::string saveBody(const zge::HttpResponse& response);
  void finishDownload(const zge::HttpResponse* response, zge::Ref* target, zge::SEL_CallFuncO callback,
                      bool passCachePath);
  void send(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback, bool direct);

  std::string m_path;
  unsigned m_generation = 0;  // raised by cancleAction(); replies of older requests call no one
};

class DownLoadFileManager : public zge::Ref {
 public:
  static DownLoadFileManager* instance();

  // Registers observer for "down_<stem>" and starts the download; asking again for the same stem
  // replaces the observer's callback. The last argument has no effect.
  void downLoadFile(const std::string& url, zge::Ref* observer, zge::SEL_CallFuncO callback, bool unused = false);
  // The download's callback (object: zge::String with the URL). Every observer waiting for the
  // stem is served once by one post, then removed from the notification.
  void downLoadFinished(zge::Ref* urlObject);
  // "HTTP_DOWNLOAD_ERROR": without an object the screen lock is removed.
  void downLoadError(zge::Ref* urlObject);

  // Observers waiting for a stem (tests).
  size_t waitingCount(const std::string& stem) const;

 private:
  DownLoadFileManager();
  ~DownLoadFileManager() override;
  struct Waiter {
    zge::Ref* observer;
    zge::SEL_CallFuncO callback;
  };
  std::map<std::string, std::vector<Waiter>> m_waiting;
};
