#include "shell/score_board.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings_store.h"
#include "game_test_support.h"

namespace {

namespace fs = std::filesystem;

// The board on the disk and in memory keeps the same rules.
class ScoreBoardTest : public gametest::GameTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (onDisk()) open();
  }
  bool onDisk() const { return GetParam(); }
  void open() {
    std::string warning;
    ASSERT_TRUE(eng::SettingsStore::getInstance()->open((dir_ / "data/settings.sqlite3").string(),
                                                        &warning))
        << warning;
  }
  fs::path runs() const { return dir_ / "data/runs"; }
  static ScoreEntry run(int score, int pilot = 1) {
    ScoreEntry e;
    e.score = score;
    e.pilot = pilot;
    e.level = 2;
    e.date = "2024-03-0" + std::to_string(pilot);
    return e;
  }
  ScoreBoard& board() { return ScoreBoard::shared(); }
  std::vector<int> scores() {
    std::vector<int> out;
    for (const ScoreEntry& e : board().entries()) out.push_back(e.score);
    return out;
  }
  std::string recordingOf(const ScoreEntry& e) {
    std::string text, error;
    EXPECT_TRUE(board().readRecording(e, text, &error)) << error;
    return text;
  }
  size_t filesInRuns() const {
    std::error_code ec;
    size_t n = 0;
    for (const auto& f : fs::directory_iterator(runs(), ec)) {
      (void)f;
      ++n;
    }
    return n;
  }
};

TEST_P(ScoreBoardTest, KeepsTheTenBestAndTheirRecordingsOnly) {
  // Twelve runs; of equal scores the earlier stays first.
  const int played[] = {50, 90, 10, 90, 70, 30, 20, 60, 80, 40, 5, 100};
  for (int i = 0; i < 12; ++i)
    board().record(0, run(played[i], 1 + i % 3), "run " + std::to_string(i) + "\n");
  EXPECT_EQ(scores(), (std::vector<int>{100, 90, 90, 80, 70, 60, 50, 40, 30, 20}));
  const std::vector<ScoreEntry> now = board().entries();
  // The first 90 was played second, the other fourth.
  EXPECT_EQ(recordingOf(now[1]), "run 1\n");
  EXPECT_EQ(recordingOf(now[2]), "run 3\n");
  EXPECT_EQ(recordingOf(now[0]), "run 11\n");
  EXPECT_EQ(now[0].pilot, 3);
  EXPECT_EQ(now[0].date, "2024-03-03");
  // The runs of 10 and 5 fell off or never entered: no file of theirs stays.
  if (onDisk()) {
    EXPECT_EQ(filesInRuns(), 10u);
  }
}

TEST_P(ScoreBoardTest, AFullBoardTakesOnlyABetterScoreAndDropsTheLowest) {
  for (int s = 1; s <= 10; ++s) board().record(0, run(s * 10), "r" + std::to_string(s));
  struct Case {
    int score;
    bool enters;
    int lowestAfter;
  };
  const Case cases[] = {{9, false, 10}, {10, false, 10}, {11, true, 11}, {500, true, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(board().wouldEnter(c.score), c.enters);
    const long long id = board().record(0, run(c.score), "new");
    EXPECT_EQ(id != 0, c.enters);
    EXPECT_EQ(board().entries().size(), 10u);
    EXPECT_EQ(board().entries().back().score, c.lowestAfter);
    if (onDisk()) {
      EXPECT_EQ(filesInRuns(), 10u);
    }
  }
  if (onDisk()) {
    // The 10 went for the 11, the 11 for the 500; the 20 stays.
    EXPECT_FALSE(fs::exists(runs() / "run-1.replay"));
    EXPECT_FALSE(fs::exists(runs() / "run-11.replay"));
    EXPECT_TRUE(fs::exists(runs() / "run-2.replay"));
  }
}

// A run that goes on after a rebirth raises its own entry and recording.
TEST_P(ScoreBoardTest, RaisingAnEntryKeepsOneRowAndItsFile) {
  const long long id = board().record(0, run(40), "first part\n");
  ASSERT_NE(id, 0);
  EXPECT_EQ(board().record(id, run(95), "first part\nand the rest\n"), id);
  const std::vector<ScoreEntry> now = board().entries();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].score, 95);
  EXPECT_EQ(recordingOf(now[0]), "first part\nand the rest\n");
  if (onDisk()) {
    EXPECT_EQ(filesInRuns(), 1u);
  }
}

// A recording made as it is written: kept as handed over, in parts; one
// that cannot be made whole, or would be larger than the board reads back,
// keeps nothing (no row, no file, not even the incoming one), and an entry
// it would have raised keeps its file.
TEST_P(ScoreBoardTest, ARecordingMadeAsItIsWrittenIsKeptWholeOrNotAtAll) {
  const std::string block(1u << 20, 'x');
  auto parts = [&](size_t n, bool fails) {
    return [&block, n, fails](const ScoreBoard::RecordingSink& sink) {
      for (size_t i = 0; i < n; ++i)
        if (!sink(block.data(), block.size())) return false;
      return !fails && sink("end\n", 4);
    };
  };
  const long long id = board().record(0, run(40), ScoreBoard::RecordingWriter(parts(3, false)));
  ASSERT_NE(id, 0);
  ASSERT_EQ(board().entries().size(), 1u);
  EXPECT_EQ(recordingOf(board().entries()[0]), block + block + block + "end\n");

  struct Case {
    const char* what;
    size_t blocks;
    bool fails;
    const char* error;
  };
  const Case cases[] = {
      {"cut short", 2, true, "incomplete"},
      {"too large", (ScoreBoard::kMaxRecordingBytes >> 20) + 1, false, "larger than the board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(
        board().record(0, run(50), ScoreBoard::RecordingWriter(parts(c.blocks, c.fails)), &error),
        0);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(scores(), std::vector<int>{40});
    EXPECT_EQ(board().record(id, run(60), ScoreBoard::RecordingWriter(parts(c.blocks, c.fails))),
              0);
    EXPECT_EQ(scores(), std::vector<int>{40});
    EXPECT_EQ(recordingOf(board().entries()[0]).size(), 3 * block.size() + 4);
    if (onDisk()) {
      EXPECT_EQ(filesInRuns(), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, ScoreBoardTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "OnDisk" : "InMemory";
                         });

class ScoreBoardFileTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    reopen();
  }
  void reopen() {
    std::string warning;
    ASSERT_TRUE(eng::SettingsStore::getInstance()->open((dir_ / "data/settings.sqlite3").string(),
                                                        &warning))
        << warning;
  }
  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(eng::SettingsStore::getInstance()->database(), sql.c_str(), nullptr,
                           nullptr, &err),
              SQLITE_OK)
        << (err ? err : "");
    sqlite3_free(err);
  }
  fs::path runs() const { return dir_ / "data/runs"; }
  static ScoreEntry run(int score) {
    ScoreEntry e;
    e.score = score;
    e.date = "2024-01-01";
    return e;
  }
};

TEST_F(ScoreBoardFileTest, EntriesOutliveTheGame) {
  ScoreBoard::shared().record(0, run(12), "a\n");
  ScoreBoard::shared().record(0, run(34), "b\n");
  eng::SettingsStore::getInstance()->close();
  reopen();
  const std::vector<ScoreEntry> now = ScoreBoard::shared().entries();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].score, 34);
  EXPECT_EQ(now[0].recording, "run-2.replay");
  EXPECT_EQ(ScoreBoard::shared().runsFolder(), runs().string());
}

// Rows the game never writes are left out, and their file names are never
// followed: a row edited to name a file elsewhere neither reads nor deletes it.
TEST_F(ScoreBoardFileTest, DamagedRowsAreLeftOutAndNameNoFileOutside) {
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  ScoreBoard::shared().record(0, run(1), "x");  // makes the table
  exec(
      "INSERT INTO scoreBoard (score, pilot, level, date, recording) VALUES "
      "(900, 1, 1, '2024-01-01', '../victim.txt'), (800, 7, 1, '2024-01-01', ''), "
      "(700, 1, 1, 'yesterday', ''), (600, 1, 1, '2024-01-01', 'run-5.replay/../../x')");
  EXPECT_EQ(ScoreBoard::shared().entries().size(), 1u);
  ScoreEntry bad = run(900);
  bad.recording = "../victim.txt";
  std::string text, error;
  EXPECT_FALSE(ScoreBoard::shared().readRecording(bad, text, &error));
  // Ten more runs push everything else off: the damaged rows go, the file stays.
  for (int s = 0; s < 10; ++s) ScoreBoard::shared().record(0, run(10 + s), "y");
  ScoreBoard::shared().sweep();
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_EQ(ScoreBoard::shared().entries().size(), 10u);
}

// What a game killed between a file and its row leaves behind goes; what
// the player put in the folder stays.
TEST_F(ScoreBoardFileTest, SweepRemovesOnlyRecordingsNoRowNames) {
  ScoreBoard::shared().record(0, run(5), "kept\n");
  std::ofstream(runs() / "run-99.replay") << "orphan";
  std::ofstream(runs() / ".incoming.replay") << "half";
  std::ofstream(runs() / "notes.txt") << "mine";
  ScoreBoard::shared().sweep();
  EXPECT_TRUE(fs::exists(runs() / "run-1.replay"));
  EXPECT_FALSE(fs::exists(runs() / "run-99.replay"));
  EXPECT_FALSE(fs::exists(runs() / ".incoming.replay"));
  EXPECT_TRUE(fs::exists(runs() / "notes.txt"));
}

TEST_F(ScoreBoardFileTest, AMissingRecordingIsReportedNotFatal) {
  ScoreBoard::shared().record(0, run(5), "gone soon\n");
  fs::remove(runs() / "run-1.replay");
  std::string text, error;
  EXPECT_FALSE(ScoreBoard::shared().readRecording(ScoreBoard::shared().entries()[0], text, &error));
  EXPECT_NE(error.find("run-1.replay"), std::string::npos) << error;
}

// The runs folder is the game's own: a link put there to somewhere else, in
// place of the folder or of the file a recording is first written to, is not
// written through, and the run is not kept. A recording kept is the owner's.
TEST_F(ScoreBoardFileTest, ALinkInTheRunsFolderIsNotWrittenThrough) {
  const fs::path elsewhere = dir_ / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"the folder", [&] { fs::create_directory_symlink(elsewhere, runs()); }},
      {"the incoming file",
       [&] {
         fs::create_directories(runs());
         fs::create_symlink(elsewhere / "victim", runs() / ".incoming.replay");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(runs());
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    c.plant();
    std::string error;
    EXPECT_EQ(ScoreBoard::shared().record(0, run(5), "text", &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(ScoreBoard::shared().entries().empty());
  }
  // A run without a recording needs no folder.
  std::string error;
  EXPECT_NE(ScoreBoard::shared().record(0, run(6), "", &error), 0) << error;

  fs::remove_all(runs());
  const long long id = ScoreBoard::shared().record(0, run(7), "mine");
  ASSERT_NE(id, 0);
  const ScoreEntry kept = ScoreBoard::shared().entries().front();
  EXPECT_EQ(fs::status(runs() / kept.recording).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A game killed at any moment of putting runs on the board loses no entry it
// had shown: after each kill the board is the ten best of the runs it had
// taken, with or without the one it was taking, and after the next start's
// sweep the runs folder holds their recordings and nothing else.
TEST_F(ScoreBoardFileTest, AKilledGameLosesNoEntryItShowed) {
  const std::string db = (dir_ / "data/settings.sqlite3").string();
  eng::SettingsStore::getInstance()->close();
  // Scores that come in out of order, so that some runs enter and push one
  // off and some do not; each is unique, and names its run.
  auto scoreOf = [](int i) { return (i * 37 % 101) * 1000 + i; };
  auto textOf = [](int i) {
    return "run " + std::to_string(i) + "\n" + std::string(i % 7 * 900, 'x');
  };
  auto tenBest = [&](std::set<int> runs) {
    std::vector<int> v(runs.begin(), runs.end());
    std::sort(v.begin(), v.end(), [&](int a, int b) { return scoreOf(a) > scoreOf(b); });
    if (v.size() > 10) v.resize(10);
    return std::set<int>(v.begin(), v.end());
  };
  std::set<int> taken;
  std::mt19937 random(18);
  for (int round = 0; round < 150; ++round) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const int first = round * 100;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      std::string warning;
      if (!eng::SettingsStore::getInstance()->open(db, &warning)) _exit(3);
      ScoreBoard::shared().sweep();
      for (int i = first; i < first + 100; ++i) {
        ScoreEntry e = run(0);
        e.score = scoreOf(i);
        ScoreBoard::shared().record(0, e, textOf(i));
        if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    close(acks[1]);
    int last = first - 1;
    auto takeAck = [&] {
      int i = 0;
      if (read(acks[0], &i, sizeof i) != sizeof i) return false;
      taken.insert(i);
      last = i;
      return true;
    };
    // Its first run in, however slow the machine is to start it; then a kill
    // at any moment of the next few.
    takeAck();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (takeAck()) {
    }
    close(acks[0]);
    const int inFlight = last + 1;
    SCOPED_TRACE("round " + std::to_string(round) + ", killed taking run " +
                 std::to_string(inFlight));

    ASSERT_TRUE(eng::SettingsStore::getInstance()->open(db, nullptr));
    std::set<int> shown;
    for (const ScoreEntry& e : ScoreBoard::shared().entries()) {
      std::string text, error;
      ASSERT_TRUE(ScoreBoard::shared().readRecording(e, text, &error)) << error;
      const int i = std::atoi(text.c_str() + 4);
      EXPECT_EQ(text, textOf(i));
      EXPECT_EQ(e.score, scoreOf(i));
      shown.insert(i);
    }
    std::set<int> withIt = taken;
    withIt.insert(inFlight);
    ASSERT_TRUE(shown == tenBest(taken) || shown == tenBest(withIt));
    if (shown.count(inFlight)) taken.insert(inFlight);

    ScoreBoard::shared().sweep();
    std::set<std::string> files, named;
    std::error_code ec;  // no folder yet if it was killed before the first run
    for (const auto& f : fs::directory_iterator(runs(), ec))
      files.insert(f.path().filename().string());
    for (const ScoreEntry& e : ScoreBoard::shared().entries()) named.insert(e.recording);
    EXPECT_EQ(files, named);
    eng::SettingsStore::getInstance()->close();
  }
  // Every writer got a run in at least.
  EXPECT_GE(taken.size(), 150u);
}

}  // namespace
