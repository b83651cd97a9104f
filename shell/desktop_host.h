// The host on a desktop or headless run: there are no ads, payments or
// leaderboards, so each call is logged on stderr and recorded for the harness.
// With a coin grant set, every coin-pack request is answered one second later,
// from a thread of its own, by a completed purchase of that many coins.
#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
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
  // Drops grants still waiting and joins their threads.
  void shutdown();

 private:
  void grantLater(int a, int coins);

  mutable std::mutex recordMutex_;
  nlohmann::ordered_json calls_ = nlohmann::ordered_json::array();
  int grantCoins_ = 0;

  std::mutex grantMutex_;
  std::condition_variable grantCv_;
  bool stopping_ = false;
  std::vector<std::thread> grants_;
};
