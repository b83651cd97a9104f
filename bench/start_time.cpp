// From exec to the end of the first frame, headless: the game run with a
// script of one frame, then quit, again and again; the best and the median
// of the runs beside their goals (the first scene in 15 ms, a battle in 30).
// Where there is a display, the first frame of a real window too (100 ms):
// the clock stops when the game says, under --verbose, that the frame went
// to the window, so the window's teardown and the exit are not counted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// What the game (and the bare window) write on stderr once the first frame
// has gone to the window.
constexpr std::string_view kShownLine = "window: first frame shown\n";

// How a run's clock stops.
enum class Until {
  Exit,             // the process's exit
  ShownThenExit,    // the shown line; the run then ends by itself
  ShownThenSignal,  // the shown line; the run is then asked to quit (SIGTERM)
};

// Reads `fd` until `line` has come (true) or the pipe ends or nothing comes
// for `waitMs` (false).
bool readUntil(int fd, std::string_view line, int waitMs) {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    // Whole lines only, so the one wanted is not missed across two reads.
    for (size_t at = 0;;) {
      const size_t end = got.find('\n', at);
      if (end == std::string::npos) {
        got.erase(0, at);
        break;
      }
      if (std::string_view(got).substr(at, end + 1 - at) == line) return true;
      at = end + 1;
    }
  }
}

// One run of the game with `args`, output to /dev/null; its wall time to
// where `until` says, or a negative number when it could not start or failed.
double runOnce(const std::vector<std::string>& args, Until until = Until::Exit) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int err[2] = {-1, -1};
  if (until != Until::Exit && pipe2(err, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  if (until == Until::Exit)
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&files, err[1], 2);
  const double t0 = nowMs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (err[1] >= 0) close(err[1]);
  if (rc != 0) {
    if (err[0] >= 0) close(err[0]);
    return -1;
  }
  double ms = -1;
  bool shown = true;
  if (until != Until::Exit) {
    // A window that never shows its frame is a failed run, not a hang.
    shown = readUntil(err[0], kShownLine, 20000);
    ms = nowMs() - t0;
    if (!shown || until == Until::ShownThenSignal) kill(pid, SIGTERM);
  }
  // The pipe stays open until the exit: what the game still says after the
  // line (a few lines) fits in it, and a child that inherited it (a D-Bus
  // launcher) cannot hold the run up.
  int status = 0;
  const bool waited = waitpid(pid, &status, 0) == pid;
  if (err[0] >= 0) close(err[0]);
  if (!waited) return -1;
  if (until == Until::Exit) ms = nowMs() - t0;
  return shown && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void measure(const char* what, std::vector<std::string> args, double goalMs, int runs,
             Until until = Until::Exit) {
  runOnce(args, until);  // the files into the page cache
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double t = runOnce(args, until);
    if (t < 0) {
      std::printf("%s: the game failed, not measured\n", what);
      return;
    }
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s best %6.1f ms, median %6.1f ms", what, ms.front(), ms[ms.size() / 2]);
  // No goal: a figure to read the others by.
  if (goalMs > 0) std::printf("  (goal <= %.0f)%s", goalMs, ms.front() <= goalMs ? "" : "  OVER");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  char tmpl[] = "/tmp/pelvaro-start-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::printf("start time: no scratch folder, not measured\n");
    return 0;
  }
  const std::string dir = tmpl;
  const std::string script = dir + "/one-frame.script";
  std::ofstream(script) << "frames 1\nquit\n";
  const std::vector<std::string> base = {PELVARO_GAME, "--headless",  "--assets", PELVARO_ASSET_DIR,
                                         "--data-dir", dir + "/data", "--script", script};
  measure("headless, exec to the first frame:", base, 15, runs);
  std::vector<std::string> battle = base;
  battle.insert(battle.end(), {"--start", "GameScene"});
  measure("headless, exec to a battle's frame:", battle, 30, runs);
  // The same script in a real window, the clock stopped once its first
  // frame is out. The script's run opens no sound device and no gamepads;
  // the player's run (no script, asked to quit once the frame is out) opens
  // them right after that frame, so it runs the game's own loop to it.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    const std::vector<std::string> player = {PELVARO_GAME, "--verbose",  "--zoom",
                                             "2",          "--assets",   PELVARO_ASSET_DIR,
                                             "--data-dir", dir + "/data"};
    std::vector<std::string> window = player;
    window.insert(window.end(), {"--script", script});
    const int windowRuns = std::max(1, runs / 3);
    measure("window, exec to its first frame:", window, 100, windowRuns, Until::ShownThenExit);
    measure("  as a player starts it:", player, 100, windowRuns, Until::ShownThenSignal);
    measure("  a bare SDL window, the same:", {PELVARO_BARE_WINDOW}, 0, windowRuns,
            Until::ShownThenExit);
  } else {
    std::printf("window, exec to its first frame: no display, not measured (xvfb-run)\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
