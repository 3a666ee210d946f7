/*
 * Holds the one Java part the process uses and passes the wrapper functions on to it. The first
 * get() builds a HostJavaPart when install() has supplied nothing, and both routes point the
 * storage code at the part's getIconPath(). The host pointer is kept beside the owner, so
 * hostJavaPart() needs no cast.
 */
#include "platform/java/JavaPart.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "platform/java/HostJavaPart.h"

namespace zjava {

namespace {
std::unique_ptr<IJavaPart>& current() {
  static std::unique_ptr<IJavaPart> part;
  return part;
}
HostJavaPart* g_host = nullptr;

void useAsStorage(IJavaPart* part) {
  zge::FileUtils::getInstance()->setWritablePathProvider([part] { return part->getIconPath(); });
}
}  // namespace

IJavaPart* JavaPart::get() {
  if (!current()) {
    auto host = std::make_unique<HostJavaPart>();
    // The desktop program's answers, when it names a file.
    if (const char* config = std::getenv("ZV_JAVA_CONFIG"))
      if (*config && !host->loadConfig(config)) zge::log("java config %s not read", config);
    g_host = host.get();
    current() = std::move(host);
    useAsStorage(current().get());
  }
  return current().get();
}

void JavaPart::install(std::unique_ptr<IJavaPart> part) {
  // Read before the move empties the argument; the cast gives null for another kind of part.
  g_host = dynamic_cast<HostJavaPart*>(part.get());
  current() = std::move(part);
  if (current()) useAsStorage(current().get());
}

HostJavaPart* hostJavaPart() {
  JavaPart::get();
  return g_host;
}

const char* getConstCharConfig(const char* key) {
  // Nodes of a std::set never move and nothing is erased, so returned pointers outlive later
  // inserts.
  static std::mutex mutex;
  static std::set<std::string> texts;
  std::string v = JavaPart::get()->getStringConfig(key ? key : "");
  std::lock_guard<std::mutex> lock(mutex);
  return texts.insert(v).first->c_str();
}

void switchSDKLogin() { JavaPart::get()->switchSDKAccount(); }

void recharge(int payKind, int gameKind, int userId, float amount, const char* product) {
  // Written negated so that NaN becomes 1 too, like 0.5 or a negative amount.
  if (!(amount >= 1.0f)) amount = 1.0f;
  IJavaPart* part = JavaPart::get();
  if (part->hasMethod("recharge")) {
    part->recharge(payKind, gameKind, userId, amount, product ? product : "");
    zge::log("recharge: 调用成功");
  }
  zge::log("recharge-java finish,用户id：%d,金额：%f元", userId, amount);
}

}  // namespace zjava
