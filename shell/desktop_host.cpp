// Backend: the host on a desktop or headless run. Needs xdg-open on PATH to
// open the game's page (without it the page shows the address). Cannot: sell
// coins or show ads; a coin pack is answered by a notice, or by --grant-coins.
#include "shell/desktop_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/verbose.h"
#include "shell/desktop_pages.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"

extern char** environ;

namespace {

bool same(const HostMethod& method, const HostMethod& wrapper) {
  return std::strcmp(method.wrapper, wrapper.wrapper) == 0;
}

}  // namespace

DesktopHost* DesktopHost::shared() {
  static DesktopHost host;
  return &host;
}

DesktopHost::~DesktopHost() { shutdown(); }

void DesktopHost::call(const HostMethod& method, const std::vector<int>& args) {
  if (eng::isVerbose()) {
    std::string line = std::string("host: ") + method.wrapper + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ", ";
      line += std::to_string(args[i]);
    }
    line += ")";
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  int coins = 0;
  {
    std::lock_guard<std::mutex> lock(recordMutex_);
    nlohmann::ordered_json entry;
    entry["call"] = method.wrapper;
    entry["args"] = args;
    calls_.push_back(std::move(entry));
    coins = grantCoins_;
  }
  // No ads on the desktop: showAdmob, hideAdmob and showPopup do nothing.
  if (same(method, TAVIKJniHelper::kShowTopUp)) {
    // A grant stands in for a payment, as it always has for tests; without
    // one the player is told where coins come from here.
    if (coins > 0)
      grantLater(args.empty() ? 0 : args[0], coins);
    else
      DesktopPage::openTopUpNotice();
  } else if (same(method, TAVIKJniHelper::kInsertTop)) {
    insertTop(args.empty() ? 0 : args[0]);
  } else if (same(method, TAVIKJniHelper::kShowDialog)) {
    DesktopPage::openQuitDialog();
  } else if (same(method, TAVIKJniHelper::kShowTop)) {
    SceneTable::replaceWithFade(SceneName::kScoreBoardScene);
  } else if (same(method, TAVIKJniHelper::kMoreGame)) {
    moreGame();
  }
}

void DesktopHost::insertTop(int score) {
  // A recording being watched ends as it ended when it was played: its score
  // is on the board already.
  if (runs_ && runs_->watching()) return;
  ScoreEntry entry;
  entry.score = score;
  const int pilot = Settings::curretCharacter.get();
  entry.pilot = pilot >= 1 && pilot <= 3 ? pilot : 1;
  entry.level = Settings::characterLevel(entry.pilot).get();
  entry.date = date();
  if (runs_) {
    runs_->keep(entry);
    return;
  }
  std::string error;
  if (!ScoreBoard::shared().record(0, entry, "", &error) && !error.empty())
    std::fprintf(stderr, "score board: cannot keep the run (%s)\n", error.c_str());
}

void DesktopHost::moreGame() {
  // A script or a replay launches nothing outside the game.
  const bool opened = !scripted_ && !(runs_ && runs_->watching()) && openAddress(homePage());
  DesktopPage::openMoreGames(opened, homePage());
}

const char* DesktopHost::homePage() { return PELVARO_HOMEPAGE; }

bool DesktopHost::openAddress(const std::string& url) {
  // Handlers started earlier are done by now, mostly: no zombies left over.
  for (auto it = launched_.begin(); it != launched_.end();) {
    int status = 0;
    if (waitpid(*it, &status, WNOHANG) != 0)
      it = launched_.erase(it);
    else
      ++it;
  }
  std::string path = searchPathSet_ ? searchPath_ : "";
  if (!searchPathSet_) {
    const char* env = std::getenv("PATH");
    path = env ? env : "";
  }
  std::string handler;
  for (size_t at = 0; at <= path.size() && handler.empty();) {
    size_t colon = path.find(':', at);
    if (colon == std::string::npos) colon = path.size();
    const std::string dir = path.substr(at, colon - at);
    at = colon + 1;
    // Only absolute folders: an empty or relative entry would mean the
    // current folder, whatever happens to lie there.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir + "/xdg-open";
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      handler = candidate;
  }
  if (handler.empty()) return false;

  // Its own program with the address as its one argument: no shell reads it.
  // What it prints is its own business, not the game's standard error.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string arg0 = "xdg-open", arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, handler.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) {
    std::fprintf(stderr, "more games: cannot start %s (%s)\n", handler.c_str(), std::strerror(rc));
    return false;
  }
  launched_.push_back(pid);
  return true;
}

bool DesktopHost::setDate(const std::string& date) {
  if (!isBoardDate(date)) return false;
  fixedDate_ = date;
  return true;
}

void DesktopHost::useClock() { fixedDate_.clear(); }

void DesktopHost::setScripted(bool scripted) {
  scripted_ = scripted;
  if (!scripted) useClock();
}

std::string DesktopHost::date() const {
  if (!fixedDate_.empty()) return fixedDate_;
  // The host's clock, not the game's: the game itself never reads it.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char buf[16] = "2000-01-01";
  if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

void DesktopHost::watch(const ScoreEntry& entry) {
  std::string note = "watchMissing.png";
  if (entry.recording.empty() || !runs_ || !runs_->watch(entry, note)) DesktopPage::openNote(note);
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
    // Handed to the main loop by now: a scripted run may go on.
    if (eng::isVerbose()) std::fprintf(stderr, "host: paid %d coins\n", g.coins);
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
