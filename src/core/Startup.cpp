/*
 * A created GL surface leads here through nativeInit. The first one builds the view and starts the
 * application; a later one finds that view and restores the GL resources instead. JNI_OnLoad comes
 * before both, while the library is being loaded, and prepares the bridge to Java.
 */
#include "core/Startup.h"

#include <jni.h>

#include <memory>

#include "core/AppDelegate.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/java/JavaPart.h"
#include "platform/java/JniJavaPart.h"

void zvRendererInit(int width, int height) {
  zge::Director* director = zge::Director::getInstance();
  if (!director->getOpenGLView()) {
    auto view = std::make_unique<zge::GLView>();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director->setOpenGLView(std::move(view));
    // Created once, lives for the process.
    new AppDelegate();
    zge::Application::getInstance()->run();
  } else {
    // A new surface can bring a new GL context, in which earlier shaders and textures no longer
    // exist, so they are rebuilt before listeners hear the foreground event.
    zge::GLResources::reinitDrawPrimitives();
    zge::GLResources::invalidateStateCache();
    zge::GLResources::reloadDefaultShaders();
    zge::GLResources::reloadAllTextures();
    zge::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    director->setGLDefaultValues();
  }
}

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  // Stored first, since a JNIEnv is obtained from the VM.
  zjava::JniHelper::setJavaVM(vm);
  JNIEnv* env = zjava::JniHelper::getEnv();
  zjava::JniHelper::cacheHelperClass(env);
  zjava::JavaPart::install(std::make_unique<zjava::JniJavaPart>());
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_korvelund_lib_ZvRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
  zvRendererInit(width, height);
}

}  // extern "C"
