#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

using enginetest::TempDir;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void execSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// One value of a PRAGMA, read through a connection of its own.
std::string pragma(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string sql = std::string("PRAGMA ") + name;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

// The first column of the first row of a query.
std::string queryOne(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

// Every page sound, but the key index is another file's: it lists other rows.
// The quick check passes such a file, and an upsert then stores a key twice.
void makeIndexOutOfStep(const std::string& path) {
  const std::string schema =
      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);";
  execSql(path, (schema + "INSERT INTO settings VALUES ('userCoint', 'int', 500), "
                          "('soundPermiss', 'bool', 1);")
                    .c_str());
  const std::string other = path + ".other";
  execSql(other, (schema + "INSERT INTO settings VALUES ('userCoinx', 'int', 500), "
                           "('soundPermisx', 'bool', 1);")
                     .c_str());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const size_t pageSize = std::stoul(pragma(db, "page_size"));
  const size_t root =
      std::stoul(queryOne(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'"));
  sqlite3_close(db);
  std::string bytes = readFile(path);
  const std::string donor = readFile(other);
  fs::remove(other);
  ASSERT_GT(root, 1u);
  ASSERT_GE(bytes.size(), root * pageSize);
  ASSERT_EQ(donor.size(), bytes.size());
  bytes.replace((root - 1) * pageSize, pageSize, donor, (root - 1) * pageSize, pageSize);
  writeFile(path, bytes);
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(pragma(db, "quick_check"), "ok");
  sqlite3_close(db);
}

}  // namespace

// Keys and values that a careless store would mangle: quotes, SQL, unicode, an
// embedded NUL, an empty key.
TEST(SettingsStore, ValuesSurviveReopeningWithAwkwardKeysAndValues) {
  TempDir dir;
  const std::string path = dir.file("sub/folder/settings.sqlite3");
  const std::string nul("a\0b", 3);
  {
    SettingsStore s;
    std::string warning;
    ASSERT_TRUE(s.open(path, &warning));  // the folder is created
    EXPECT_EQ(warning, "");
    s.setIntegerForKey("userCoint", 500);
    s.setIntegerForKey("min", -2147483647 - 1);
    s.setBoolForKey("firstTime", false);
    s.setBoolForKey("on", true);
    s.setStringForKey("game_type", "PlayFree");
    s.setStringForKey("it's \"quoted\"", "'); DROP TABLE settings; --");
    s.setStringForKey("ключ-鍵-🔑", "значение 値 ✓");
    s.setStringForKey("", "empty key");
    s.setStringForKey("nul", nul);
    s.setStringForKey("blank", "");
    s.setIntegerForKey("userCoint", 480);  // replaces
  }
  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 480);
  EXPECT_EQ(s.getIntegerForKey("min", 0), -2147483647 - 1);
  EXPECT_FALSE(s.getBoolForKey("firstTime", true));
  EXPECT_TRUE(s.getBoolForKey("on", false));
  EXPECT_EQ(s.getStringForKey("game_type", "StoryLine"), "PlayFree");
  EXPECT_EQ(s.getStringForKey("it's \"quoted\"", ""), "'); DROP TABLE settings; --");
  EXPECT_EQ(s.getStringForKey("ключ-鍵-🔑", ""), "значение 値 ✓");
  EXPECT_EQ(s.getStringForKey("", "x"), "empty key");
  EXPECT_EQ(s.getStringForKey("nul", ""), nul);
  EXPECT_EQ(s.getStringForKey("blank", "default"), "");
  EXPECT_EQ(s.getIntegerForKey("never written", 7), 7);

  // Typed and sorted by key.
  nlohmann::ordered_json all = s.all();
  all.erase("nul");
  EXPECT_EQ(all.dump(),
            R"({"":"empty key","blank":"","firstTime":false,"game_type":"PlayFree",)"
            R"("it's \"quoted\"":"'); DROP TABLE settings; --","min":-2147483648,"on":true,)"
            R"("userCoint":480,"ключ-鍵-🔑":"значение 値 ✓"})");
}

// The file is kept in write-ahead-log mode, and only a change commits: another
// connection sees the data version move for a new value and not for the same
// one again.
TEST(SettingsStore, CommitsToTheLogAndOnlyWhenAValueChanges) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  s.setIntegerForKey("userCoint", 500);
  s.setBoolForKey("soundPermiss", true);
  s.setStringForKey("game_type", "PlayFree");

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(pragma(other, "journal_mode"), "wal");
  const std::string before = pragma(other, "data_version");
  s.setIntegerForKey("userCoint", 500);
  s.setBoolForKey("soundPermiss", true);
  s.setStringForKey("game_type", "PlayFree");
  EXPECT_EQ(pragma(other, "data_version"), before) << "the same values committed something";

  // A new value, or the same number under another type, does commit.
  struct Change {
    const char* what;
    void (*apply)(SettingsStore&);
  };
  const Change changes[] = {
      {"int", [](SettingsStore& st) { st.setIntegerForKey("userCoint", 501); }},
      {"bool", [](SettingsStore& st) { st.setBoolForKey("soundPermiss", false); }},
      {"string", [](SettingsStore& st) { st.setStringForKey("game_type", "StoryLine"); }},
      {"type", [](SettingsStore& st) { st.setBoolForKey("userCoint", true); }},
      {"new key", [](SettingsStore& st) { st.setIntegerForKey("hightScore", 0); }},
  };
  std::string last = before;
  for (const Change& c : changes) {
    c.apply(s);
    std::string now = pragma(other, "data_version");
    EXPECT_NE(now, last) << c.what;
    last = now;
  }
  sqlite3_close(other);

  s.close();
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_TRUE(s.getBoolForKey("userCoint", false));
  EXPECT_EQ(s.getIntegerForKey("hightScore", -1), 0);
}

// Writes in a transaction are seen at once by the store's own reads, by
// nobody else until it ends, and then as one commit; one inside another joins
// it; the same value again inside commits nothing.
TEST(SettingsStore, ATransactionCommitsItsWritesAsOne) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  s.setIntegerForKey("userCoint", 500);
  s.setIntegerForKey("game_level", 3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  auto stored = [&](const char* key) {
    return queryOne(other, std::string("SELECT value FROM settings WHERE key = '") + key + "'");
  };
  const std::string before = pragma(other, "data_version");
  const uint64_t commits = s.commitCount();
  {
    SettingsStore::Transaction win(&s);
    s.setIntegerForKey("userCoint", 620);
    {
      SettingsStore::Transaction inner(&s);
      s.setIntegerForKey("game_level", 4);
      EXPECT_TRUE(inner.commit());
    }
    s.setBoolForKey("map4UnLocked", true);
    EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 620);
    EXPECT_EQ(s.getIntegerForKey("game_level", 0), 4);
    EXPECT_EQ(stored("userCoint"), "500") << "seen before the end";
    EXPECT_EQ(stored("game_level"), "3") << "the inner one committed on its own";
    EXPECT_EQ(stored("map4UnLocked"), "");
  }
  EXPECT_EQ(stored("userCoint"), "620");
  EXPECT_EQ(stored("game_level"), "4");
  EXPECT_EQ(stored("map4UnLocked"), "1");
  EXPECT_NE(pragma(other, "data_version"), before);
  EXPECT_EQ(s.commitCount(), commits + 1);

  const std::string after = pragma(other, "data_version");
  {
    SettingsStore::Transaction again(&s);
    s.setIntegerForKey("userCoint", 620);
    s.setBoolForKey("map4UnLocked", true);
  }
  EXPECT_EQ(pragma(other, "data_version"), after) << "the same values committed something";
  EXPECT_EQ(s.commitCount(), commits + 1);
  sqlite3_close(other);

  s.close();
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 620);
  EXPECT_TRUE(s.getBoolForKey("map4UnLocked", false));
}

// The store kept in memory counts a transaction as one commit too; one that
// outlives the store's connection commits nothing onto the next one.
TEST(SettingsStore, ATransactionInMemoryOrAcrossACloseIsHarmless) {
  SettingsStore s;
  {
    SettingsStore::Transaction tx(&s);
    s.setIntegerForKey("userCoint", 1);
    s.setIntegerForKey("numberOfItemLeft", 3);
    EXPECT_TRUE(tx.commit());
    EXPECT_TRUE(tx.commit()) << "a second commit does nothing";
  }
  EXPECT_EQ(s.commitCount(), 1u);
  EXPECT_EQ(s.getIntegerForKey("numberOfItemLeft", 0), 3);

  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  ASSERT_TRUE(s.open(path, nullptr));
  {
    SettingsStore::Transaction stale(&s);
    s.setIntegerForKey("userCoint", 7);
    ASSERT_TRUE(s.open(path, nullptr));
    s.setIntegerForKey("userCoint", 8);  // a plain write of the new connection
    EXPECT_FALSE(stale.commit());
  }
  s.setIntegerForKey("game_level", 2);
  s.close();
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 8);
  EXPECT_EQ(s.getIntegerForKey("game_level", 0), 2);
}

// A write the file refused (another program held it) is tried again when the
// same value comes again, instead of being taken for already stored.
TEST(SettingsStore, AValueThatNeverReachedTheFileIsWrittenAgain) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  testing::internal::CaptureStderr();
  s.setIntegerForKey("userCoint", 77);  // waits for the lock, then gives up
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not save \"userCoint\""), std::string::npos) << err;
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 77);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  s.setIntegerForKey("userCoint", 77);
  s.close();
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 77);
}

TEST(SettingsStore, ReadingWithAnotherTypeGivesTheDefault) {
  SettingsStore s;  // in memory: the typing is the store's, not SQLite's
  s.setIntegerForKey("n", 1);
  s.setBoolForKey("b", true);
  s.setStringForKey("s", "1");
  EXPECT_FALSE(s.getBoolForKey("n", false));
  EXPECT_EQ(s.getStringForKey("n", "d"), "d");
  EXPECT_EQ(s.getIntegerForKey("b", 9), 9);
  EXPECT_EQ(s.getStringForKey("b", "d"), "d");
  EXPECT_EQ(s.getIntegerForKey("s", 9), 9);
  EXPECT_TRUE(s.getBoolForKey("s", true));
  // A write with a new type replaces the old value and its type.
  s.setStringForKey("n", "now a string");
  EXPECT_EQ(s.getIntegerForKey("n", -1), -1);
  EXPECT_EQ(s.getStringForKey("n", ""), "now a string");
}

// Rows another program (or a later version) wrote are kept in the file but read
// as absent rather than as garbage.
TEST(SettingsStore, RowsOfUnknownTypeOrBadValueReadAsAbsent) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  execSql(path,
          "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
          "INSERT INTO settings VALUES ('big', 'int', 9999999999);"
          "INSERT INTO settings VALUES ('txt', 'int', 'twelve');"
          "INSERT INTO settings VALUES ('odd', 'float', 1.5);"
          "INSERT INTO settings VALUES ('ok', 'int', 12);");
  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("big", -1), -1);
  EXPECT_EQ(s.getIntegerForKey("txt", -1), -1);
  EXPECT_EQ(s.getIntegerForKey("ok", -1), 12);
  EXPECT_EQ(s.all().dump(), R"({"ok":12})");
}

// The child half of the restart test, run before main() when the test binary
// is started again with PELVARO_SETTINGS_CHILD set: writes and leaves without
// closing the store, as a crash would.
const bool kChildDone = [] {
  const char* path = std::getenv("PELVARO_SETTINGS_CHILD");
  if (!path) return false;
  auto* s = new SettingsStore();  // never deleted: the process just ends
  if (!s->open(path, nullptr)) _exit(2);
  s->setIntegerForKey("userCoint", 1234);
  s->setBoolForKey("map2UnLocked", true);
  s->setStringForKey("game_type", "PlayFree");
  _exit(0);
}();

TEST(SettingsStore, ValuesSurviveAProcessThatNeverClosed) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    setenv("PELVARO_SETTINGS_CHILD", path.c_str(), 1);
    execl("/proc/self/exe", "engine_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  SettingsStore s;
  ASSERT_TRUE(s.open(path, nullptr));
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 1234);
  EXPECT_TRUE(s.getBoolForKey("map2UnLocked", false));
  EXPECT_EQ(s.getStringForKey("game_type", "StoryLine"), "PlayFree");
}

struct Damage {
  const char* name;
  void (*make)(const std::string& path);
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsMovedAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  const std::string path = dir.file("settings.sqlite3");
  GetParam().make(path);
  const std::string before = readFile(path);

  SettingsStore s;
  std::string warning;
  ASSERT_TRUE(s.open(path, &warning));
  const std::string aside = path + ".damaged-1";
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find(aside), std::string::npos) << warning;
  EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(readFile(aside), before) << "the damaged file is kept as it was";
  EXPECT_EQ(s.all().dump(), "{}");

  // The fresh store works and persists.
  s.setIntegerForKey("userCoint", 5);
  s.close();
  ASSERT_TRUE(s.open(path, &warning));
  EXPECT_EQ(warning, "");
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 5);

  // A second damaged file does not overwrite the first one kept.
  s.close();
  writeFile(path, "garbage again, not a database at all................................");
  ASSERT_TRUE(s.open(path, &warning));
  EXPECT_NE(warning.find(path + ".damaged-2"), std::string::npos) << warning;
  EXPECT_EQ(readFile(aside), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    ::testing::Values(Damage{"NotADatabase",
                             [](const std::string& p) {
                               writeFile(p, std::string(4096, 'x') + "this is not an SQLite file");
                             }},
                      Damage{"WrongTable",
                             [](const std::string& p) {
                               execSql(p, "CREATE TABLE settings (name TEXT, number INTEGER);");
                             }},
                      Damage{
                          "CorruptPages",
                          [](const std::string& p) {
                            execSql(
                                p,
                                "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
                                "type TEXT NOT NULL, value);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 400) INSERT INTO settings SELECT 'key' || i, 'string', "
                                "printf('%0200d', i) FROM n;");
                            // Scribble over the b-tree pages after the first.
                            std::string bytes = readFile(p);
                            ASSERT_GT(bytes.size(), 3u * 4096u);
                            for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x5a';
                            writeFile(p, bytes);
                          }},
                      Damage{"IndexOutOfStepWithItsTable", makeIndexOutOfStep}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(SettingsStore, UnusablePlaceFallsBackToMemoryWithAWarning) {
  TempDir dir;
  writeFile(dir.file("plain-file"), "x");
  // A folder cannot be made inside a plain file.
  const std::string path = dir.file("plain-file/pelvaro/settings.sqlite3");
  SettingsStore s;
  std::string warning;
  EXPECT_FALSE(s.open(path, &warning));
  EXPECT_FALSE(s.isPersistent());
  EXPECT_NE(warning.find("memory"), std::string::npos) << warning;
  s.setIntegerForKey("userCoint", 3);
  EXPECT_EQ(s.getIntegerForKey("userCoint", 0), 3);

  // A folder where the file should be: cannot be opened, is not "damaged".
  fs::create_directories(dir.file("dir.sqlite3"));
  EXPECT_FALSE(s.open(dir.file("dir.sqlite3"), &warning));
  EXPECT_NE(warning.find("memory"), std::string::npos) << warning;
  EXPECT_FALSE(fs::exists(dir.file("dir.sqlite3.damaged-1")));
  EXPECT_EQ(s.all().dump(), "{}");
}
