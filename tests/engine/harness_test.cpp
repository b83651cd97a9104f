#include "engine/harness/harness.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/harness/test_card.h"
#include "engine/headless/recording_audio.h"
#include "engine/runner/runner.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

using enginetest::TempDir;

const std::string kCardAssets = std::string(PELVARO_TEST_DATA) + "/test_card";

// The last value given to the card's own flag, --laps N.
int g_laps = -1;

eng::GameHooks cardHooks() {
  eng::GameHooks h;
  h.name = "pelvaro";
  h.designSize = eng::Size(480, 800);
  h.makeApplication = [] { return new eng::TestCardApplication(); };
  h.scenes["TestCardScene"] = [](int) { return eng::TestCardScene::create(); };
  h.host.purchase = eng::TestCardScene::deliverPurchase;
  h.version = "9.9.9";
  h.flags.push_back({"--laps", "N", "laps of the card", [](const std::string& v, std::string& e) {
                       long long n = 0;
                       if (!eng::parseInt(v, 0, 99, n)) {
                         e = "--laps " + v + ": expected 0 to 99";
                         return false;
                       }
                       g_laps = static_cast<int>(n);
                       return true;
                     }});
  return h;
}

// A 64 KiB tmpfs mounted at `at` and filled but for `room` bytes: a full disk.
// Unmounted when it goes; mounted() is false where none can be mounted.
class SmallFullDisk {
 public:
  SmallFullDisk(const fs::path& at, size_t room) : at_(at) {
    fs::create_directories(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) return;
    const fs::path filler = at_ / "filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'f');
      while (out.write(block.data(), block.size())) {
      }
    }
    if (room > 0) fs::resize_file(filler, fs::file_size(filler) - room);
  }
  ~SmallFullDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFullDisk(const SmallFullDisk&) = delete;
  SmallFullDisk& operator=(const SmallFullDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// The test card running headless, as the runner would set it up.
class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SettingsStore::getInstance()->close();
    eng::FileUtils::getInstance()->setSearchRoot(kCardAssets);
    eng::AudioEngine::setInstance(std::make_unique<eng::RecordingAudioEngine>());
    eng::Director::getInstance()->setOpenGLView(eng::View::createHeadless(eng::Size(480, 800)));
    app_ = std::make_unique<eng::TestCardApplication>();
    ASSERT_TRUE(app_->applicationDidFinishLaunching());
  }
  void TearDown() override {
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::drain();
    app_.reset();
    eng::TextureCache::getInstance()->removeAll();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    eng::View::destroyAll();
    eng::AudioEngine::setInstance(nullptr);
    eng::SettingsStore::getInstance()->close();
  }

  // Runs a script; returns the exit code, fills out_ and err_.
  int run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    eng::Harness h(hooks_.host, out, err);
    int code = h.run(in);
    out_ = out.str();
    err_ = err.str();
    return code;
  }
  // The output lines as JSON.
  std::vector<Json> lines() const {
    std::vector<Json> v;
    std::istringstream in(out_);
    for (std::string l; std::getline(in, l);) v.push_back(Json::parse(l));
    return v;
  }
  Json lastFields() const { return lines().back()["fields"]; }

  eng::GameHooks hooks_ = cardHooks();
  std::unique_ptr<eng::TestCardApplication> app_;
  std::string out_, err_;
};

}  // namespace

TEST_F(HarnessTest, ScriptErrorsNameTheLineAndStopTheRun) {
  const std::string bad[] = {
      "frames",
      "frames -1",
      "frames 2x",
      "wait",
      "wait -0.5",
      "touch sideways 1 2",
      "touch down 1",
      "tap 1",
      "tap 1 y",
      "key up",
      "key",
      "set int k 1.5",
      "set int k 99999999999",
      "set bool k yes",
      "set float k 1",
      "set string k",
      "set string k \"unterminated",
      "seed",
      "dump now",
      "dump node",
      "dump fields now",
      "purchase 1",
      "purchase 1 b",
      "bogus",
      "screenshot",
      "quit now",
      "press",
      "press nothing-by-this-name",
      "press btnShelf",
      // More than a day of game time in one command.
      "frames 5184001",
      "frames 99999999999",
      "wait 1e9",
      "wait 86400.01",
      // Finite as a double, infinite as the float a touch carries.
      "tap 1e39 0",
      "touch down 0 -1e39",
      // A NUL would end the number early for the C library.
      std::string("frames 1\0xyz", 12),
      std::string("set int k 5\0junk", 17),
      std::string("dump\0", 5),
  };
  for (const std::string& line : bad) {
    // Two good lines, a comment and a blank line first; a dump after the error
    // must never run.
    std::string script = "frames 1\n# comment\n\nframes 1 # trailing comment\n" + line + "\ndump\n";
    EXPECT_EQ(run(script), eng::Harness::kScriptError) << line;
    EXPECT_EQ(err_.rfind("script:5: ", 0), 0u) << line << " -> " << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_EQ(out_, "") << line;
  }
  EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("k", -1), -1);
  EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 2u * std::size(bad));
}

// The limits come with the line number and say what the limit is; a bad
// line, however long, is quoted by its start only.
TEST_F(HarnessTest, LimitsAreNamedAndBadLinesQuotedShort) {
  EXPECT_EQ(run("frames 1\nframes 5184001\n"), eng::Harness::kScriptError);
  EXPECT_EQ(err_,
            "script:2: frames 5184001: more than a day of game time (at most 5184000 frames in "
            "one command)\n");
  EXPECT_EQ(run("wait 1e300\n"), eng::Harness::kScriptError);
  EXPECT_EQ(err_.rfind("script:1: wait 1e300: more than a day", 0), 0u) << err_;

  const std::string junk(100000, 'j');
  for (const std::string& line : {junk, "press " + junk, "set bool k " + junk,
                                  "set string k \"\\q" + junk + "\"", "key down " + junk}) {
    EXPECT_EQ(run("frames 1\n" + line + "\n"), eng::Harness::kScriptError);
    EXPECT_EQ(err_.rfind("script:2: ", 0), 0u) << err_.substr(0, 80);
    EXPECT_LT(err_.size(), 200u) << err_.substr(0, 80);
    EXPECT_NE(err_.find("jjj..."), std::string::npos) << err_.substr(0, 80);
  }

  // A line of exactly the cap is read (here a comment); one byte more is refused
  // without reading on.
  const size_t cap = eng::Harness::kMaxLineBytes;
  EXPECT_EQ(run("#" + std::string(cap - 1, 'c') + "\r\nframes 1\n"), 0) << err_.substr(0, 80);
  EXPECT_EQ(run("frames 1\n#" + std::string(cap, 'c') + "\ndump\n"), eng::Harness::kScriptError);
  EXPECT_EQ(err_, "script:2: line longer than 1048576 bytes\n");
  EXPECT_EQ(out_, "");
}

TEST_F(HarnessTest, TouchesKeysAndPressesReachTheScene) {
  ASSERT_EQ(run("touch down 100 200\nframes 1\ntouch move 120 220\nframes 1\n"
                "touch up 120 220\nframes 1\n"
                "tap 300.5 600\n"  // the up is delivered by the next frame
                "key back\nkey other\nkey back\nframes 1\n"
                "press btnPress\nframes 1\n"
                "dump\n"),
            0)
      << err_;
  Json f = lastFields();
  EXPECT_EQ(f["touches"], 3);  // two taps and the drag; press is a tap too
  EXPECT_EQ(f["moves"], 1);
  EXPECT_EQ(f["backPresses"], 2);
  EXPECT_EQ(f["otherKeys"], 1);
  // The visible btnPress, not the hidden one in front of it of the same name.
  EXPECT_EQ(f["buttonPresses"], 1);
  Json d = lines().back();
  EXPECT_EQ(d["scene"], "TestCardScene");
  EXPECT_EQ(d["frame"], 7);
  // The mover follows every touch; the last was press's tap at the button's centre.
  bool found = false;
  for (const Json& n : d["root"]["children"]) {
    if (n["name"] == "mover") {
      found = true;
      EXPECT_EQ(n["x"], 240);
      EXPECT_EQ(n["y"], 110);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(HarnessTest, DumpCanLeaveTheTreeOutOrShowOneNode) {
  ASSERT_EQ(run("dump fields\ndump node mover\ndump node nothing-by-this-name\n"
                "dump node card_ship.png\n"),
            0)
      << err_;
  std::vector<Json> l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0]["scene"], "TestCardScene");
  EXPECT_TRUE(l[0].contains("fields"));
  EXPECT_FALSE(l[0].contains("root"));
  EXPECT_FALSE(l[1].contains("fields"));
  EXPECT_EQ(l[1]["node"]["name"], "mover");
  EXPECT_EQ(l[1]["node"]["class"], "Sprite");
  EXPECT_TRUE(l[2]["node"].is_null());
  // By picture file too: the first of the nodes showing it (the mover shows it
  // as well, further in front).
  EXPECT_EQ(l[3]["node"]["name"], "spinner");
  EXPECT_EQ(l[3]["node"]["picture"], "card_ship.png");
}

TEST_F(HarnessTest, PressFindsTheFrontMostVisibleButton) {
  eng::Node* b = eng::Harness::findButton("btnPress");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->getPositionY(), 110);
  // By picture file too.
  EXPECT_EQ(eng::Harness::findButton("card_button.png"), b);
  EXPECT_EQ(eng::Harness::findButton("btnShelf"), nullptr) << "its parent is hidden";
  EXPECT_EQ(eng::Harness::findButton("mover"), nullptr) << "not a push button";
}

TEST_F(HarnessTest, SettingsHostAudioAndWaitLines) {
  ASSERT_EQ(run("set int userCoint 500\nset bool soundPermiss false\n"
                "set string game_type \"Play Free # not a comment\"\nset string plain x\n"
                "settings\nhost\nwait 0.5\npress btnPress\nframes 1\naudio\ndump\n"),
            0)
      << err_;
  std::vector<Json> l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].dump(),
            R"({"game_type":"Play Free # not a comment","plain":"x","soundPermiss":false,)"
            R"("userCoint":500})");
  EXPECT_EQ(l[1].dump(), "[]");
  EXPECT_EQ(l[2].dump(),
            R"([{"op":"playMusic","file":"card_music.wav","loop":true},)"
            R"({"op":"playEffect","file":"card_click.wav","loop":false,"pitch":1,"pan":0,)"
            R"("gain":1}])");
  EXPECT_EQ(l[3]["frame"], 32);           // 30 for the wait, 2 for the press and its lift
  EXPECT_EQ(l[3]["fields"]["ticks"], 1);  // every 0.5 s
}

// The host's thread hands the result over while the next frame runs; the game
// takes it on the main loop at the start of the frame after, exactly once, in
// the order of the lines, and at the same frame in every run.
TEST_F(HarnessTest, PurchaseRunsAlongsideTheNextFrameAndArrivesOnceOnTheMainLoop) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> offMainCalls{0};
  hooks_.host.purchase = [&](int a, int b) {
    if (std::this_thread::get_id() != mainThread) ++offMainCalls;
    eng::TestCardScene::deliverPurchase(a, b);
  };
  auto* card = dynamic_cast<eng::TestCardScene*>(eng::Director::getInstance()->getRunningScene());
  ASSERT_NE(card, nullptr);
  std::ostringstream out, err;
  {
    eng::Harness h(hooks_.host, out, err);
    ASSERT_EQ(h.execute("purchase 7 -1", 1), eng::Harness::Result::Continue);
    EXPECT_EQ(offMainCalls, 0) << "the host waits for the next frame";
    ASSERT_EQ(h.execute("frames 1", 2), eng::Harness::Result::Continue);
    EXPECT_EQ(offMainCalls, 1);
    ASSERT_EQ(h.execute("dump fields", 3), eng::Harness::Result::Continue);
    ASSERT_EQ(h.execute("frames 1", 4), eng::Harness::Result::Continue);
    ASSERT_EQ(h.execute("dump fields", 5), eng::Harness::Result::Continue);
    ASSERT_EQ(h.execute("frames 10", 6), eng::Harness::Result::Continue);
    ASSERT_EQ(h.execute("dump fields", 7), eng::Harness::Result::Continue);
  }
  out_ = out.str();
  std::vector<Json> l = lines();
  ASSERT_EQ(l.size(), 3u) << err.str();
  EXPECT_EQ(l[0]["fields"]["purchases"], 0);
  EXPECT_EQ(l[1]["fields"]["purchases"], 1);
  EXPECT_EQ(l[2]["fields"]["purchases"], 1);
  Json f = l[2]["fields"];
  EXPECT_EQ(f["lastPurchaseA"], 7);
  EXPECT_EQ(f["lastPurchaseB"], -1);
  EXPECT_EQ(f["purchasesOnMainThread"], true);

  // Several in a row arrive in order; one left at the end of a run is handed
  // over when the run ends and taken by the game's next frame.
  ASSERT_EQ(run("purchase 1 10\npurchase 2 20\npurchase 3 30\nframes 2\ndump\npurchase 4 40\n"), 0)
      << err_;
  EXPECT_EQ(lastFields()["purchases"], 4);
  EXPECT_EQ(lastFields()["lastPurchaseA"], 3);
  EXPECT_EQ(card->touches(), 0);
  ASSERT_EQ(run("frames 1\ndump\n"), 0) << err_;
  EXPECT_EQ(lastFields()["purchases"], 5);
  EXPECT_EQ(lastFields()["lastPurchaseA"], 4);
  EXPECT_EQ(offMainCalls, 5);

  hooks_.host.purchase = nullptr;
  EXPECT_EQ(run("purchase 1 2\n"), eng::Harness::kScriptError);
  EXPECT_EQ(err_.rfind("script:1: ", 0), 0u) << err_;
}

TEST_F(HarnessTest, BackgroundStopsTheLoopAndForegroundStartsIt) {
  ASSERT_EQ(run("background\naudio\nforeground\naudio\n"), 0) << err_;
  EXPECT_FALSE(lines()[0].dump().find("pauseMusic") == std::string::npos);
  EXPECT_FALSE(lines()[1].dump().find("resumeMusic") == std::string::npos);
  EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
}

// A screenshot is written whole or the script stops, naming the file and the
// system's reason; nothing cut short is left behind.
TEST_F(HarnessTest, AScreenshotThatCannotBeWrittenIsAScriptError) {
  const fs::path dir = fs::temp_directory_path() / ("pelvaro-shot-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.png");
  struct Case {
    std::string file;
    const char* reason;  // empty: written
  };
  std::vector<Case> cases = {
      {(dir / "frame.png").string(), ""},
      {"/dev/full", "No space left on device"},
      {(dir / "missing" / "frame.png").string(), "No such file or directory"},
      {(dir / "folder.png").string(), "Is a directory"},
  };
  // A full disk, where a small one can be mounted.
  const fs::path small = dir / "small";
  auto disk = std::make_unique<SmallFullDisk>(small, 0);
  if (disk->mounted()) cases.push_back({(small / "frame.png").string(), "No space left on device"});
  for (const Case& c : cases) {
    const int code = run("frames 1\nscreenshot " + c.file + "\nframes 1\n");
    if (!*c.reason) {
      EXPECT_EQ(code, 0) << err_;
      std::ifstream in(c.file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
      continue;
    }
    EXPECT_EQ(code, eng::Harness::kScriptError) << c.file;
    EXPECT_EQ(err_, "script:2: screenshot: cannot write " + c.file + " (" + c.reason + ")\n");
    if (c.file.rfind(dir.string(), 0) == 0 && c.file.find("folder") == std::string::npos) {
      EXPECT_FALSE(fs::exists(c.file)) << "left behind: " << c.file;
    }
  }
  disk.reset();
  fs::remove_all(dir);
}

// The audio line says how many calls went before those it still holds.
TEST_F(HarnessTest, AudioNamesTheCallsDroppedBeforeItsTail) {
  auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::getInstance());
  ASSERT_NE(audio, nullptr);
  audio->clear();
  ASSERT_EQ(run("audio\n"), 0);
  EXPECT_EQ(out_, "[]\n");
  const size_t cap = eng::RecordingAudioEngine::kKeptCalls;
  for (size_t i = 0; i < cap + 3; ++i) audio->playEffect("click.wav");
  ASSERT_EQ(run("audio\n"), 0);
  const Json calls = lines().at(0);
  ASSERT_EQ(calls.size(), cap / 2 + 4);
  EXPECT_EQ(calls[0], Json::parse(R"({"op": "dropped", "count": 4096})"));
  EXPECT_EQ(calls[1]["op"], "playEffect");
}

TEST_F(HarnessTest, QuitEndsTheRun) {
  EXPECT_EQ(run("quit\nbogus\n"), 0) << err_;
  EXPECT_EQ(err_, "");
}

// A quit from outside (the window's close button, SIGINT, SIGTERM: the port's
// pump says so) stops the script before the next frame, in the middle of a
// long "frames" too, says so in one line, and is no error; a replay stopped
// that way is not a broken one.
TEST_F(HarnessTest, AQuitFromOutsideEndsTheScriptAfterThatFrame) {
  struct Case {
    const char* what;
    bool replay;
    const char* script;
    int pumpsBeforeQuit;
    long long frames;  // stepped in all: one a pump that let it go on
  } cases[] = {
      {"in a long frames", false, "frames 100\nframes 5000000\nsettings\n", 150, 150},
      {"before the first frame", false, "frames 5000000\nbogus\n", 0, 0},
      {"in a replay", true, "frames 20\nframes 5000000\nend\n", 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->runWithScene(eng::TestCardScene::create());
    int pumps = 0;
    eng::HarnessPort port;
    port.pumpEvents = [&pumps, &c] { return pumps++ < c.pumpsBeforeQuit; };
    std::istringstream in(c.script);
    std::ostringstream out, err;
    const long long before = eng::Director::getInstance()->getTotalFrames();
    {
      eng::Harness h(hooks_.host, out, err, port);
      h.setReplay(c.replay);
      EXPECT_EQ(h.run(in), 0) << err.str();
    }
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames() - before, c.frames);
    // One line and nothing after it: when it came is not the script's business.
    EXPECT_EQ(out.str(), "{\"quit\":\"asked to quit\"}\n");
  }
}

// --- the runner's flags, in process ---

namespace {

struct RunResult {
  int code;
  std::string out, err;
};

RunResult runMain(std::vector<std::string> args, const eng::GameHooks& hooks = cardHooks()) {
  args.insert(args.begin(), "pelvaro");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = eng::runMain(static_cast<int>(args.size()), argv.data(), hooks);
  RunResult r{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}

}  // namespace

TEST(Runner, BadFlagsPrintUsageAndExitTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"stray"},
      {"--zoom"},
      {"--zoom", "0"},
      {"--zoom", "fast"},
      {"--start", "NoSuchScene"},
      {"--start", "TestCardScene:x"},
      {"--laps", "-5"},
      {"--laps"},
      {"--headless=yes"},
      {"--script"},  // without its file (without --headless it drives a window)
      {"--data-dir="},
  };
  for (const auto& args : bad) {
    RunResult r = runMain(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_NE(r.err.find("Usage: pelvaro"), std::string::npos) << args[0];
    EXPECT_EQ(r.out, "");
  }
}

TEST(Runner, HelpAndVersion) {
  RunResult help = runMain({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("TestCardScene"), std::string::npos);
  RunResult version = runMain({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "pelvaro 9.9.9\n");
}

// The game's own flags are listed with the engine's, and reach the game.
TEST(Runner, GameFlagsAreListedAndApplied) {
  RunResult help = runMain({"--help"});
  EXPECT_NE(help.out.find("  --laps N            laps of the card\n"), std::string::npos)
      << help.out;
  g_laps = -1;
  EXPECT_EQ(runMain({"--laps=7", "--version"}).code, 0);
  EXPECT_EQ(g_laps, 7);
  RunResult bad = runMain({"--laps", "100"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err.rfind("pelvaro: --laps 100: expected 0 to 99\n", 0), 0u) << bad.err;
  EXPECT_EQ(g_laps, 7);

  // The program's name is the game's.
  eng::GameHooks other = cardHooks();
  other.name = "othergame";
  EXPECT_EQ(runMain({"--version"}, other).out, "othergame 9.9.9\n");
  EXPECT_EQ(runMain({"--bogus"}, other).err.rfind("othergame: unknown option --bogus\n", 0), 0u);
}

TEST(Runner, NoContentFolderIsOneLineAndExitOne) {
  eng::GameHooks hooks = cardHooks();
  RunResult r = runMain({"--headless", "--assets", "/no/such/folder"}, hooks);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("/no/such/folder"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A folder as the script would read as empty and pass; an endless file would
// be read until memory ran out.
TEST(Runner, ScriptThatIsAFolderOrEndlessIsRefused) {
  TempDir dir;
  RunResult folder = runMain({"--headless", "--assets", kCardAssets, "--script", dir.path()});
  EXPECT_EQ(folder.code, 2);
  EXPECT_EQ(folder.err, "pelvaro: the script " + dir.path() + " is a folder, not a file\n");
  RunResult zeros = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                             kCardAssets, "--script", "/dev/zero"});
  EXPECT_EQ(zeros.code, 3);
  EXPECT_NE(zeros.err.find("script:1: line longer than 1048576 bytes\n"), std::string::npos)
      << zeros.err;
}

TEST(Runner, RecordingOntoTheScriptItRunsIsRefusedAndTheScriptKept) {
  TempDir dir;
  const std::string script = dir.path() + "/run.script";
  const std::string text = "frames 2\nquit\n";
  std::ofstream(script) << text;
  // The same file under another name is still the same file.
  fs::create_symlink(script, dir.path() + "/alias.script");
  for (const std::string& record : {script, dir.path() + "/alias.script"}) {
    RunResult r = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                           kCardAssets, "--script", script, "--record", record});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "pelvaro: --record " + record + " would overwrite the script it runs\n");
    std::ifstream in(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  }
}

TEST(Runner, HeadlessScriptRunsAndSettingsPersistBetweenRuns) {
  TempDir dir;
  const std::string script = dir.path() + "/a.script";
  std::ofstream(script) << "set int userCoint 42\nkey back\nframes 2\ndump\nquit\n";
  RunResult first = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                             kCardAssets, "--script", script, "--start", "TestCardScene"});
  ASSERT_EQ(first.code, 0) << first.err;
  Json dump = Json::parse(first.out);
  EXPECT_EQ(dump["scene"], "TestCardScene");
  EXPECT_EQ(dump["fields"]["backPresses"], 1);
  EXPECT_TRUE(fs::exists(dir.path() + "/data/settings.sqlite3"));

  std::ofstream(script) << "settings\n";
  RunResult second = runMain({"--headless", "--data-dir=" + dir.path() + "/data",
                              "--assets=" + kCardAssets, "--script=" + script});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, "{\"userCoint\":42}\n");

  std::ofstream(script) << "frames 1\nfly away\n";
  RunResult third = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                             kCardAssets, "--script", script});
  EXPECT_EQ(third.code, 3);
  EXPECT_EQ(third.err, "script:2: unknown command fly\n");
}

// A replay holding a line no recording writes is refused, with its line, before
// its first frame: the screenshot in it never writes its file.
TEST(Runner, AReplayHoldingMoreThanARecordingIsRefusedBeforeItsFirstFrame) {
  TempDir dir;
  const std::string victim = dir.path() + "/victim.txt";
  const std::string replay = dir.path() + "/bad.replay";
  std::ofstream(replay) << "replay 1 pelvaro 9.9.9 start TestCardScene:1\n"
                        << "set int \"userCoint\" 5\nframes 3\nscreenshot " << victim
                        << "\nframes 1\nend\n";
  RunResult r = runMain({"--replay", replay, "--assets", kCardAssets});
  EXPECT_EQ(r.code, eng::Harness::kBadReplay);
  EXPECT_EQ(r.err, "pelvaro: " + replay +
                       " is no replay pelvaro can play: line 4: \"screenshot\" is not a line a "
                       "recording writes\n");
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_EQ(r.out, "");
}

// Triggers run from 0 to 1, sticks from -1 to 1: each end is taken, a step
// past it refused with the range named.
TEST_F(HarnessTest, PadAxesTakeTheirOwnRange) {
  struct Case {
    const char* line;
    const char* error;  // empty: taken (and then only the missing pad is refused)
  };
  const Case cases[] = {
      {"pad axis lefttrigger -1", "from 0 to 1 for a trigger"},
      {"pad axis righttrigger -0.01", "from 0 to 1 for a trigger"},
      {"pad axis righttrigger 1.01", "from 0 to 1 for a trigger"},
      {"pad axis leftx 1.01", "from -1 to 1"},
      {"pad axis lefty -1.01", "from -1 to 1"},
      {"pad axis lefttrigger 0", ""},
      {"pad axis righttrigger 1", ""},
      {"pad axis leftx -1", ""},
      {"pad axis righty 1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string(c.line) + "\n"), eng::Harness::kScriptError) << c.line;
    const std::string want = *c.error ? c.error : "this run has no gamepad input";
    EXPECT_NE(err_.find(want), std::string::npos) << c.line << " -> " << err_;
  }
}

// A command's frame count is taken up to its limit and refused one past it.
TEST_F(HarnessTest, FrameLimitsHoldAtExactlyTheirValue) {
  struct Case {
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"frames 60", 0}, {"frames 61", 3}, {"wait 1", 0}, {"wait 1.0083", 0}, {"wait 1.0084", 3}};
  for (const Case& c : cases) {
    std::istringstream in(std::string(c.line) + "\n");
    std::ostringstream out, err;
    eng::Harness h(hooks_.host, out, err);
    h.setFrameLimit(60);
    EXPECT_EQ(h.run(in), c.code) << c.line << ": " << err.str();
  }
}

// A scene's number outside the range it takes is refused with one line before
// anything is built, from the command line (exit 2) or a replay's start (exit 5);
// its ends are taken.
TEST(Runner, AStartNumberOutOfItsRangeIsRefusedInOneLine) {
  eng::GameHooks hooks = cardHooks();
  hooks.sceneArgs["TestCardScene"] = {1, 3};
  TempDir dir;
  const std::string script = dir.path() + "/quit.script";
  std::ofstream(script) << "quit\n";
  struct Case {
    const char* start;
    int code;
  };
  const Case cases[] = {{"TestCardScene:0", 2},           {"TestCardScene:4", 2},
                        {"TestCardScene:-5", 2},          {"TestCardScene:2147483647", 2},
                        {"TestCardScene:-2147483648", 2}, {"TestCardScene:1", 0},
                        {"TestCardScene:3", 0},           {"TestCardScene", 0}};
  for (const Case& c : cases) {
    RunResult r = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                           kCardAssets, "--script", script, "--start", c.start},
                          hooks);
    EXPECT_EQ(r.code, c.code) << c.start << ": " << r.err;
    if (c.code == 2) {
      EXPECT_EQ(r.err, "pelvaro: --start " + std::string(c.start) +
                           ": TestCardScene takes a number from 1 to 3\n");
    }
  }

  const std::string replay = dir.path() + "/far.replay";
  std::ofstream(replay) << "replay 1 pelvaro 9.9.9 start TestCardScene:9\nframes 1\nend\n";
  RunResult r = runMain({"--replay", replay, "--assets", kCardAssets}, hooks);
  EXPECT_EQ(r.code, eng::Harness::kBadReplay);
  EXPECT_EQ(r.err,
            "pelvaro: " + replay +
                " starts in TestCardScene:9, but TestCardScene takes a number from 1 to 3\n");
}

// A recording that cannot be written says which file and why: at the start
// (exit 2, nothing run) or, the disk filling up under it, at the end (exit 1).
TEST(Runner, ARecordingThatCannotBeWrittenSaysWhy) {
  TempDir dir;
  const std::string script = dir.path() + "/run.script";
  std::string lines = "frames 1\n";
  for (int i = 0; i < 300; ++i) lines += "touch down 100 200\nframes 1\ntouch up 100 200\n";
  std::ofstream(script) << lines << "quit\n";
  fs::create_directories(dir.path() + "/folder.replay");
  struct Case {
    std::string file;
    const char* reason;  // empty: any reason, as long as there is one
  };
  const Case cases[] = {
      {"/dev/full", "No space left on device"},
      {"/proc/version", ""},
      {dir.path() + "/missing/run.replay", "No such file or directory"},
      {dir.path() + "/folder.replay", "Is a directory"},
  };
  for (const Case& c : cases) {
    RunResult r = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                           kCardAssets, "--script", script, "--record", c.file});
    EXPECT_EQ(r.code, 2) << c.file;
    const std::string head = "pelvaro: cannot write the recording " + c.file + " (";
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    EXPECT_GT(r.err.size(), head.size() + 3) << "no reason: " << r.err;
    EXPECT_NE(r.err.find(std::string(c.reason) + ")\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }

  // A disk with room for the start of the recording only.
  const std::string small = dir.path() + "/small";
  const SmallFullDisk disk(small, 4096);
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here; the full-disk case needs one";
  RunResult full = runMain({"--headless", "--data-dir", dir.path() + "/data", "--assets",
                            kCardAssets, "--script", script, "--record", small + "/run.replay"});
  EXPECT_EQ(full.code, 1);
  EXPECT_NE(full.err.find("pelvaro: cannot write the recording " + small +
                          "/run.replay (No space left on device)\n"),
            std::string::npos)
      << full.err;
}
