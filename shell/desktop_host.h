// The host on a desktop or headless run: there are no ads, payments or
// leaderboards, so each call is logged on stderr and recorded for the harness.
// With a coin grant set, every coin-pack request is answered one second later,
// from the host's one worker thread, by a completed purchase of that many coins.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/tavik_jni_helper.h"

class DesktopHost : public HostBackend {
 public:
  // The process-wide desktop host, also the bridge's backend until another is set.
  static DesktopHost* shared();

  DesktopHost() = default;
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  void call(const HostMethod& method, const std::vector<int>& args) override;

  // Coins granted per coin-pack request; 0 turns the grant off.
  void setGrantCoins(int coins);
  int grantCoins() const;
  // Every call so far, oldest first: {"call": wrapper, "args": [...]}.
  nlohmann::ordered_json calls() const;
  void clear();
  // How long a grant takes to arrive (one second unless a test shortens it).
  void setGrantDelay(std::chrono::milliseconds delay);
  // Drops grants still waiting and joins the worker; a later grant starts it again.
  void shutdown();
  // Worker threads started so far (tests).
  int workersStarted() const;

 private:
  struct Grant {
    std::chrono::steady_clock::time_point due;
    int a;
    int coins;
  };
  void grantLater(int a, int coins);
  void work();

  mutable std::mutex recordMutex_;
  nlohmann::ordered_json calls_ = nlohmann::ordered_json::array();
  int grantCoins_ = 0;

  // The queue of grants, oldest first, and the one thread that pays them.
  mutable std::mutex grantMutex_;
  std::condition_variable grantCv_;
  std::deque<Grant> queue_;
  bool stopping_ = false;
  std::thread worker_;
  std::chrono::milliseconds delay_{1000};
  int workersStarted_ = 0;
};
