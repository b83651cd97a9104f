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

void DesktopHost::setGrantDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(grantMutex_);
  delay_ = delay;
}

int DesktopHost::workersStarted() const {
  std::lock_guard<std::mutex> lock(grantMutex_);
  return workersStarted_;
}

void DesktopHost::grantLater(int a, int coins) {
  std::lock_guard<std::mutex> lock(grantMutex_);
  if (stopping_) return;
  // A real payment completes on the host's own thread some time later; so does this one.
  queue_.push_back(Grant{std::chrono::steady_clock::now() + delay_, a, coins});
  if (!worker_.joinable()) {
    worker_ = std::thread(&DesktopHost::work, this);
    ++workersStarted_;
  }
  grantCv_.notify_all();
}

void DesktopHost::work() {
  std::unique_lock<std::mutex> lock(grantMutex_);
  for (;;) {
    grantCv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // Grants are queued in the order they fall due.
    const auto due = queue_.front().due;
    if (grantCv_.wait_until(lock, due, [this] { return stopping_; })) return;
    if (std::chrono::steady_clock::now() < due) continue;
    Grant g = queue_.front();
    queue_.pop_front();
    lock.unlock();
    TAVIKJniHelper::onSMSResultCallback(g.a, g.coins);
    lock.lock();
  }
}

void DesktopHost::shutdown() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(grantMutex_);
    stopping_ = true;
    queue_.clear();
    worker.swap(worker_);
  }
  grantCv_.notify_all();
  if (worker.joinable()) worker.join();
  std::lock_guard<std::mutex> lock(grantMutex_);
  stopping_ = false;
}
