/*
 * Each wrapper passes its int arguments, with the constant that describes the host method, to
 * whatever backend getBackend finds at that moment. The only way back in is onSMSResultCallback,
 * which hands the host's two numbers on to EGScene.
 */
#include "shell/tavik_jni_helper.h"

#include "shell/desktop_host.h"
#include "shell/eg_scene.h"

const HostMethod TAVIKJniHelper::kHideAdmob{"hideAdmob", "hideAdmob", "()V"};
const HostMethod TAVIKJniHelper::kShowAdmob{"showAdmob", "showAdmob", "()V"};
const HostMethod TAVIKJniHelper::kShowPopup{"showPopup", "showPopup", "()V"};
// In JNI notation (II)V takes two ints and returns nothing, so the list built in showTopUp must
// hold exactly two.
const HostMethod TAVIKJniHelper::kShowTopUp{"showTopUp", "keyOnSMSRequest", "(II)V"};
const HostMethod TAVIKJniHelper::kInsertTop{"insertTop", "insertTopScore", "(I)V"};
const HostMethod TAVIKJniHelper::kShowDialog{"showDialog", "showDialogQuit", "()V"};
const HostMethod TAVIKJniHelper::kShowTop{"showTop", "showTopOnline", "()V"};
const HostMethod TAVIKJniHelper::kMoreGame{"moreGame", "moreGame", "()V"};

namespace {
HostBackend* g_backend = nullptr;
}  // namespace

// The installer keeps the object alive while it is set; null brings the desktop host back.
void TAVIKJniHelper::setBackend(HostBackend* backend) { g_backend = backend; }

HostBackend* TAVIKJniHelper::getBackend() { return g_backend ? g_backend : DesktopHost::shared(); }

void TAVIKJniHelper::hideAdmob() { getBackend()->call(kHideAdmob, {}); }
void TAVIKJniHelper::showAdmob() { getBackend()->call(kShowAdmob, {}); }
void TAVIKJniHelper::showPopup() { getBackend()->call(kShowPopup, {}); }
void TAVIKJniHelper::showTopUp(int a, int b) { getBackend()->call(kShowTopUp, {a, b}); }
void TAVIKJniHelper::insertTop(int score) { getBackend()->call(kInsertTop, {score}); }
void TAVIKJniHelper::showDialog() { getBackend()->call(kShowDialog, {}); }
void TAVIKJniHelper::showTop() { getBackend()->call(kShowTop, {}); }
void TAVIKJniHelper::moreGame() { getBackend()->call(kMoreGame, {}); }

void TAVIKJniHelper::onSMSResultCallback(int a, int b) { EGScene::postPurchaseResult(a, b); }
