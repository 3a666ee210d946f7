#include "platform/java/JavaPart.h"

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
    g_host = host.get();
    current() = std::move(host);
    useAsStorage(current().get());
  }
  return current().get();
}

void JavaPart::install(std::unique_ptr<IJavaPart> part) {
  g_host = dynamic_cast<HostJavaPart*>(part.get());
  current() = std::move(part);
  if (current()) useAsStorage(current().get());
}

HostJavaPart* hostJavaPart() {
  JavaPart::get();
  return g_host;
}

}  // namespace zjava
