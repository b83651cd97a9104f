// Replays: the reader of replay files, the digest of the state, the recorder's
// placing of input between frames, and the director's input source.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/harness/digest.h"
#include "engine/harness/harness.h"
#include "engine/harness/recorder.h"
#include "engine/harness/replay.h"
#include "engine/harness/replay_player.h"
#include "engine/sdl/sdl_input.h"
#include "engine/settings_store.h"
#include "engine/window_place.h"
#include "engine_fixture.h"

namespace {

using namespace eng;
using enginetest::EngineTest;

const char* const kGood =
    "replay 1 pelvaro 0.1.0 start HomeScene:1\n"
    "set int \"userCoint\" 500\n"
    "digest names scene frame\n"
    "digest 0 0123456789abcdef 00ff1234\n"
    "frames 12\n"
    "touch down 240 130\n"
    "frames 1\n"
    "end\n";

TEST(ReplayScan, ReadsAWholeReplay) {
  const std::string text = kGood;
  const ReplayScan scan = scanReplay(text.data(), text.size());
  ASSERT_TRUE(scan.ok) << scan.error;
  EXPECT_EQ(scan.header.program, "pelvaro");
  EXPECT_EQ(scan.header.version, "0.1.0");
  EXPECT_EQ(scan.header.start, "HomeScene");
  EXPECT_EQ(scan.settings, 1u);
  EXPECT_EQ(scan.digests, 1u);
  EXPECT_EQ(scan.frames, 13u);
  EXPECT_TRUE(scan.ended);
}

TEST(ReplayScan, RefusesWhatIsNoWholeReplay) {
  const std::string good = kGood;
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "empty"},
      {"a plain script", "wait 5\ndump\n", "line 1: its first line is not a replay header"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1"},
      {"another format", "replay 7 pelvaro 0.1.0\nend\n", "format 7"},
      {"a broken header", "replay 1 pelvaro\nend\n", "not \"replay FORMAT"},
      {"a bad start", "replay 1 pelvaro 0.1.0 start Home\nend\n", "SCENE:N"},
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"cut in its last line", good.substr(0, good.size() - 2), "cut short"},
      {"a bad digest", "replay 1 p 1\ndigest 0 xyz 00\nend\n", "line 2: usage: digest"},
      {"parts of a bad length", "replay 1 p 1\ndigest 0 0123456789abcdef 123\nend\n", "usage"},
      {"a NUL", std::string("replay 1 p 1\nfra\0mes 1\nend\n", 25), "line 2: holds a NUL"},
      {"more after the end", good + "frames 1\n", "comes after the end line"},
      {"a line too long", "replay 1 p 1\n# " + std::string(100, 'x') + "\nend\n", "longer than"},
  };
  for (const Case& c : cases) {
    const ReplayScan scan = scanReplay(c.text.data(), c.text.size(), 64);
    EXPECT_FALSE(scan.ok) << c.what;
    EXPECT_NE(scan.error.find(c.error), std::string::npos) << c.what << ": " << scan.error;
  }
  // Blank lines and comments may follow the end.
  const std::string tail = good + "\n# played by hand\n";
  EXPECT_TRUE(scanReplay(tail.data(), tail.size()).ok);
}

// A replay comes from elsewhere: it may hold only what a recording writes, and
// anything else is refused with its line number before a frame is played.
TEST(ReplayScan, HoldsOnlyWhatARecordingWrites) {
  const std::string head =
      "replay 1 pelvaro 0.1.0\nset int \"userCoint\" 500\ndigest names scene\nframes 2\n";
  // Every kind of line a recording writes, with the values at the ends of their ranges.
  const char* const written[] = {
      "set string \"game_type\" \"Story Line # not a comment\"",
      "set bool \"soundPermiss\" false",
      "set int k -2147483648",
      "seed -5",
      "touch down 240 130",
      "touch move 1.5e2 -0.25",
      "touch up 0 800",
      "key back",
      "key other",
      "key down Left Alt",
      "key up b",
      "pad down start",
      "pad up dpleft",
      "pad axis leftx -1",
      "pad axis lefty 0.6103702187538147",
      "pad axis lefttrigger 0",
      "pad axis righttrigger 1",
      "purchase 0 3000",
      "purchase -2147483648 2147483647",
      "background",
      "foreground",
      "digest names scene frame fields.x",
      "digest 2 0123456789abcdef 00ff",
      "frames 5184000",
      "# a comment",
      "",
  };
  for (const char* line : written) {
    const std::string text = head + line + "\nend\n";
    const ReplayScan scan = scanReplay(text.data(), text.size());
    EXPECT_TRUE(scan.ok) << line << ": " << scan.error;
  }
  struct Refused {
    const char* line;
    const char* error;
  };
  const Refused refused[] = {
      {"screenshot victim.txt", "\"screenshot\" is not a line a recording writes"},
      {"dump", "\"dump\" is not"},
      {"settings", "\"settings\" is not"},
      {"host", "\"host\" is not"},
      {"audio", "\"audio\" is not"},
      {"window focus lost", "\"window\" is not"},
      {"press playButton", "\"press\" is not"},
      {"tap 240 130", "\"tap\" is not"},
      {"wait 1", "\"wait\" is not"},
      {"autopilot on", "\"autopilot\" is not"},
      {"quit", "\"quit\" is not"},
      {"replay 1 pelvaro 0.1.0", "\"replay\" is not"},
      {"frames 5184001", "more than a day of game time"},
      {"touch down 1 nan", "usage: touch"},
      {"touch down 1 1e39", "usage: touch"},
      {"key sideways", "usage: key"},
      {"pad axis lefttrigger -1", "a trigger 0 to 1"},
      {"pad axis leftx 1.5", "usage: pad"},
      {"purchase 1", "usage: purchase"},
      {"set int k 1.5", "set int"},
      {"set float k 1", "usage: set"},
      {"background now", "usage: background"},
      {"set string k \"open", "unterminated quoted string"},
  };
  for (const Refused& r : refused) {
    const std::string text = head + r.line + "\nend\n";
    const ReplayScan scan = scanReplay(text.data(), text.size());
    EXPECT_FALSE(scan.ok) << r.line;
    EXPECT_EQ(scan.error.rfind("line 5: ", 0), 0u) << r.line << ": " << scan.error;
    EXPECT_NE(scan.error.find(r.error), std::string::npos) << r.line << ": " << scan.error;
  }
}

// Only a regular file is read, and one larger than a day of play is refused
// before it is read; neither a pipe nor a device is waited on.
TEST(ReplayFile, ReadsOnlyARegularFileOfAtMostTheLimit) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pelvaro-replay-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string good = kGood;
  std::ofstream(dir / "good.replay", std::ios::binary) << good;
  std::ofstream(dir / "junk.replay", std::ios::binary) << "wait 5\n";
  // Sparse: a gigabyte on the file system's word, nothing on the disk.
  std::ofstream(dir / "huge.replay").close();
  std::filesystem::resize_file(dir / "huge.replay", 1ull << 30);
  ASSERT_EQ(mkfifo((dir / "pipe.replay").c_str(), 0600), 0);
  // Zeros without a line end: refused once a line is too long, not read on.
  std::ofstream(dir / "zeros.replay").close();
  std::filesystem::resize_file(dir / "zeros.replay", 100u << 20);

  struct Case {
    std::string path;
    size_t limit;
    ReplayRead result;
    const char* error;
  };
  const Case cases[] = {
      {(dir / "good.replay").string(), kMaxReplayBytes, ReplayRead::Ok, ""},
      {(dir / "good.replay").string(), good.size(), ReplayRead::Ok, ""},
      {(dir / "good.replay").string(), good.size() - 1, ReplayRead::NotAReplay, "larger than"},
      {(dir / "huge.replay").string(), kMaxReplayBytes, ReplayRead::NotAReplay,
       "larger than 512 MiB"},
      {(dir / "junk.replay").string(), kMaxReplayBytes, ReplayRead::NotAReplay,
       "line 1: its first line is not a replay header"},
      {(dir / "zeros.replay").string(), kMaxReplayBytes, ReplayRead::NotAReplay,
       "line 1: longer than"},
      {(dir / "pipe.replay").string(), kMaxReplayBytes, ReplayRead::CannotRead,
       "is not a regular file"},
      {"/dev/zero", kMaxReplayBytes, ReplayRead::CannotRead, "is not a regular file"},
      {dir.string(), kMaxReplayBytes, ReplayRead::CannotRead, "is a folder"},
      {(dir / "missing.replay").string(), kMaxReplayBytes, ReplayRead::CannotRead, "No such file"},
  };
  for (const Case& c : cases) {
    ReplayFile file;
    std::string error;
    EXPECT_EQ(readReplayFile(c.path, file, error, c.limit), c.result) << c.path << ": " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    if (c.result == ReplayRead::Ok) {
      EXPECT_EQ(file.text, good);
      EXPECT_EQ(file.scan.frames, 13u);
    } else {
      EXPECT_EQ(file.text, "") << c.path;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ReplayHeader, WritesWhatItReads) {
  ReplayHeader h;
  h.program = "pelvaro";
  h.version = "0.1.0";
  h.start = "ChooseCharacterScene";
  h.startArg = -3;
  ReplayHeader back;
  std::string error;
  ASSERT_TRUE(parseReplayHeader(h.line(), back, error)) << error;
  EXPECT_EQ(back.line(), h.line());
  EXPECT_EQ(back.startArg, -3);
}

// A run recorded from the middle of a session names the fade it began with
// and the random generator's state; both come back as they went.
TEST(ReplayHeader, CarriesTheFadeAndTheRandomState) {
  ReplayHeader h;
  h.program = "pelvaro";
  h.version = "0.1.0";
  h.start = "GameScene";
  h.fade = 0.5;
  h.random = "1234abcd330e";
  EXPECT_EQ(h.line(), "replay 1 pelvaro 0.1.0 start GameScene:1 fade 0.5 random 1234abcd330e");
  ReplayHeader back;
  std::string error;
  ASSERT_TRUE(parseReplayHeader(h.line(), back, error)) << error;
  EXPECT_EQ(back.fade, 0.5);
  EXPECT_EQ(back.random, "1234abcd330e");
  EXPECT_TRUE(parseReplayHeader("replay 1 p 1 random 000000000000", back, error)) << error;

  const char* const bad[] = {
      "replay 1 p 1 start S:1 fade 0",
      "replay 1 p 1 start S:1 fade -1",
      "replay 1 p 1 start S:1 fade 11",
      "replay 1 p 1 start S:1 fade nan",
      "replay 1 p 1 fade 0.5",
      "replay 1 p 1 random 1234",
      "replay 1 p 1 random 1234ABCD330E",
      "replay 1 p 1 random 1234abcd330e fade 1",
      "replay 1 p 1 start S:1 random",
      "replay 1 p 1 start S:1 fade 0.5 fade 0.5",
  };
  for (const char* line : bad) EXPECT_FALSE(parseReplayHeader(line, back, error)) << line;
}

TEST(RandomState, ReadingLeavesItAndSettingItComesBack) {
  srand48(41);
  lrand48();
  const std::string state = randomState();
  EXPECT_EQ(randomState(), state);  // a look changes nothing
  const long a = lrand48(), b = lrand48();
  ASSERT_TRUE(setRandomState(state));
  EXPECT_EQ(lrand48(), a);
  EXPECT_EQ(lrand48(), b);
  for (const char* bad : {"", "12345", "1234abcd330g", "1234ABCD330E", "1234abcd330e0"})
    EXPECT_FALSE(setRandomState(bad)) << bad;
  EXPECT_NE(lrand48(), a);  // nothing was set by them
}

class DigestTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::getInstance()->close();
  }
  void TearDown() override {
    SettingsStore::getInstance()->close();
    EngineTest::TearDown();
  }
};

TEST_F(DigestTest, NamesThePartThatDiffers) {
  Node* a = addNode();
  a->setPosition(Vec2(10, 20));
  SettingsStore::getInstance()->setIntegerForKey("userCoint", 500);
  const StateDigest before = digestState();
  EXPECT_EQ(digestState().hash, before.hash);  // looking changes nothing
  EXPECT_EQ(firstDifference(before.names, before.parts, digestState()), "");

  a->setPosition(Vec2(11, 20));
  StateDigest moved = digestState();
  EXPECT_NE(moved.hash, before.hash);
  EXPECT_EQ(firstDifference(before.names, before.parts, moved), "nodes.Node");

  a->setPosition(Vec2(10, 20));
  SettingsStore::getInstance()->setIntegerForKey("userCoint", 501);
  EXPECT_EQ(firstDifference(before.names, before.parts, digestState()), "settings.userCoint");

  // A part the recording did not have is named too.
  SettingsStore::getInstance()->setIntegerForKey("userCoint", 500);
  SettingsStore::getInstance()->setBoolForKey("map2UnLocked", true);
  EXPECT_EQ(firstDifference(before.names, before.parts, digestState()), "settings.map2UnLocked");
  frames(1);
  EXPECT_EQ(firstDifference(before.names, before.parts, digestState()), "frame");
}

// Input is written into the gap between the frames it was queued between; a
// purchase two gaps before the frame the game took it over in.
class RecorderTest : public DigestTest {
 protected:
  // The header every recording of these tests starts with.
  static ReplayHeader testHeader() {
    ReplayHeader h;
    h.program = "test";
    h.version = "1";
    return h;
  }
  std::string path() const {
    return (std::filesystem::temp_directory_path() /
            ("pelvaro-recorder-" + std::to_string(::getpid()) + ".replay"))
        .string();
  }
  std::vector<std::string> lines(const std::string& file) const {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      if (l.rfind("digest", 0) != 0) out.push_back(l);
    return out;
  }
};

TEST_F(RecorderTest, PlacesInputBetweenTheFramesItCameBetween) {
  const std::string file = path();
  Recorder rec;
  const ReplayHeader h = testHeader();
  std::string error;
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  settings["coins"] = 5;
  settings["sound"] = false;
  settings["type"] = "Story Line";
  ASSERT_TRUE(rec.open(file, h, settings, error)) << error;
  rec.attach();
  director()->queueTouch(TouchPhase::Began, 0, Vec2(1.5f, 2));
  frames(3);
  director()->queueTouch(TouchPhase::Moved, 0, Vec2(1.0f / 3, 700));
  director()->queueKey(KeyCode::KEY_BACK, true);
  director()->queueKey(KeyCode::KEY_BACK, false);
  frames(2);
  // Taken over in the sixth step: the harness's line goes before the fourth.
  director()->runOnMainThread([&] { rec.purchaseTakenOver(0, 300); });
  rec.noteCommand("seed 9");
  Application::enterBackground();  // no application: only the recording hears it
  frames(4);
  bool ok = false;
  rec.finish(ok);
  ASSERT_TRUE(ok);
  const std::vector<std::string> want = {
      "replay 1 test 1",
      "set int \"coins\" 5",
      "set bool \"sound\" false",
      "set string \"type\" \"Story Line\"",
      "touch down 1.5 2",
      "frames 3",
      "touch move 0.3333333432674408 700",
      "key back",
      "frames 1",
      "purchase 0 300",
      "frames 1",
      "seed 9",
      "background",
      "frames 4",
      "end",
  };
  EXPECT_EQ(lines(file), want);
  std::filesystem::remove(file);
}

// Held keys, pad buttons and sticks go down by SDL's names where they were
// queued, and played back through the same input they give the director the
// very codes and values of the recording, to the last bit.
TEST_F(RecorderTest, KeysAndPadsPlayBackAsTheyWereQueued) {
  struct Seen : InputObserver {
    std::vector<std::string> input;
    void stepBegins(uint64_t) override {}
    void touchQueued(TouchPhase, int, Vec2) override {}
    void keyQueued(KeyCode c, bool down) override {
      input.push_back(std::to_string(static_cast<int>(c)) + (down ? " down" : " up"));
    }
    void axisQueued(PadAxis a, float v) override {
      char text[64];
      std::snprintf(text, sizeof text, "axis %d %a", static_cast<int>(a), static_cast<double>(v));
      input.push_back(text);
    }
  } queued;
  const std::string file = path();
  Recorder rec;
  const ReplayHeader h = testHeader();
  std::string error;
  ASSERT_TRUE(rec.open(file, h, nlohmann::ordered_json::object(), error)) << error;
  rec.attach();
  auto key = [&](KeyCode c, bool down) {
    director()->queueKey(c, down);
    queued.keyQueued(c, down);
  };
  // As a real pad reports them: raw / 32767, a stick's y turned up.
  auto axis = [&](PadAxis a, float v) {
    director()->queueAxis(a, v);
    queued.axisQueued(a, v);
  };
  key(KeyCode::KEY_LEFT_ARROW, true);
  key(KeyCode::KEY_B, true);
  frames(2);
  key(KeyCode::KEY_B, false);
  key(KeyCode::KEY_LEFT_ALT, true);
  key(KeyCode::KEY_LEFT_ALT, false);
  key(KeyCode::KEY_PAD_A, true);
  axis(PadAxis::LEFT_X, -12345 / 32767.0f);
  axis(PadAxis::LEFT_Y, -(20000 / 32767.0f));
  axis(PadAxis::RIGHT_X, 1.0f);
  axis(PadAxis::RIGHT_TRIGGER, 1 / 32767.0f);
  axis(PadAxis::LEFT_TRIGGER, 30001 / 32767.0f);
  frames(1);
  key(KeyCode::KEY_PAD_A, false);
  key(KeyCode::KEY_PAD_DPAD_UP, true);
  key(KeyCode::KEY_LEFT_ARROW, false);
  axis(PadAxis::LEFT_X, 0.0f);
  axis(PadAxis::LEFT_TRIGGER, 0.0f);
  key(KeyCode::KEY_BACK, true);
  key(KeyCode::KEY_BACK, false);
  key(KeyCode::KEY_F5, true);
  frames(1);
  key(KeyCode::KEY_F5, false);
  key(KeyCode::KEY_PAD_DPAD_UP, false);
  frames(1);
  bool ok = false;
  rec.finish(ok);
  ASSERT_TRUE(ok);
  const std::vector<std::string> written = lines(file);
  for (const char* line : {"key down Left", "key up B", "key down Left Alt", "pad down a",
                           "pad axis lefty 0.6103702187538147", "pad axis rightx 1", "pad up dpup",
                           "key back", "key up F5"})
    EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;

  // Played back the way a headless replay plays it: through SDL's input and
  // the harness's virtual pad.
  SdlInput input(true);
  HarnessPort port;
  port.input = &input;
  port.pumpEvents = [&input] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.handleEvent(e);
    return true;
  };
  Seen replayed;
  {
    HostHooks host;
    std::ostringstream out, err;
    Harness harness(host, out, err, port);
    director()->setInputObserver(&replayed);
    int lineNo = 0;
    for (const std::string& line : written) {
      ++lineNo;
      if (lineNo == 1 || line == "end") continue;
      ASSERT_EQ(harness.execute(line, lineNo), Harness::Result::Continue) << line << err.str();
    }
    director()->setInputObserver(nullptr);
  }
  EXPECT_EQ(replayed.input, queued.input);
  std::filesystem::remove(file);
}

// The names of a digest come back whole however the keys they come from are
// spelt (a space, a line break): a replay that differs names the right part.
TEST_F(RecorderTest, DigestNamesComeBackWhole) {
  SettingsStore::getInstance()->setIntegerForKey("line\nbreak", 1);
  SettingsStore::getInstance()->setIntegerForKey("two words", 2);
  const std::string file = path();
  {
    Recorder rec;
    const ReplayHeader h = testHeader();
    std::string error;
    ASSERT_TRUE(rec.open(file, h, SettingsStore::getInstance()->all(), error)) << error;
    rec.attach();
    frames(2);
    bool ok = false;
    rec.finish(ok);
    ASSERT_TRUE(ok);
  }
  // The same start, but one of the two keys has another value now.
  director()->reset();
  director()->runWithScene(Scene::create());
  SettingsStore::getInstance()->setIntegerForKey("two words", 3);
  HostHooks host;
  std::ostringstream out, err;
  Harness harness(host, out, err);
  harness.setReplay(true);
  std::ifstream in(file);
  EXPECT_EQ(harness.run(in), Harness::kReplayDiffers) << err.str();
  EXPECT_NE(err.str().find("frame 0: settings.two words differs"), std::string::npos) << err.str();
  std::filesystem::remove(file);
}

// The window's place is the desktop's: a recording leaves it out of its
// header and its digests, so a window moved while recording (or a playback
// with none) plays back the same.
TEST_F(RecorderTest, TheWindowsPlaceIsNoPartOfTheRun) {
  saveWindowPlace({{10, 20, 300, 500}, false});
  const std::string file = path();
  {
    Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(file, testHeader(), SettingsStore::getInstance()->all(), error)) << error;
    rec.attach();
    frames(1);
    saveWindowPlace({{400, 20, 582, 970}, true});
    frames(1);
    bool ok = false;
    rec.finish(ok);
    ASSERT_TRUE(ok);
  }
  std::ifstream text(file);
  const std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("window"), std::string::npos) << all;

  director()->reset();
  director()->runWithScene(Scene::create());
  SettingsStore::getInstance()->close();
  HostHooks host;
  std::ostringstream out, err;
  Harness harness(host, out, err);
  harness.setReplay(true);
  std::ifstream in(file);
  EXPECT_EQ(harness.run(in), 0) << err.str();
  std::filesystem::remove(file);
}

TEST_F(RecorderTest, DigestsEverySecondAndAtTheEnd) {
  const std::string file = path();
  Recorder rec;
  const ReplayHeader h = testHeader();
  std::string error;
  ASSERT_TRUE(rec.open(file, h, nlohmann::ordered_json::object(), error));
  rec.attach();
  frames(125);
  bool ok = false;
  const StateDigest last = rec.finish(ok);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* at : {"\ndigest 0 ", "\ndigest 60 ", "\ndigest 120 ", "\ndigest 125 "})
    EXPECT_NE(text.find(at), std::string::npos) << at;
  EXPECT_NE(text.find("digest 125 " + last.hashHex()), std::string::npos);
  const ReplayScan scan = scanReplay(text.data(), text.size());
  EXPECT_TRUE(scan.ok) << scan.error;
  EXPECT_EQ(scan.frames, 125u);
  EXPECT_EQ(scan.digests, 4u);
  std::filesystem::remove(file);
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenIsRefused) {
  Recorder rec;
  std::string error;
  EXPECT_FALSE(rec.open("/nonexistent-folder/x.replay", ReplayHeader(),
                        nlohmann::ordered_json::object(), error));
  EXPECT_NE(error.find("/nonexistent-folder/x.replay"), std::string::npos);
}

// An input source is asked before anything of a step, so what it queues is
// delivered in that very step.
TEST_F(EngineTest, AnInputSourceIsDeliveredInTheStepThatAskedIt) {
  struct Source : InputSource {
    std::vector<uint64_t> asked;
    void beforeStep() override {
      asked.push_back(director()->getSteps());
      director()->queueTouch(TouchPhase::Began, 0, Vec2(5, 5));
      director()->queueTouch(TouchPhase::Ended, 0, Vec2(5, 5));
    }
  } source;
  int began = 0;
  uint64_t stepAtTouch = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch*, Event*) {
    ++began;
    stepAtTouch = director()->getSteps();
    return true;
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);
  director()->setInputSource(&source);
  frames(2);
  director()->setInputSource(nullptr);
  EXPECT_EQ(source.asked, (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(began, 2);
  EXPECT_EQ(stepAtTouch, 2u);
  // Stopped steps count too.
  director()->stopAnimation();
  frames(3);
  director()->startAnimation();
  EXPECT_EQ(director()->getSteps(), 5u);
}

// A scene of the kind the game's battle is: it draws random numbers every
// frame, follows the finger and moves while a key is held.
Scene* playground() {
  auto* scene = Scene::create();
  Node* spinner = Node::create();
  spinner->setName("spinner");
  Node* finger = Node::create();
  finger->setName("finger");
  Node* walker = Node::create();
  walker->setName("walker");
  scene->addChild(spinner);
  scene->addChild(finger);
  scene->addChild(walker);
  scene->schedule(
      [spinner, walker](float) {
        spinner->setRotation(static_cast<float>(lrand48() % 360));
        if (Director::getInstance()->isKeyPressed(KeyCode::KEY_A))
          walker->setPositionX(walker->getPositionX() + 1);
      },
      0, "tick");
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [finger](Touch* t, Event*) {
    finger->setPosition(t->getLocation());
    return true;
  };
  l->onTouchMoved = [finger](Touch* t, Event*) { finger->setPosition(t->getLocation()); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
  return scene;
}

// Recorded from the middle of a session (frames, random draws and a held key
// before it), played from a fresh start by the replay player: the same end.
// An edited digest stops it naming the part; a line no recording writes is
// refused.
TEST_F(RecorderTest, ARunRecordedMidSessionPlaysBackFromItsOwnStart) {
  srand48(5);
  frames(37);
  for (int i = 0; i < 9; ++i) lrand48();
  director()->queueKey(KeyCode::KEY_A, true);
  frames(1);

  ReplayHeader h = testHeader();
  h.start = "Playground";
  h.random = randomState();
  SettingsStore::getInstance()->setIntegerForKey("coins", 7);
  Recorder rec;
  rec.beginMidSession(h, SettingsStore::getInstance()->all());
  rec.attach();
  director()->runWithScene(playground());
  frames(40);
  director()->queueTouch(TouchPhase::Began, 0, Vec2(100, 200));
  frames(20);
  director()->queueTouch(TouchPhase::Moved, 0, Vec2(120, 230));
  director()->queueKey(KeyCode::KEY_A, false);
  frames(70);
  StateDigest last;
  const std::string text = rec.snapshot(&last);
  // The recording goes on after a look at it.
  frames(3);
  EXPECT_EQ(rec.frames(), 133u);

  const ReplayScan scan = scanReplay(text.data(), text.size());
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << text;
  EXPECT_EQ(scan.frames, 130u);
  EXPECT_EQ(text.find("\ndigest 0 "), std::string::npos);  // its first moment has none
  EXPECT_NE(text.find("\ndigest 60 "), std::string::npos);
  EXPECT_NE(text.find("set int \"coins\" 7\nkey down A\n"), std::string::npos) << text;
  bool written = false;
  rec.finish(written);

  struct Case {
    const char* what;
    std::string text;
    ReplayPlayer::State state;
    const char* message;
  };
  std::string edited = text;
  edited.replace(edited.find("\ndigest 60 ") + 11, 16, "0123456789abcdef");
  std::string foreign = text;
  foreign.insert(foreign.find("\nframes"), "\nscreenshot /tmp/x.png");
  // A trigger runs from 0, let go; a stick's range is no trigger's.
  std::string trigger = text;
  trigger.insert(trigger.find("\nframes"), "\npad axis lefttrigger -0.5");
  const Case cases[] = {
      {"whole", text, ReplayPlayer::State::Ended, ""},
      {"an edited digest", edited, ReplayPlayer::State::Differs, "frame 60: "},
      {"a line no recording writes", foreign, ReplayPlayer::State::Broken, "screenshot"},
      {"a trigger below let go", trigger, ReplayPlayer::State::Broken, "bad pad line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    director()->reset();
    SettingsStore::getInstance()->close();
    HostHooks host;
    ASSERT_TRUE(applyReplaySettings(c.text, host));
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("coins", 0), 7);
    ASSERT_TRUE(setRandomState(h.random));
    director()->runWithScene(playground());
    ReplayPlayer player(c.text, host);
    director()->setInputSource(&player);
    for (int i = 0; i < 200 && !player.stopped(); ++i) director()->step();
    director()->setInputSource(nullptr);
    EXPECT_EQ(player.state(), c.state);
    EXPECT_NE(player.message().find(c.message), std::string::npos) << player.message();
    if (c.state == ReplayPlayer::State::Ended) {
      EXPECT_EQ(player.frame(), 130u);
      EXPECT_EQ(player.finalDigest(), last.hashHex());
      EXPECT_EQ(player.exitCode(), 0);
    }
    // Stopped, it holds the last frame.
    EXPECT_TRUE(director()->isHeld());
    director()->setHeld(false);
  }
}

// Hours of a finger moving every frame (what free play records) must not pile
// up in memory: the recorder keeps under a minute of it there and the rest in
// a scratch file that has no name in any folder, and a snapshot is still the
// whole run and plays back to its end.
TEST_F(RecorderTest, ALongRunMidSessionKeepsLittleInMemory) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pelvaro-scratch-" + std::to_string(::getpid()));
  std::filesystem::create_directory(folder);
  struct Case {
    const char* what;
    std::string folder;
  };
  const Case cases[] = {
      {"beside the board's files", folder.string()},
      {"no folder given", ""},
      {"a folder that is not there", (folder / "gone").string()},
  };
  constexpr int kFrames = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    director()->reset();
    srand48(11);
    ReplayHeader h = testHeader();
    h.start = "Playground";
    h.random = randomState();
    auto rec = std::make_unique<Recorder>();
    rec->beginMidSession(h, SettingsStore::getInstance()->all(), c.folder);
    rec->attach();
    director()->runWithScene(playground());
    director()->queueTouch(TouchPhase::Began, 0, Vec2(10, 700));
    uint64_t mostInMemory = 0;
    for (int i = 0; i < kFrames; ++i) {
      director()->queueTouch(TouchPhase::Moved, 0, Vec2(10.25f + i % 460, 700.5f - i % 690));
      frames(1);
      mostInMemory = std::max(mostInMemory, rec->bodyBytesInMemory());
    }
    EXPECT_GT(rec->bodyBytes(), 150000u);
    EXPECT_LT(mostInMemory, 100000u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    StateDigest last;
    const std::string text = rec->snapshot(&last);
    // Streamed, the same text, and never more than a block of it at once.
    std::string streamed;
    size_t largest = 0;
    EXPECT_TRUE(rec->snapshotTo([&](const char* data, size_t size) {
      streamed.append(data, size);
      largest = std::max(largest, size);
      return true;
    }));
    EXPECT_EQ(streamed, text);
    EXPECT_LT(largest, 100000u);
    rec.reset();
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    const ReplayScan scan = scanReplay(text.data(), text.size());
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.frames, static_cast<uint64_t>(kFrames));
    director()->reset();
    HostHooks host;
    ASSERT_TRUE(applyReplaySettings(text, host));
    ASSERT_TRUE(setRandomState(h.random));
    director()->runWithScene(playground());
    ReplayPlayer player(text, host);
    director()->setInputSource(&player);
    for (int i = 0; i < kFrames + 10 && !player.stopped(); ++i) director()->step();
    director()->setInputSource(nullptr);
    EXPECT_EQ(player.state(), ReplayPlayer::State::Ended) << player.message();
    EXPECT_EQ(player.finalDigest(), last.hashHex());
    director()->setHeld(false);
  }
  std::filesystem::remove_all(folder);
}

// A scratch file that stops taking bytes (a full disk) loses part of the run:
// the snapshot is then empty, never a recording with a hole in it.
TEST_F(RecorderTest, ARunMidSessionThatLostPartOfItselfGivesNoSnapshot) {
  director()->reset();
  Recorder rec;
  rec.beginMidSession(testHeader(), SettingsStore::getInstance()->all());
  rec.attach();
  director()->runWithScene(playground());
  director()->queueTouch(TouchPhase::Began, 0, Vec2(10, 700));
  // Writes past the limit fail with EFBIG instead of ending the process.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 70000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 0; i < 5000; ++i) {
    director()->queueTouch(TouchPhase::Moved, 0, Vec2(10.25f + i % 460, 700.5f - i % 690));
    frames(1);
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, was);
  EXPECT_EQ(rec.snapshot(), "");
  EXPECT_FALSE(rec.intact());
  size_t handed = 0;
  EXPECT_FALSE(rec.snapshotTo([&](const char*, size_t size) {
    handed += size;
    return true;
  }));
  EXPECT_EQ(handed, 0u);
  EXPECT_LT(rec.bodyBytesInMemory(), 100000u);
}

}  // namespace
