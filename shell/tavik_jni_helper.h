// The bridge to the host application around the game: ads, coin packs, the
// leaderboard, the quit dialog and links to other games. Each wrapper asks the
// installed backend to call one static method of the host's bridge class; no
// result is read and the game never waits.
#pragma once

#include <vector>

// One host method: the game's wrapper name and the host's name and signature.
struct HostMethod {
  const char* wrapper;
  const char* name;
  const char* signature;
};

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  // Calls the host method with these int arguments; skips a method the host lacks.
  virtual void call(const HostMethod& method, const std::vector<int>& args) = 0;
};

class TAVIKJniHelper {
 public:
  // The host's bridge class.
  static constexpr const char* kClassPath = "org/tavik/lib/TAVIKJniHelper";

  static const HostMethod kHideAdmob;
  static const HostMethod kShowAdmob;
  static const HostMethod kShowPopup;
  static const HostMethod kShowTopUp;
  static const HostMethod kInsertTop;
  static const HostMethod kShowDialog;
  static const HostMethod kShowTop;
  static const HostMethod kMoreGame;

  static void hideAdmob();
  static void showAdmob();
  static void showPopup();
  // Requests a coin pack; the game always asks for (0, 3).
  static void showTopUp(int a, int b);
  static void insertTop(int score);
  static void showDialog();
  static void showTop();
  static void moreGame();

  // The host's purchase result (any thread): carried onto the main loop and
  // handed to the running scene there.
  static void onSMSResultCallback(int a, int b);

  // Not owned. With none installed the calls go to a desktop host that only logs
  // and records them.
  static void setBackend(HostBackend* backend);
  static HostBackend* getBackend();
};
