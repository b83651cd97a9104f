#include "shell/desktop_host.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

DesktopHost* DesktopHost::shared() {
  static DesktopHost host;
  return &host;
}

DesktopHost::~DesktopHost() { shutdown(); }

void DesktopHost::call(const HostMethod& method, const std::vector<int>& args) {
  std::string line = std::string("host: ") + method.wrapper + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += std::to_string(args[i]);
  }
  line += ")";
  std::fprintf(stderr, "%s\n", line.c_str());

  int coins = 0;
  {
    std::lock_guard<std::mutex> lock(recordMutex_);
    nlohmann::ordered_json entry;
    entry["call"] = method.wrapper;
    entry["args"] = args;
    calls_.push_back(std::move(entry));
    coins = grantCoins_;
  }
  if (coins > 0 && std::strcmp(method.wrapper, TAVIKJniHelper::kShowTopUp.wrapper) == 0) {
    grantLater(args.empty() ? 0 : args[0], coins);
  }
}

void DesktopHost::setGrantCoins(int coins) {
  std::lock_guard<std::mutex> lock(recordMutex_);
  grantCoins_ = coins;
}

int DesktopHost::grantCoins() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return grantCoins_;
}

nlohmann::ordered_json DesktopHost::calls() const {
  std::lock_guard<std::mutex> lock(recordMutex_);
  return calls_;
}

void DesktopHost::clear() {
  std::lock_guard<std::mutex> lock(recordMutex_);
  calls_ = nlohmann::ordered_json::array();
}

void DesktopHost::grantLater(int a, int coins) {
  std::lock_guard<std::mutex> lock(grantMutex_);
  if (stopping_) return;
  // A real payment completes on the host's own thread some time later; so does this one.
  grants_.emplace_back([this, a, coins] {
    {
      std::unique_lock<std::mutex> wait(grantMutex_);
      if (grantCv_.wait_for(wait, std::chrono::seconds(1), [this] { return stopping_; })) return;
    }
    TAVIKJniHelper::onSMSResultCallback(a, coins);
  });
}

void DesktopHost::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(grantMutex_);
    stopping_ = true;
    threads.swap(grants_);
  }
  grantCv_.notify_all();
  for (auto& t : threads) t.join();
  std::lock_guard<std::mutex> lock(grantMutex_);
  stopping_ = false;
}
