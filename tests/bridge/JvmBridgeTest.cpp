// A real JVM in the test process: the stand-in of the Java class calls the natives from a Java
// thread, the test pumps frames, and the system's calls reach the Java class.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>

#include "core/JavaNatives.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/java/JavaPart.h"
#include "platform/java/JniJavaPart.h"
#include "support/Fixture.h"
#include "zv_net/GC_SocketConnector.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature, hence the two
// checks. Either one leaves out the tests that start a JVM, while the text conversion test stays.
#define ZV_NO_JVM 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_NO_JVM 1
#endif
#endif

extern "C" {
// The names follow the JNI export scheme of Java_, package, class and method, joined by
// underscores. They are declared here so that bindNatives can take their addresses; a changed
// parameter list must be changed there in the signature text too.
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_returnToLoginLayer(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_setSocketPort(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_setSpreaderName(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_exitApp(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_stopAllAction(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_startAllAction(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_showZFBLiBao(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_otherStartThis(JNIEnv*, jclass, jstring, jstring);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_changeKeFuIcon(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_rechargeComplete(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_helperCallBack(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_getSDKZFOrder(JNIEnv*, jclass, jint, jstring);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_sendSDKAccount(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_sendMSDKAccount(JNIEnv*, jclass, jstring, jstring, jstring,
                                                                           jint);
JNIEXPORT void JNICALL Java_com_korvelund_util_ZvJniHelper_weiXinShareSuccess(JNIEnv*, jclass, jint, jstring);
}

namespace {

// The conversions are pure text functions, so this test needs no JVM and runs in every build.
TEST(JniTextTest, Utf16AndUtf8RoundTrip) {
  using zjava::JniHelper;
  const std::string texts[] = {"abc", "霜月令", "emoji \xf0\x9f\x98\x80 end", ""};
  for (const std::string& t : texts) {
    std::u16string u = JniHelper::utf8ToUtf16(t);
    EXPECT_EQ(JniHelper::utf16ToUtf8(reinterpret_cast<const uint16_t*>(u.data()), u.size()), t);
  }
  // Broken UTF-8 and lone surrogates become U+FFFD; a NUL ends the text.
  EXPECT_EQ(JniHelper::utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
  // These three bytes encode the surrogate 0xD800, which UTF-8 forbids; the whole sequence gives
  // one replacement character, not three.
  EXPECT_EQ(JniHelper::utf8ToUtf16("\xed\xa0\x80"), u"\uFFFD");
  // The lone 0xD800 becomes the three bytes EF BF BD, and the 0 ends the text, so z is lost
  // although the length passed is 5.
  const uint16_t lone[] = {'x', 0xD800, 'y', 0, 'z'};
  EXPECT_EQ(JniHelper::utf16ToUtf8(lone, 5), "x\xef\xbf\xbdy");
}

#if defined(ZV_JAVA_CLASSES) && !defined(ZV_NO_JVM)

// Starts a JVM, binds the natives to the Java class and installs the JNI version of the Java part,
// so calls can cross in both directions. JNI does not support several VMs in one process, so the
// fixture counts on each of its tests having a process to itself.
class JvmBridgeTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    std::string cp = std::string("-Djava.class.path=") + ZV_JAVA_CLASSES;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(cp.c_str());
    // Makes the VM check the arguments and state of JNI calls, so misuse by the bridge shows up
    // while the tests run.
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the VM does not know makes its creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
    // What the library's load hook does.
    zjava::JniHelper::setJavaVM(vm);
    // The class has to be cached before helperClass() can hand it out; the steps below all work on
    // that class.
    ASSERT_TRUE(zjava::JniHelper::cacheHelperClass(env));
    helper = zjava::JniHelper::helperClass();
    bindNatives();
    jfieldID storageField = env->GetStaticFieldID(helper, "storage", "Ljava/lang/String;");
    // The Java class gets the test's own folder before the JNI part is installed, because the
    // system later asks Java for the storage folder and keeps the answer.
    env->SetStaticObjectField(helper, storageField, env->NewStringUTF(storage().c_str()));
    zjava::JavaPart::install(std::make_unique<zjava::JniJavaPart>());
  }

  // Binds each native by name and signature, so the VM need not search a loaded library for the
  // exports. In a signature, "(ILjava/lang/String;)V" stands for an int and a String going in and
  // nothing coming back. A name or signature the Java class does not declare makes RegisterNatives
  // fail.
  void bindNatives() {
    const JNINativeMethod methods[] = {
        {const_cast<char*>("returnToLoginLayer"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_returnToLoginLayer)},
        {const_cast<char*>("setSocketPort"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_setSocketPort)},
        {const_cast<char*>("setSpreaderName"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_setSpreaderName)},
        {const_cast<char*>("exitApp"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_exitApp)},
        {const_cast<char*>("stopAllAction"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_stopAllAction)},
        {const_cast<char*>("startAllAction"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_startAllAction)},
        {const_cast<char*>("showZFBLiBao"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_showZFBLiBao)},
        {const_cast<char*>("otherStartThis"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_otherStartThis)},
        {const_cast<char*>("changeKeFuIcon"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_changeKeFuIcon)},
        {const_cast<char*>("rechargeComplete"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_rechargeComplete)},
        {const_cast<char*>("helperCallBack"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_helperCallBack)},
        {const_cast<char*>("getSDKZFOrder"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_getSDKZFOrder)},
        {const_cast<char*>("sendSDKAccount"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_sendSDKAccount)},
        {const_cast<char*>("sendMSDKAccount"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_sendMSDKAccount)},
        {const_cast<char*>("weiXinShareSuccess"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_korvelund_util_ZvJniHelper_weiXinShareSuccess)},
    };
    ASSERT_EQ(env->RegisterNatives(helper, methods, sizeof methods / sizeof methods[0]), 0);
  }

  // The stand-in's record of calls, as one text.
  std::string javaCalls() {
    // The list is turned into text by Java's own toString, so the tests look for pieces of the
    // result instead of comparing entries one by one.
    jfieldID f = env->GetStaticFieldID(helper, "calls", "Ljava/util/List;");
    jobject list = env->GetStaticObjectField(helper, f);
    jclass objClass = env->FindClass("java/lang/Object");
    jmethodID toString = env->GetMethodID(objClass, "toString", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallObjectMethod(list, toString));
    EXPECT_FALSE(env->ExceptionCheck());
    std::string out = zjava::JniHelper::toUtf8(env, s);
    // This thread entered the VM from native code and does not return to Java, so local references
    // would pile up unless they are deleted by hand.
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(list);
    env->DeleteLocalRef(objClass);
    return out;
  }

  // Puts one entry into the Java class's static configuration map, which must happen before the
  // system asks for that key.
  void putConfig(const char* key, const char* value) {
    jfieldID f = env->GetStaticFieldID(helper, "stringConfig", "Ljava/util/Map;");
    jobject map = env->GetStaticObjectField(helper, f);
    jclass mapClass = env->FindClass("java/util/Map");
    jmethodID put = env->GetMethodID(mapClass, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    jstring k = env->NewStringUTF(key);
    // The value may hold Chinese text, so it goes through the bridge's own UTF-8 conversion.
    // NewStringUTF expects Java's modified UTF-8, which differs for characters of four bytes; for
    // the plain ASCII keys the two agree.
    jstring v = zjava::JniHelper::newString(env, value);
    jobject previous = env->CallObjectMethod(map, put, k, v);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(previous);
    env->DeleteLocalRef(k);
    env->DeleteLocalRef(v);
    env->DeleteLocalRef(map);
    env->DeleteLocalRef(mapClass);
  }

  JavaVM* vm = nullptr;
  // A JNIEnv belongs to the thread that created the VM, so the helpers that use it must run on the
  // test's thread.
  JNIEnv* env = nullptr;
  jclass helper = nullptr;
};

// Notes the text each notification carries; an object that is missing or is not a String is noted
// as <null>, so a lost argument still shows up in the comparison.
struct Watcher : zge::Ref {
  std::vector<std::string> got;
  void onEvent(zge::Ref* o) {
    auto* s = dynamic_cast<zge::String*>(o);
    got.push_back(s ? s->str() : std::string("<null>"));
  }
};

TEST_F(JvmBridgeTest, NativesFromAJavaThreadRunOnTheEngineThreadInOrder) {
  Watcher share;
  zge::NotificationCenter::getInstance()->addObserver(&share, callfuncO_selector(Watcher::onEvent),
                                                      "MSG_UI_ROOM_SHARE_SUCESS");
  // Recording is switched on and emptied before the Java calls, so the names compared below come
  // from this test alone.
  zge::NotificationCenter::getInstance()->setRecordPosted(true);
  zge::NotificationCenter::getInstance()->clearPosted();
  jclass driver = env->FindClass("ZvBridgeDriver");
  ASSERT_NE(driver, nullptr);
  jmethodID run = env->GetStaticMethodID(driver, "callFromJavaThread", "()V");
  env->CallStaticVoidMethod(driver, run);
  ASSERT_FALSE(env->ExceptionCheck());

  // The Java thread has finished; nothing has run yet.
  EXPECT_TRUE(zge::NotificationCenter::getInstance()->postedNames().empty());
  EXPECT_EQ(iSocketPort, 0);
  // The calls are waiting in the director's queue, which shows they were handed over and not lost.
  EXPECT_FALSE(zge::Director::getInstance()->javaQueue().empty());

  // One frame runs the whole queue, in the order in which Java made the calls.
  zge::Director::getInstance()->stepFrame();
  EXPECT_EQ(zge::NotificationCenter::getInstance()->postedNames(),
            (std::vector<std::string>{"MSG_UI_ROOM_SHOWZFBLIBAO", "MSG_UI_ROOM_SHARE_SUCESS",
                                      "MSG_UI_ANS_SDK_RETURNTOLOGIN", "MSG_UI_ANS_REQUESTSCORE"}));
  EXPECT_EQ(share.got, std::vector<std::string>{"shared 分享"});
  // The text crossed as real UTF-8, the emoji as one 4-byte character.
  EXPECT_EQ(zge::UserDefault::getInstance()->getStringForKey("ZV_TUIGUANGYUAN"), "推广\xf0\x9f\x98\x80");
  EXPECT_TRUE(zge::Log::contains("代理服务器端口: 8888"));
  EXPECT_EQ(iSocketPort, 0);  // the later call switched it back
  EXPECT_TRUE(BridgeFlags::otherStartThis);
  EXPECT_EQ(zge::UserDefault::getInstance()->getStringForKey("ZV_ACCOUNT"), "sibling");
  EXPECT_EQ(zge::ProtectedStore::getInstance()->get("ZV_PASSWORD"), "");
  // The observer lives on this test's stack, so it has to be taken off before it goes out of
  // scope.
  zge::NotificationCenter::getInstance()->removeAllObservers(&share);
}

TEST_F(JvmBridgeTest, SystemCallsReachTheJavaClassWithTheirArguments) {
  putConfig("sdk_name", "渠道360");
  zjava::IJavaPart* java = zjava::JavaPart::get();
  EXPECT_EQ(zge::FileUtils::getInstance()->getWritablePath(), storage());
  // The amount goes in as 0.5 and is expected in the Java record as 1.0, because the wrapper
  // raises it before the call.
  zjava::recharge(3, 370, 55, 0.5f, "金币60");
  java->weiXinShare(2, "霜月令", "来玩", "http://h/s?c=1", storage() + "icon.png");
  java->startSDKPay(9001, 55, 6, "acc", 600);
  java->updateIcon(4, 371, "http://h/i.png");
  java->sendUserInfo("acc", "昵称");
  java->yiDongSMSResultOK(1);
  EXPECT_EQ(java->isWithType("abcdef", 14), 1);
  EXPECT_EQ(java->startOtherApp("com.x.Game", "acc", "pw"), 0);
  EXPECT_EQ(std::string(zjava::getConstCharConfig("sdk_name")), "渠道360");
  EXPECT_EQ(java->getEMEI(), "860000000000001");
  EXPECT_FALSE(java->isIpad());
  // Methods the class lacks are no-ops.
  EXPECT_FALSE(java->hasMethod("UMFeedBack"));
  java->UMFeedBack();
  EXPECT_EQ(java->isEndUpdateIcon(), 0);
  EXPECT_EQ(java->getDownloadSize("http://h/x.apk"), "");
  // A failed method lookup leaves a Java exception pending, and further JNI calls would not be
  // allowed with it. This shows that the bridge cleared it.
  EXPECT_FALSE(env->ExceptionCheck());

  std::string calls = javaCalls();
  for (const char* want : {"recharge:3,370,55,1.0,金币60", "startSDKPay:9001,55,6,acc,600", "updateIcon:4,371,http://h/i.png",
                           "sendUserInfo:acc,昵称", "yiDongSMSResultOK:1", "isWithType:14", "startOtherApp:com.x.Game,acc",
                           "getStringConfig:sdk_name", "getEMEI", "isIpad"})
    EXPECT_NE(calls.find(want), std::string::npos) << want << " in " << calls;
  // Checked apart from the list above because the path is known only at run time.
  EXPECT_NE(calls.find("weiXinShare:2,霜月令,来玩,http://h/s?c=1," + storage() + "icon.png"), std::string::npos) << calls;
  // The storage folder is asked once.
  size_t first = calls.find("getIconPath");
  // The second search starts one character past the first hit, so any later request for the folder
  // would be found.
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(calls.find("getIconPath", first + 1), std::string::npos);
}

#endif

}  // namespace
