// The natives of com/korvelund/util/ZvJniHelper. The Java part calls them on its own threads:
// each converts its strings at once (they are released when it returns) and queues the system
// function for the engine thread, so calls run there in the order they were made.
#include <jni.h>

#include <string>

#include "core/JavaNatives.h"
#include "platform/engine/Director.h"
#include "platform/java/JniJavaPart.h"

namespace {
// Must run on the thread that env belongs to, so it is called while the closure is being built and
// not inside its body.
std::string text(JNIEnv* env, jstring s) { return zjava::JniHelper::toUtf8(env, s); }
// The call runs after the native has returned, so a closure has to own all it uses: numbers by
// value, text as std::string, never env or a jstring.
void later(std::function<void()> call) { zge::Director::getInstance()->javaQueue().post(std::move(call)); }
}  // namespace

extern "C" {

// The exported name spells the Java package, class and method; renaming either side alone breaks
// the lookup at the first call. The jclass parameter means that the Java method is static. The
// call in the lambda reaches the plain C++ function of that name, not this native.
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_returnToLoginLayer(JNIEnv*, jclass) {
  later([] { returnToLoginLayer(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_setSocketPort(JNIEnv*, jclass, jint port) {
  // A jint is a plain number, so copying it into the closure is enough.
  later([port] { setSocketPort(port); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_setSpreaderName(JNIEnv* env, jclass, jstring name) {
  // The capture converts the name now, on the calling thread; the body runs later. c_str() points
  // into the closure's own string, so setSpreaderName must copy the text if it keeps it.
  later([n = text(env, name)] { setSpreaderName(n.c_str()); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_exitApp(JNIEnv*, jclass) {
  // Takes its turn in the queue, behind calls posted earlier.
  later([] { exitApp(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_stopAllAction(JNIEnv*, jclass) {
  later([] { stopAllAction(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_startAllAction(JNIEnv*, jclass) {
  later([] { startAllAction(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_showZFBLiBao(JNIEnv*, jclass) {
  later([] { showZFBLiBao(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_otherStartThis(JNIEnv* env, jclass, jstring account,
                                                                          jstring password) {
  // Both strings travel in one closure, so account and password reach the engine thread together.
  later([a = text(env, account), p = text(env, password)] { otherStartThis(a.c_str(), p.c_str()); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_changeKeFuIcon(JNIEnv*, jclass) {
  later([] { changeKeFuIcon(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_rechargeComplete(JNIEnv*, jclass) {
  later([] { rechargeComplete(); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_helperCallBack(JNIEnv* env, jclass, jstring code) {
  later([c = text(env, code)] { helperCallBack(c.c_str()); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_getSDKZFOrder(JNIEnv* env, jclass, jint money,
                                                                         jstring channel) {
  // money passes through unchanged; just the channel needs converting.
  later([money, c = text(env, channel)] { getSDKZFOrder(money, c.c_str()); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_sendSDKAccount(JNIEnv* env, jclass, jstring account) {
  later([a = text(env, account)] { sendSDKAccount(a.c_str()); });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_sendMSDKAccount(JNIEnv* env, jclass, jstring account,
                                                                           jstring nickname, jstring city, jint sex) {
  // Three strings are converted before the post; sex is copied as the number Java gave.
  later([a = text(env, account), n = text(env, nickname), c = text(env, city), sex] {
    sendMSDKAccount(a.c_str(), n.c_str(), c.c_str(), sex);
  });
}

JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_weiXinShareSuccess(JNIEnv* env, jclass, jint type,
                                                                              jstring shareText) {
  // type is copied as it is, while the share text is converted here, before its jstring goes out
  // of scope.
  later([type, t = text(env, shareText)] { weiXinShareSuccess(type, t.c_str()); });
}

}  // extern "C"
