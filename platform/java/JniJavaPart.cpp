/*
 * Carries each IJavaPart call to a static Java method through JNI. A method here builds a Call,
 * which finds the thread's environment, the cached helper class and the method ID; if any of these
 * is lacking, the Java call is skipped and 0, false or an empty text comes back. Text arguments
 * are made through Call::str, text answers are read through Call::result, and the destructor drops
 * the references and clears a pending exception. The VM must be set before the first call, since
 * without it no environment can be had.
 */
#include "platform/java/JniJavaPart.h"

#include <initializer_list>
#include <map>
#include <vector>

namespace zjava {

namespace {
JavaVM* g_vm = nullptr;
jclass g_class = nullptr;

// Each method's JNI descriptor.
const std::map<std::string, const char*>& descriptors() {
  // A descriptor lists the argument types in brackets, then the return type:
  // "(IIILjava/lang/String;I)V" takes three ints, a String and an int and returns nothing. The
  // Call...Method used and its arguments must agree with the entry, because the variadic JNI calls
  // are not checked by the C++ compiler. A name without an entry counts as missing even if the
  // Java class has it.
  static const std::map<std::string, const char*> d = {
      {"startSDKPay", "(IIILjava/lang/String;I)V"},
      {"startSDKLogin", "()V"},
      {"startWXLogin", "()V"},
      {"getStringConfig", "(Ljava/lang/String;)Ljava/lang/String;"},
      {"getIntConfig", "(Ljava/lang/String;)I"},
      {"showFuChuang", "()V"},
      {"closeFuChuang", "()V"},
      {"systemKeyBack", "()V"},
      {"switchSDKAccount", "()V"},
      {"checkChengNian", "(I)V"},
      {"sendUserInfo", "(Ljava/lang/String;Ljava/lang/String;)V"},
      {"startOtherApp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I"},
      {"isUpdateVision", "(Ljava/lang/String;)I"},
      {"downLoadApp", "(Ljava/lang/String;Ljava/lang/String;)V"},
      {"updateIcon", "(IILjava/lang/String;)V"},
      {"isEndUpdateIcon", "()I"},
      {"downLoadOtherApp", "(Ljava/lang/String;)V"},
      {"getDownloadSize", "(Ljava/lang/String;)Ljava/lang/String;"},
      {"openHttpWeb", "(Ljava/lang/String;)V"},
      {"recharge", "(IIIFLjava/lang/String;)V"},
      {"UMFeedBack", "()V"},
      {"onUMengUpdateCreat", "()V"},
      {"getIconPath", "()Ljava/lang/String;"},
      {"getEMEI", "()Ljava/lang/String;"},
      {"getVision", "()Ljava/lang/String;"},
      {"getYunYingShang", "()I"},
      {"isWithType", "(Ljava/lang/String;I)I"},
      {"yiDongSMSResultOK", "(I)V"},
      {"isIpad", "()Z"},
      {"weiXinShare", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
  };
  return d;
}

// One call: the environment, the method (null when missing) and the strings made for it.
struct Call {
  JNIEnv* env = nullptr;
  jclass cls = nullptr;
  jmethodID mid = nullptr;
  std::vector<jstring> locals;

  // Every early return leaves mid null, which is what operator bool tests, so a caller needs only
  // that one check before using env, cls and mid.
  explicit Call(const char* name) {
    env = JniHelper::getEnv();
    cls = JniHelper::helperClass();
    if (!env || !cls) return;
    auto it = descriptors().find(name);
    if (it == descriptors().end()) return;
    mid = env->GetStaticMethodID(cls, name, it->second);
    // A failed lookup leaves NoSuchMethodError pending, and most JNI functions may not be called
    // in that state, so it is cleared here and the method simply counts as missing.
    if (!mid || env->ExceptionCheck()) {
      env->ExceptionClear();
      mid = nullptr;
    }
  }
  // Runs after the Java method has returned. Clearing here covers the void methods, which do not
  // look for an exception themselves. The strings are released by hand because a native thread
  // that never returns to Java would otherwise keep its local references until it detaches.
  ~Call() {
    if (!env) return;
    if (env->ExceptionCheck()) env->ExceptionClear();
    for (jstring s : locals) env->DeleteLocalRef(s);
  }
  explicit operator bool() const { return mid != nullptr; }
  // The new string belongs to this Call and stays valid until its destructor, so it can be passed
  // straight into the argument list.
  jstring str(const std::string& s) {
    jstring j = JniHelper::newString(env, s);
    locals.push_back(j);
    return j;
  }
  // Takes over the returned reference and releases it on both paths. A Java null gives an empty
  // text, so callers cannot tell it from a real empty string.
  std::string result(jobject o) {
    // A method that threw answers nothing (and no JNI call may come before the check).
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      if (o) env->DeleteLocalRef(o);
      return {};
    }
    std::string s = JniHelper::toUtf8(env, static_cast<jstring>(o));
    if (o) env->DeleteLocalRef(o);
    return s;
  }
};
}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* JniHelper::getJavaVM() { return g_vm; }

// JNIEnv pointers belong to one thread, so the environment is asked for on each call and not
// stored. A thread the VM does not know yet is attached on first use; after that GetEnv finds it
// directly.
JNIEnv* JniHelper::getEnv() {
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (r == JNI_EDETACHED) {
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  } else if (r != JNI_OK) {
    return nullptr;
  }
  return env;
}

// Does nothing once the class is held. On Android, FindClass on a thread attached from native code
// searches the system class loader and does not see the app's classes, so the first successful
// lookup has to come from a thread with the app's loader, as in JNI_OnLoad.
bool JniHelper::cacheHelperClass(JNIEnv* env) {
  if (g_class || !env) return g_class != nullptr;
  jclass local = env->FindClass(JniJavaPart::kClassName);
  if (!local) {
    // The pending class-not-found error must go before further JNI calls. g_class stays null, so a
    // later call tries again.
    env->ExceptionClear();
    return false;
  }
  // A local reference is good only on this thread and until the native frame ends; the global one
  // can be used from every thread and keeps the class loaded.
  g_class = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return true;
}

jclass JniHelper::helperClass() {
  if (!g_class) cacheHelperClass(getEnv());
  return g_class;
}

// Java's own "UTF" is modified UTF-8 (surrogate pairs as two 3-byte sequences, NUL as two
// bytes), so texts cross as UTF-16 and are converted here.
std::string JniHelper::toUtf8(JNIEnv* env, jstring s) {
  if (!env || !s) return {};
  // GetStringChars does not promise a closing NUL, so the length is fetched separately and handed
  // to the converter.
  jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return {};
  std::string out = utf16ToUtf8(reinterpret_cast<const uint16_t*>(chars), static_cast<size_t>(n));
  env->ReleaseStringChars(s, chars);
  return out;
}

jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
  if (!env) return nullptr;
  std::u16string u = utf8ToUtf16(utf8);
  // The length is passed explicitly, so no terminator is needed. The result is a local reference
  // that the caller must release.
  return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

std::string JniHelper::utf16ToUtf8(const uint16_t* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    // A high surrogate counts only with a low one right behind it. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, and the extra ++i skips the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c == 0) break;  // the system's texts end at a NUL
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Strict decoding: malformed input turns into U+FFFD and never stops the loop, since len is at
// least 1. A sequence cut off at the end, such as E4 B8, yields one U+FFFD for each byte.
std::u16string JniHelper::utf8ToUtf16(const std::string& s) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char b = p[i];
    uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b < 0xE0 && cont(1)) {
      c = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
      c = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      len = 3;
      // Overlong forms and encoded surrogates have the right shape but no valid value; the whole
      // sequence becomes one U+FFFD. E0 80 80 would decode to 0, and replacing it here keeps it
      // from ending the text below.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
      c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    i += len;
    if (c == 0) break;
    if (c >= 0x10000) {
      // Twenty bits remain after the subtraction, ten for each half: 0x1F600 leaves 0xF600, which
      // splits into D83D and DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Only looks the method up and never runs it. The answer is also false while no VM is set or the
// helper class cannot be found.
bool JniJavaPart::hasMethod(const std::string& name) { return static_cast<bool>(Call(name.c_str())); }

void JniJavaPart::startSDKPay(int order, int userId, int amount, const std::string& account, int score) {
  Call c("startSDKPay");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, order, userId, amount, c.str(account), score);
}
void JniJavaPart::startSDKLogin() {
  Call c("startSDKLogin");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::startWXLogin() {
  Call c("startWXLogin");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
std::string JniJavaPart::getStringConfig(const std::string& key) {
  Call c("getStringConfig");
  // The text is copied into a std::string before c goes out of scope and releases its references.
  return c ? c.result(c.env->CallStaticObjectMethod(c.cls, c.mid, c.str(key))) : std::string();
}
int JniJavaPart::getIntConfig(const std::string& key) {
  Call c("getIntConfig");
  // 0 may be the configured value or mean that the method is missing; hasMethod tells the two
  // apart.
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid, c.str(key)) : 0;
}
void JniJavaPart::showFuChuang() {
  Call c("showFuChuang");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::closeFuChuang() {
  Call c("closeFuChuang");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::systemKeyBack() {
  Call c("systemKeyBack");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::switchSDKAccount() {
  Call c("switchSDKAccount");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::checkChengNian(int value) {
  Call c("checkChengNian");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, value);
}
void JniJavaPart::sendUserInfo(const std::string& account, const std::string& nickname) {
  Call c("sendUserInfo");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, c.str(account), c.str(nickname));
}
int JniJavaPart::startOtherApp(const std::string& className, const std::string& account, const std::string& password) {
  Call c("startOtherApp");
  // All three arguments are Strings, so the descriptor cannot reveal a swapped pair; the order has
  // to match the Java method.
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid, c.str(className), c.str(account), c.str(password)) : 0;
}
int JniJavaPart::isUpdateVision(const std::string& version) {
  Call c("isUpdateVision");
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid, c.str(version)) : 0;
}
void JniJavaPart::downLoadApp(const std::string& version, const std::string& url) {
  Call c("downLoadApp");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, c.str(version), c.str(url));
}
void JniJavaPart::updateIcon(int iconVersion, int gameId, const std::string& url) {
  Call c("updateIcon");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, iconVersion, gameId, c.str(url));
}
int JniJavaPart::isEndUpdateIcon() {
  Call c("isEndUpdateIcon");
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid) : 0;
}
void JniJavaPart::downLoadOtherApp(const std::string& url) {
  Call c("downLoadOtherApp");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, c.str(url));
}
std::string JniJavaPart::getDownloadSize(const std::string& url) {
  Call c("getDownloadSize");
  return c ? c.result(c.env->CallStaticObjectMethod(c.cls, c.mid, c.str(url))) : std::string();
}
void JniJavaPart::openHttpWeb(const std::string& url) {
  Call c("openHttpWeb");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, c.str(url));
}
void JniJavaPart::recharge(int payKind, int gameKind, int userId, float amount, const std::string& product) {
  Call c("recharge");
  // The Java parameter is a float (F), but C++ widens a float to double in a variadic call and JNI
  // reads it back as one, so the cast only spells out what is passed.
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, payKind, gameKind, userId, static_cast<jdouble>(amount), c.str(product));
}
void JniJavaPart::UMFeedBack() {
  Call c("UMFeedBack");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
void JniJavaPart::onUMengUpdateCreat() {
  Call c("onUMengUpdateCreat");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid);
}
std::string JniJavaPart::getIconPath() {
  Call c("getIconPath");
  return c ? c.result(c.env->CallStaticObjectMethod(c.cls, c.mid)) : std::string();
}
std::string JniJavaPart::getEMEI() {
  Call c("getEMEI");
  return c ? c.result(c.env->CallStaticObjectMethod(c.cls, c.mid)) : std::string();
}
std::string JniJavaPart::getVision() {
  Call c("getVision");
  return c ? c.result(c.env->CallStaticObjectMethod(c.cls, c.mid)) : std::string();
}
int JniJavaPart::getYunYingShang() {
  Call c("getYunYingShang");
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid) : 0;
}
int JniJavaPart::isWithType(const std::string& text, int type) {
  Call c("isWithType");
  return c ? c.env->CallStaticIntMethod(c.cls, c.mid, c.str(text), type) : 0;
}
void JniJavaPart::yiDongSMSResultOK(int ok) {
  Call c("yiDongSMSResultOK");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, ok);
}
bool JniJavaPart::isIpad() {
  Call c("isIpad");
  return c ? c.env->CallStaticBooleanMethod(c.cls, c.mid) == JNI_TRUE : false;
}
void JniJavaPart::weiXinShare(int kind, const std::string& title, const std::string& text, const std::string& link,
                              const std::string& icon) {
  Call c("weiXinShare");
  if (c) c.env->CallStaticVoidMethod(c.cls, c.mid, kind, c.str(title), c.str(text), c.str(link), c.str(icon));
}

}  // namespace zjava
