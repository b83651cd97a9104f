// The JNI host against a real JVM: the game's library is loaded by Java, the
// wrappers reach the Java bridge class by name and signature, and a purchase
// fired from a Java thread reaches the running scene on the main loop.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../shell/purchase_scene.h"
#include "engine/director.h"
#include "shell/eg_scene.h"
#include "shell/tavik_jni_helper.h"

namespace {

// Both are filled in by JvmEnvironment::SetUp. A JNIEnv belongs to one thread, so g_env may be
// used only on the main thread, which created the JVM; another thread has to ask g_vm for its own.
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The option keeps only a pointer into this string, so the string has to outlive
    // JNI_CreateJavaVM.
    std::string classPath = std::string("-Djava.class.path=") + PELVARO_JNI_CLASSES;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    // Fatal on JNI misuse: a pending exception left behind, a bad reference.
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the JVM doesn't know makes creation fail instead of being dropped, so the tests
    // can't run without the checks asked for above.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&g_vm, &env, &args), JNI_OK);
    g_env = static_cast<JNIEnv*>(env);
  }
  // The JVM cannot be created again in this process, so it is left running.
};

jclass bridge() {
  jclass cls = g_env->FindClass("org/tavik/lib/TAVIKJniHelper");
  EXPECT_NE(cls, nullptr);
  return cls;
}

// Calls a static void method of the bridge class. The variable arguments go to the JVM unchecked,
// so their types must match sig exactly: a jint for each I, a jstring for a String. A missing
// method or a Java exception fails the test, but the ASSERT leaves only this function and the
// caller carries on.
void callJava(const char* name, const char* sig, ...) {
  jclass cls = bridge();
  jmethodID id = g_env->GetStaticMethodID(cls, name, sig);
  ASSERT_NE(id, nullptr) << name;
  va_list ap;
  va_start(ap, sig);
  g_env->CallStaticVoidMethodV(cls, id, ap);
  va_end(ap);
  if (g_env->ExceptionCheck()) {
    // Describing the exception also clears it, which makes the JNI calls that follow legal again.
    g_env->ExceptionDescribe();
    ADD_FAILURE() << "Java threw in " << name;
  }
  g_env->DeleteLocalRef(cls);
}

void loadGameLibrary() {
  // One process holds the library once, so the load happens for the first test and later ones
  // return at once.
  static bool loaded = false;
  if (loaded) return;
  jstring path = g_env->NewStringUTF(PELVARO_JNI_LIBRARY);
  callJava("loadNative", "(Ljava/lang/String;)V", path);
  g_env->DeleteLocalRef(path);
  loaded = true;
}

// Fetches what the Java side has recorded, oldest first, as "method arguments on thread". Taking
// the record also empties it, so each call sees only what came since the last one.
std::vector<std::string> takeCalls() {
  jclass cls = bridge();
  jmethodID id = g_env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
  auto array = static_cast<jobjectArray>(g_env->CallStaticObjectMethod(cls, id));
  std::vector<std::string> out;
  if (g_env->ExceptionCheck() || !array) {
    g_env->ExceptionDescribe();
    ADD_FAILURE() << "takeCalls threw";
    return out;
  }
  jsize n = g_env->GetArrayLength(array);
  for (jsize i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(g_env->GetObjectArrayElement(array, i));
    if (g_env->ExceptionCheck()) g_env->ExceptionDescribe();
    const char* chars = g_env->GetStringUTFChars(s, nullptr);
    out.emplace_back(chars);
    g_env->ReleaseStringUTFChars(s, chars);
    // The main thread is native and never returns to Java, so local references pile up unless they
    // are deleted by hand.
    g_env->DeleteLocalRef(s);
  }
  g_env->DeleteLocalRef(array);
  g_env->DeleteLocalRef(cls);
  return out;
}

class JniHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadGameLibrary();
    // Throws away what an earlier test left in the record, so each test compares only its own
    // calls.
    takeCalls();
  }
};

TEST_F(JniHostTest, LoadingInstallsTheJniBackend) {
  // The desktop host would log instead; the JVM would then record nothing.
  TAVIKJniHelper::moreGame();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{"moreGame on main"});
}

// Eight calls go out and seven are recorded: showDialog leaves no entry and doesn't disturb the
// calls after it.
TEST_F(JniHostTest, EveryWrapperReachesItsMethodAndAMissingOneIsSkipped) {
  TAVIKJniHelper::hideAdmob();
  TAVIKJniHelper::showAdmob();
  TAVIKJniHelper::showPopup();
  TAVIKJniHelper::showTopUp(0, 3);
  TAVIKJniHelper::insertTop(-12345);
  TAVIKJniHelper::showDialog();  // the class has it only with another signature
  TAVIKJniHelper::showTop();
  TAVIKJniHelper::moreGame();
  // A failed method lookup leaves a Java exception pending, so this holds only if the wrapper
  // cleared it.
  EXPECT_FALSE(g_env->ExceptionCheck());
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             "hideAdmob on main",
                             "showAdmob on main",
                             "showPopup on main",
                             "keyOnSMSRequest 0 3 on main",
                             "insertTopScore -12345 on main",
                             "showTopOnline on main",
                             "moreGame on main",
                         }));
}

// The Java method records itself before it throws, so showPopup still appears in the list. With
// the exception cleared, hideAdmob gets through as usual.
TEST_F(JniHostTest, AHostExceptionIsClearedAndLaterCallsStillWork) {
  callJava("throwOnNextCall", "()V");
  TAVIKJniHelper::showPopup();
  EXPECT_FALSE(g_env->ExceptionCheck());
  TAVIKJniHelper::hideAdmob();
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showPopup on main", "hideAdmob on main"}));
}

TEST_F(JniHostTest, ANativeThreadIsAttachedForTheCallAndDetachedAfter) {
  // Starts at a value the check below rejects, so the test can't pass unless the thread got as far
  // as GetEnv.
  jint afterCall = JNI_OK;
  std::thread t([&] {
    TAVIKJniHelper::showTopUp(4, 5);
    void* env = nullptr;
    // GetEnv only reports the thread's state and doesn't attach it, so JNI_EDETACHED means the
    // wrapper undid its own attachment.
    afterCall = g_vm->GetEnv(&env, JNI_VERSION_1_6);
  });
  t.join();
  EXPECT_EQ(afterCall, JNI_EDETACHED);
  std::vector<std::string> calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The JVM picks the attached thread's name, so only the text before it is compared, and the next
  // check rules out main.
  EXPECT_EQ(calls[0].rfind("keyOnSMSRequest 4 5 on ", 0), 0u) << calls[0];
  EXPECT_NE(calls[0], "keyOnSMSRequest 4 5 on main");
}

using gametest::PurchaseScene;

TEST_F(JniHostTest, APurchaseFromAJavaThreadReachesTheSceneOnTheMainLoop) {
  auto* director = eng::Director::getInstance();
  auto* scene = PurchaseScene::create();
  director->runWithScene(scene);
  director->step();

  // The casts keep the variable arguments at the width the two I's in the signature call for.
  callJava("purchaseFromJavaThread", "(II)V", static_cast<jint>(1), static_cast<jint>(300));
  // Queued, not delivered on the Java thread.
  EXPECT_TRUE(scene->results.empty());
  director->step();
  ASSERT_EQ(scene->results.size(), 1u);
  EXPECT_EQ(scene->results[0], std::make_pair(1, 300));
  // The callback has to run on the thread that steps the director, not on the Java thread that
  // reported the purchase.
  EXPECT_EQ(scene->threads[0], std::this_thread::get_id());
  director->reset();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new JvmEnvironment);
  // The JVM is created in here, before the first test, so nothing may use g_env earlier.
  return RUN_ALL_TESTS();
}
