// A stand-in for the phone host's bridge class: it records every call the game
// makes, so the native side can be checked against a real JVM.
package org.tavik.lib;

import java.util.ArrayList;
import java.util.List;

public class TAVIKJniHelper {
  private static final List<String> calls = new ArrayList<>();
  private static boolean throwNext = false;

  private static synchronized void record(String call) {
    calls.add(call + " on " + Thread.currentThread().getName());
    if (throwNext) {
      throwNext = false;
      throw new IllegalStateException("host failure");
    }
  }

  public static synchronized String[] takeCalls() {
    String[] out = calls.toArray(new String[0]);
    calls.clear();
    return out;
  }

  public static synchronized void throwOnNextCall() {
    throwNext = true;
  }

  public static void hideAdmob() {
    record("hideAdmob");
  }

  public static void showAdmob() {
    record("showAdmob");
  }

  public static void showPopup() {
    record("showPopup");
  }

  public static void keyOnSMSRequest(int item, int pack) {
    record("keyOnSMSRequest " + item + " " + pack);
  }

  public static void insertTopScore(int score) {
    record("insertTopScore " + score);
  }

  // Deliberately not "()V": the game looks it up by signature and must skip it.
  public static void showDialogQuit(int unused) {
    record("showDialogQuit(int)");
  }

  public static void showTopOnline() {
    record("showTopOnline");
  }

  public static void moreGame() {
    record("moreGame");
  }

  private static native void onSMSResultCallback(int result, int coins);

  // Loads the game's native library the way the app does, so JNI_OnLoad runs.
  public static void loadNative(String path) {
    System.load(path);
  }

  // The payment finishes on a thread of the host's own.
  public static void purchaseFromJavaThread(final int result, final int coins)
      throws InterruptedException {
    Thread t = new Thread(() -> onSMSResultCallback(result, coins), "host-payment");
    t.start();
    t.join();
  }
}
