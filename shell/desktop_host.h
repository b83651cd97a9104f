// The host on a desktop or headless run. It sells nothing and shows no ads;
// what a player presses answers on screen: the score board of the best
// free-play runs, the quit dialog, a notice where the phone would sell coins,
// and the game's home page through the desktop's own handler. Every call is
// recorded for the harness (and told on stderr with --verbose). With a coin
// grant set, every coin-pack request is answered one second later, from the
// host's one worker thread, by a completed purchase of that many coins.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/score_board.h"
#include "shell/tavik_jni_helper.h"

// What the game adds to the desktop host: free-play runs recorded as they
// are played, and their recordings played back in the window. Both stand on
// the engine's recorder and replay player, which the shell does not reach.
class DesktopRuns {
 public:
  virtual ~DesktopRuns() = default;
  // The free-play battle now running ended (a game over) as `entry`: keep it
  // on the board with its recording, once the step is over.
  virtual void keep(const ScoreEntry& entry) = 0;
  // Plays the entry's recording in the window. False when it cannot, with
  // the picture of the note that says why.
  virtual bool watch(const ScoreEntry& entry, std::string& notePicture) = 0;
  // A recording plays: the host keeps nothing and launches nothing.
  virtual bool watching() const = 0;
};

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

  // Recording and playback of free-play runs; null for none (then a run's
  // score goes on the board without a recording). Not owned.
  void setRuns(DesktopRuns* runs) { runs_ = runs; }
  DesktopRuns* runs() const { return runs_; }

  // The date a board entry gets: the desktop's own clock, or a fixed one
  // (the harness, so that runs repeat). False for anything but YYYY-MM-DD.
  bool setDate(const std::string& date);
  void useClock();
  std::string date() const;

  // Under a script: no program is launched (a scripted run opens no
  // browser), and the date is fixed.
  void setScripted(bool scripted);
  bool scripted() const { return scripted_; }
  // Where the desktop's own handler of web addresses is looked for (PATH
  // unless a test sets another); empty for none.
  void setSearchPath(const std::string& path) {
    searchPath_ = path;
    searchPathSet_ = true;
  }
  // Opens `url` with xdg-open found on the search path, as its own program
  // with the address as its one argument (no shell); false if there is none
  // or it cannot be started.
  bool openAddress(const std::string& url);
  // The game's home page, from its metainfo.
  static const char* homePage();

  // Plays an entry of the board (its watch button).
  void watch(const ScoreEntry& entry);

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

  // Main loop only.
  void insertTop(int score);
  void moreGame();
  DesktopRuns* runs_ = nullptr;
  std::string fixedDate_;
  bool scripted_ = false;
  std::string searchPath_;
  bool searchPathSet_ = false;
  std::vector<int> launched_;  // handlers started, reaped once they are done
};
