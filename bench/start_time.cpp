// From exec to the end of the first frame, headless: the game run with a
// script of one frame, then quit, again and again; the best and the median
// of the runs beside their goals (the first scene in 15 ms, a battle in 30).
// Where there is a display, the first frame of a real window too (100 ms).
#include <fcntl.h>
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
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One run of the game with `args`, output to /dev/null; its wall time, or a
// negative number when it could not start or failed.
double runOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const double t0 = nowMs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const double ms = nowMs() - t0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void measure(const char* what, std::vector<std::string> args, double goalMs, int runs) {
  runOnce(args);  // the files into the page cache
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double t = runOnce(args);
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
  // The same script in a real window: its first frame drawn, shown and the
  // window closed again, so the figure is an upper bound of the first frame.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    std::vector<std::string> window = {PELVARO_GAME,  "--zoom",          "2",
                                       "--assets",    PELVARO_ASSET_DIR, "--data-dir",
                                       dir + "/data", "--script",        script};
    measure("window, exec to its first frame:", window, 100, std::max(1, runs / 3));
    measure("  a bare SDL window, the same:", {PELVARO_BARE_WINDOW}, 0, std::max(1, runs / 3));
  } else {
    std::printf("window, exec to its first frame: no display, not measured (xvfb-run)\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
