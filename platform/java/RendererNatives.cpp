// The renderer's per-frame and lifecycle natives of the Java part's GL view.
#include <jni.h>

#include "platform/engine/Director.h"
#include "platform/java/Lifecycle.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_korvelund_lib_ZvRenderer_nativeRender(JNIEnv*, jclass) {
  zge::Director::getInstance()->stepFrame();
}

JNIEXPORT void JNICALL Java_com_korvelund_lib_ZvRenderer_nativeOnPause(JNIEnv*, jclass) { zjava::Lifecycle::enterBackground(); }

JNIEXPORT void JNICALL Java_com_korvelund_lib_ZvRenderer_nativeOnResume(JNIEnv*, jclass) {
  zjava::Lifecycle::enterForeground();
}

}  // extern "C"

#include <string>

#include "platform/engine/Node.h"

// Kind and name of the running scene, for the host's checks; empty before the first frame.
extern "C" JNIEXPORT jstring JNICALL Java_com_korvelund_lib_ZvRenderer_nativeRunningScene(JNIEnv* env, jclass) {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  std::string text = s ? std::string(s->kind()) + ":" + s->getName() : std::string();
  return env->NewStringUTF(text.c_str());
}
