// FileUtils' whole-file writer: a durable write is on the disk before it
// returns, and a sync that fails is a failed write with nothing left behind.
#include "engine/file_utils.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "temp_dir.h"

namespace {

// What this program's fsync calls saw: the files synced, and one whose sync
// is made to fail as a full or broken disk would.
std::mutex g_fsyncSeenMutex;
std::set<std::string> g_fsyncSeen;
std::string g_fsyncFailing;

std::string fsyncPathOf(int fd) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string fsyncCanonical(const std::string& path) {
  return std::filesystem::weakly_canonical(path).string();
}

}  // namespace

// The engine is linked in statically, so its fsync calls land here; the
// real one still runs for every other file (the settings database's too).
extern "C" int fsync(int fd) {
  const std::string path = fsyncPathOf(fd);
  {
    std::lock_guard<std::mutex> lock(g_fsyncSeenMutex);
    g_fsyncSeen.insert(path);
    if (!g_fsyncFailing.empty() && path == g_fsyncFailing) {
      errno = EIO;
      return -1;
    }
  }
  using Sync = int (*)(int);
  static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
  return real ? real(fd) : 0;
}

namespace {

bool fsyncWasSeen(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_fsyncSeenMutex);
  return g_fsyncSeen.count(fsyncCanonical(path)) > 0;
}

TEST(FileUtilsWrite, OnlyADurableWriteIsSynced) {
  struct Case {
    const char* name;
    bool durable;
  } cases[] = {{"plain.bin", false}, {"durable.bin", true}};
  enginetest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::WriteOptions how;
    how.durable = c.durable;
    std::string why;
    ASSERT_TRUE(eng::FileUtils::writeFile(dir.file(c.name), "a recording", &why, how)) << why;
    std::string back;
    ASSERT_TRUE(eng::FileUtils::readFile(dir.file(c.name), back, 1024));
    EXPECT_EQ(back, "a recording");
    EXPECT_EQ(fsyncWasSeen(dir.file(c.name)), c.durable);
  }
}

TEST(FileUtilsWrite, ASyncThatFailsIsAFailedWrite) {
  enginetest::TempDir dir;
  const std::string path = dir.file("incoming.replay");
  {
    std::lock_guard<std::mutex> lock(g_fsyncSeenMutex);
    g_fsyncFailing = fsyncCanonical(path);
  }
  eng::WriteOptions how;
  how.durable = how.ownOnly = true;
  std::string why;
  const bool ok = eng::FileUtils::writeFile(path, "a recording", &why, how);
  {
    std::lock_guard<std::mutex> lock(g_fsyncSeenMutex);
    g_fsyncFailing.clear();
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, std::strerror(EIO));
  EXPECT_FALSE(std::filesystem::exists(path)) << "a file that may not be whole was left";
}

}  // namespace
