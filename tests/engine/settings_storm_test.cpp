// The settings store against the machine: a writer killed with SIGKILL at
// random moments, over and over, and a disk that fills up under it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings_store.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

using enginetest::TempDir;

constexpr int kAckFd = 3;

// What iteration i of the writer stores. Most iterations are one of the game's
// changes of several keys at once, each in one transaction: the coins it cost
// or brought under "userCoint" (shared, as in the game) and what they bought,
// every integer holding i and a flag that flips from one such change to the
// next. The others store an integer under one of seven keys and on every
// third a string of a length that varies, so pages split and fill.
struct Group {
  const char* what;
  std::vector<std::string> ints;
  std::string flag;  // empty for none
};
const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {"a win", {"userCoint", "game_level"}, "map2UnLocked"},
      {"a character bought", {"userCoint"}, "elephantLocked"},
      {"a pack bought", {"userCoint", "numberOfItemLeft", "numberOfItemRight"}, ""},
      {"an upgrade", {"userCoint", "SquirrelLevel"}, ""},
  };
  return g;
}
// The group iteration i writes, or null for a plain one.
const Group* groupOf(int64_t i) {
  const int64_t n = static_cast<int64_t>(groups().size()) + 1;
  const int64_t k = i % n;
  return k == 0 ? nullptr : &groups()[static_cast<size_t>(k - 1)];
}
bool flagOf(int64_t i) { return (i / 5) % 2 == 0; }

std::string intKey(int64_t i) { return "k" + std::to_string(i % 7); }
bool writesString(int64_t i) { return i % 3 == 0; }
std::string stringKey(int64_t i) { return "s" + std::to_string(i % 5); }
std::string stringValue(int64_t i) {
  return std::to_string(i) + ":" + std::string(static_cast<size_t>(i * 131 % 2000), 'x');
}
// The iteration a stored string came from, or -1.
int64_t iterationOf(const std::string& value) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos || colon == 0) return -1;
  const int64_t i = std::strtoll(value.substr(0, colon).c_str(), nullptr, 10);
  return stringValue(i) == value ? i : -1;
}

void writeIteration(SettingsStore& s, int64_t i) {
  if (const Group* g = groupOf(i)) {
    SettingsStore::Transaction tx(&s);
    for (const std::string& key : g->ints) s.setIntegerForKey(key, static_cast<int>(i));
    if (!g->flag.empty()) s.setBoolForKey(g->flag, flagOf(i));
    return;
  }
  s.setIntegerForKey(intKey(i), static_cast<int>(i));
  if (writesString(i)) s.setStringForKey(stringKey(i), stringValue(i));
}

// The writer, run before main() when the test binary is started again with
// PELVARO_STORM_CHILD set: writes iteration after iteration from
// PELVARO_STORM_FROM on, and after each one tells the parent on fd 3 that it
// has been committed, until it is killed.
const bool kWriter = [] {
  const char* path = std::getenv("PELVARO_STORM_CHILD");
  const char* from = std::getenv("PELVARO_STORM_FROM");
  if (!path || !from) return false;
  auto* s = new SettingsStore();  // never closed: the process is killed
  if (!s->open(path, nullptr)) _exit(2);
  for (int64_t i = std::strtoll(from, nullptr, 10);; ++i) {
    writeIteration(*s, i);
    if (write(kAckFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
  }
}();

// Starts the writer; returns its pid and the read end of its acknowledgements.
pid_t startWriter(const std::string& path, int64_t from, int& acks) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], kAckFd);
    if (fds[0] != kAckFd) close(fds[0]);
    if (fds[1] != kAckFd) close(fds[1]);
    setenv("PELVARO_STORM_CHILD", path.c_str(), 1);
    setenv("PELVARO_STORM_FROM", std::to_string(from).c_str(), 1);
    execl("/proc/self/exe", "engine_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  acks = fds[0];
  return pid;
}

// Reads whatever acknowledgements are there within `ms`; false at the end.
bool readAcks(int fd, int ms, int64_t& last, int64_t& count) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  int64_t buf[512];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  // A kill may cut an acknowledgement short; only whole ones count.
  for (ssize_t k = 0; k + static_cast<ssize_t>(sizeof(int64_t)) <= n;
       k += static_cast<ssize_t>(sizeof(int64_t))) {
    last = buf[k / static_cast<ssize_t>(sizeof(int64_t))];
    ++count;
  }
  return true;
}

}  // namespace

// Every value the writer said was committed is there after each kill, a change
// of several keys is there whole or not at all, and the file always opens
// clean: nothing lost, nothing half-made, nothing damaged.
TEST(SettingsStorm, EveryAcknowledgedValueSurvivesAKillAtAnyMoment) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  std::mt19937 rng(20240611);
  constexpr int kRounds = 120;
  std::map<std::string, int64_t> expected;  // key -> iteration whose value it holds
  std::map<std::string, bool> flags;        // the flags the groups left
  int64_t from = 1;
  int64_t acknowledged = 0;
  int killedBeforeAnyAck = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int acks = -1;
    const pid_t pid = startWriter(path, from, acks);
    ASSERT_GT(pid, 0);
    // A quarter of the kills land anywhere from start-up on (opening,
    // creating the file, the first commit); the rest among the writes.
    const bool early = rng() % 4 == 0;
    const auto delay = std::chrono::microseconds(early ? rng() % 80000 : rng() % 20000);
    int64_t last = from - 1, count = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!early && count == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      ASSERT_TRUE(readAcks(acks, 10, last, count)) << "the writer stopped by itself";
    const auto killAt = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < killAt) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          killAt - std::chrono::steady_clock::now());
      if (!readAcks(acks, static_cast<int>(left.count()) + 1, last, count)) break;
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself with " << status;
    while (readAcks(acks, 1000, last, count)) {
    }
    close(acks);
    if (count == 0) ++killedBeforeAnyAck;
    acknowledged += count;

    // Iterations up to `last` were committed; the next may have been, in part
    // if it was a plain one, wholly or not at all if it was a group.
    for (int64_t i = from; i <= last; ++i) {
      if (const Group* g = groupOf(i)) {
        for (const std::string& key : g->ints) expected[key] = i;
        if (!g->flag.empty()) flags[g->flag] = flagOf(i);
        continue;
      }
      expected[intKey(i)] = i;
      if (writesString(i)) expected[stringKey(i)] = i;
    }
    const int64_t maybe = last + 1;
    const Group* maybeGroup = groupOf(maybe);
    SettingsStore s;
    std::string warning;
    ASSERT_TRUE(s.open(path, &warning)) << warning;
    ASSERT_EQ(warning, "") << "the file was damaged";
    auto maybeWrote = [&](const std::string& key) {
      if (maybeGroup)
        return std::find(maybeGroup->ints.begin(), maybeGroup->ints.end(), key) !=
               maybeGroup->ints.end();
      return key == intKey(maybe) || (writesString(maybe) && key == stringKey(maybe));
    };
    for (auto& [key, i] : expected) {
      const int64_t got =
          key[0] == 's' ? iterationOf(s.getStringForKey(key, "")) : s.getIntegerForKey(key, -1);
      ASSERT_TRUE(got == i || (maybeWrote(key) && got == maybe))
          << key << " holds " << got << ", acknowledged " << i;
      i = got;
    }
    if (maybeGroup) {
      // All of it or none: every key it writes holds its value, or none does.
      const bool committed = s.getIntegerForKey(maybeGroup->ints[0], -1) == maybe;
      for (const std::string& key : maybeGroup->ints) {
        ASSERT_EQ(s.getIntegerForKey(key, -1) == maybe, committed)
            << maybeGroup->what << " was cut between \"" << maybeGroup->ints[0] << "\" and \""
            << key << "\"";
        if (committed) expected[key] = maybe;
      }
      if (committed && !maybeGroup->flag.empty()) flags[maybeGroup->flag] = flagOf(maybe);
    }
    for (const auto& [key, value] : flags) {
      ASSERT_EQ(s.getBoolForKey(key, !value), value)
          << key << " after " << s.getIntegerForKey("userCoint", -1);
    }
    from = last + 2;
  }
  EXPECT_GT(acknowledged, kRounds) << "the writer hardly wrote";
  EXPECT_LT(killedBeforeAnyAck, kRounds) << "every kill came before the first write";
}

// A settings write that cannot be committed leaves the last committed value
// on disk, warns once, and the game goes on with the new value in memory.
TEST(SettingsStorm, AFullDiskKeepsTheLastCommittedValueAndWarnsOnce) {
  TempDir dir;
  const std::string mnt = dir.file("small");
  fs::create_directories(mnt);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the full-disk case needs one";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mnt};

  const std::string path = mnt + "/settings.sqlite3";
  {
    SettingsStore s;
    ASSERT_TRUE(s.open(path, nullptr));
    s.setIntegerForKey("userCoint", 500);
    s.setStringForKey("game_type", "StoryLine");
    s.setIntegerForKey("game_level", 3);

    // Fill the disk to the last byte.
    const std::string filler = mnt + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);

    testing::internal::CaptureStderr();
    {
      // A win: none of it reaches the file.
      SettingsStore::Transaction win(&s);
      s.setIntegerForKey("userCoint", 8000);
      s.setIntegerForKey("game_level", 4);
      s.setBoolForKey("map4UnLocked", true);
      EXPECT_FALSE(win.commit());
    }
    EXPECT_EQ(s.getIntegerForKey("game_level", 0), 4);
    s.setIntegerForKey("userCoint", 9000);
    s.setStringForKey("game_type", std::string(3000, 'P'));
    s.setIntegerForKey("userCoint", 9001);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("could not save \"userCoint\""), std::string::npos) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    // The game plays on with what it set.
    EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 9001);
    EXPECT_EQ(s.getStringForKey("game_type", ""), std::string(3000, 'P'));
    s.close();
    fs::remove(filler);
  }
  SettingsStore again;
  std::string warning;
  ASSERT_TRUE(again.open(path, &warning)) << warning;
  EXPECT_EQ(warning, "") << "the file was damaged";
  EXPECT_EQ(again.getIntegerForKey("userCoint", 0), 500);
  EXPECT_EQ(again.getStringForKey("game_type", ""), "StoryLine");
  EXPECT_EQ(again.getIntegerForKey("game_level", 0), 3);
  EXPECT_FALSE(again.getBoolForKey("map4UnLocked", false));
}
