// Backend: the phone's host: the bridge wrappers call static methods of the
// host's Java class, and the host's purchase result comes back through a
// native method. Needs that class in the app, found while the library loads.
// Cannot: tell the game whether a call arrived; a method the host lacks, or
// one that throws, is dropped.
#include <jni.h>

#include <cstdio>
#include <vector>

#include "shell/tavik_jni_helper.h"

namespace {

JavaVM* g_vm = nullptr;
// Found while the library loads, when the app's own class loader is current:
// a thread attached from native code later only sees the system class loader.
jclass g_bridge = nullptr;

// The calling thread's JNIEnv, attaching the thread for this call if the VM
// does not know it yet.
class ThreadEnv {
 public:
  ThreadEnv() {
    if (!g_vm) return;
    void* env = nullptr;
    jint rc = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
      if (g_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return;
      attached_ = true;
    } else if (rc != JNI_OK) {
      return;
    }
    env_ = static_cast<JNIEnv*>(env);
  }
  ~ThreadEnv() {
    if (attached_) g_vm->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;
  JNIEnv* get() const { return env_; }

 private:
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

class JniHost : public HostBackend {
 public:
  void call(const HostMethod& method, const std::vector<int>& args) override {
    ThreadEnv scoped;
    JNIEnv* env = scoped.get();
    if (!env) return;

    jclass cls = g_bridge;
    jclass localCls = nullptr;
    if (!cls) {
      localCls = env->FindClass(TAVIKJniHelper::kClassPath);
      if (!localCls) {
        env->ExceptionClear();
        return;
      }
      cls = localCls;
    }

    jmethodID id = env->GetStaticMethodID(cls, method.name, method.signature);
    if (!id) {
      // The host lacks this method: skip it.
      env->ExceptionClear();
    } else if (args.empty()) {
      env->CallStaticVoidMethod(cls, id);
    } else if (args.size() == 1) {
      env->CallStaticVoidMethod(cls, id, static_cast<jint>(args[0]));
    } else {
      env->CallStaticVoidMethod(cls, id, static_cast<jint>(args[0]), static_cast<jint>(args[1]));
    }
    // Whatever the host threw stays in the host; the game never waits on it.
    if (env->ExceptionCheck()) env->ExceptionClear();

    if (localCls) env->DeleteLocalRef(localCls);
  }
};

JniHost g_host;

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  g_vm = vm;
  void* raw = nullptr;
  if (vm->GetEnv(&raw, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  auto* env = static_cast<JNIEnv*>(raw);
  jclass cls = env->FindClass(TAVIKJniHelper::kClassPath);
  if (cls) {
    g_bridge = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
  } else {
    env->ExceptionClear();
  }
  TAVIKJniHelper::setBackend(&g_host);
  std::fprintf(stderr, "pelvaro: native library loaded\n");
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
  TAVIKJniHelper::setBackend(nullptr);
  void* raw = nullptr;
  if (g_bridge && vm->GetEnv(&raw, JNI_VERSION_1_6) == JNI_OK) {
    static_cast<JNIEnv*>(raw)->DeleteGlobalRef(g_bridge);
  }
  g_bridge = nullptr;
  g_vm = nullptr;
}

extern "C" JNIEXPORT void JNICALL Java_org_tavik_lib_TAVIKJniHelper_onSMSResultCallback(JNIEnv*,
                                                                                        jclass,
                                                                                        jint a,
                                                                                        jint b) {
  TAVIKJniHelper::onSMSResultCallback(static_cast<int>(a), static_cast<int>(b));
}
