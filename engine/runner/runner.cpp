/*
 * Turns the command line into one run of the game and hands back its exit code. Flags become a
 * plain options struct, then the script, replay, content folder and language are checked while
 * nothing has been started that needs undoing. A platform is chosen next, and the settings store,
 * recorder, zoom and application follow in that order, because the application may use what comes
 * before it. A replay takes the same path: its header sets the starting scene, and its text feeds
 * either the harness or the window's input source. Once a platform exists, leaving early goes
 * through the same teardown as a normal end, since the director, audio, settings and views are
 * process-wide.
 */
#include "engine/runner/runner.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <utility>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/harness/digest.h"
#include "engine/harness/recorder.h"
#include "engine/harness/replay.h"
#include "engine/harness/replay_player.h"
#include "engine/locale.h"
#include "engine/parse.h"
#include "engine/ref.h"
#include "engine/runner/backends.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "engine/verbose.h"
#include "engine/view.h"

#ifdef __ANDROID__
#include <SDL.h>
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

// Also replaces a 0 at the end of a run whose recording could not be written.
constexpr int kExitCannotRun = 1;
// Covers more than flag syntax: a script or replay that cannot be read, a recording that cannot be
// opened and a language that is not shipped end with it too.
constexpr int kExitBadFlag = 2;

// An empty optional means the flag was not given, which is not the same as its default value.
// Without --zoom the first window fits the screen, while --zoom 1 keeps the size the game asks
// for.
struct Options {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::string> start;
  // Means something only together with `start`; a replay's header overwrites both.
  int startArg = 1;
  std::optional<std::string> dataDir;
  std::optional<std::string> assets;
  std::optional<float> zoom;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  bool autopilot = false;
  bool verbose = false;
  std::optional<std::string> language;
  // Set by --language without a code. The list comes from the content folder, so that folder must
  // still be found before anything is printed.
  bool listLanguages = false;
  bool help = false;
  bool version = false;
};

// Tries XDG_DATA_HOME, then HOME, then the user database. With XDG_DATA_HOME=/data the result is
// /data/NAME; with only HOME=/home/u it is /home/u/.local/share/NAME. A relative XDG_DATA_HOME is
// ignored, as it would tie the saves to the current folder. An empty result means no home was
// found, and the caller then keeps the settings in memory.
std::string defaultDataDir(const std::string& name) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + name;
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] ? home : "";
  if (h.empty()) {
    // The entry may be missing, and it lives in storage the C library reuses, so the path is
    // copied into `h` at once.
    if (const passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  }
  if (h.empty()) return "";
  return h + "/.local/share/" + name;
}

// Goes to standard output for --help and to standard error after a bad flag. The game's own flags
// and scenes are read from the hooks, so they need no edit here.
void printUsage(std::FILE* to, const GameHooks& hooks) {
  const char* name = hooks.name.c_str();
  const std::string dataDir = defaultDataDir(hooks.name);
  std::fprintf(to, "Usage: %s [OPTION]...\n", name);
  if (!hooks.summary.empty()) std::fprintf(to, "%s\n", hooks.summary.c_str());
  std::fprintf(to,
               "\n"
               "  --headless          run without window or audio device, frame by frame,\n"
               "                      under a script of harness commands\n"
               "  --script FILE       read the harness commands from FILE (default: standard\n"
               "                      input); without --headless they drive a real window\n"
               "                      frame by frame, its sounds recorded, not played\n"
               "  --start SCENE[:N]   build SCENE (with argument N, default 1) in place of the\n"
               "                      first scene\n"
               "  --data-dir DIR      folder of the saved settings (default: %s)\n"
               "  --assets DIR        folder of the content files (default: \"assets\" next to "
               "the\n"
               "                      executable, then the installed share folder)\n"
               "  --zoom F            open the window at F times the size the game asks\n"
               "                      for, instead of as large as fits the screen\n"
               "  --language CODE     show the game in the language CODE (de, pt_BR, ...)\n"
               "                      instead of the environment's; alone, list the languages\n"
               "                      shipped\n"
               "  --record FILE       write the run down as a replay that checks itself\n"
               "  --replay FILE       play a replay back with its own settings, in the window\n"
               "                      (pause, 2x, 4x) or with --headless; stops at the first\n"
               "                      frame where the game went another way\n"
               "  --verbose           tell on standard error what the run does, not only what\n"
               "                      goes wrong\n",
               dataDir.empty() ? ("~/.local/share/" + hooks.name).c_str() : dataDir.c_str());
  // Listed under the same condition as parseArgs accepts it; without the hook the flag is not the
  // engine's.
  if (hooks.makeAutopilot)
    std::fprintf(to, "  --autopilot         let the autopilot play, from the first frame\n");
  for (const GameFlag& f : hooks.flags) {
    // Two spaces, 19 columns and one space put the help text at column 22, in line with the fixed
    // text above. A longer flag is not cut, it pushes its help to the right.
    std::string left = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
    std::fprintf(to, "  %-19s %s\n", left.c_str(), f.help.c_str());
  }
  std::fprintf(to,
               "  --help              show this help and exit\n"
               "  --version           show the version and exit\n");
  if (!hooks.scenes.empty()) {
    std::fprintf(to, "\nScenes for --start:");
    for (const auto& entry : hooks.scenes) std::fprintf(to, " %s", entry.first.c_str());
    std::fprintf(to, "\n");
  }
}

// Empty when `scene` takes `n` as its number; otherwise why not.
std::string checkSceneArg(const GameHooks& hooks, const std::string& scene, int n) {
  // A scene without an entry takes any number, and both ends of a range belong to it: with 1 to 5,
  // 5 passes and 6 gives the message.
  auto range = hooks.sceneArgs.find(scene);
  if (range == hooks.sceneArgs.end() || (n >= range->second.first && n <= range->second.second))
    return "";
  return scene + " takes a number from " + std::to_string(range->second.first) + " to " +
         std::to_string(range->second.second);
}

// Fills `o`; on a bad flag returns false with `error` set, and `usage` false
// when the usage would not help (a value that is plainly out of its range).
bool parseArgs(int argc, char** argv, const GameHooks& hooks, Options& o, std::string& error,
               bool& usage) {
  // Stays true for errors in how the line was written; the scene number out of range is the one
  // case below that clears it.
  usage = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first '=', so a value may hold more of them: --data-dir=/a=b gives the
      // folder /a=b. An argument with a single dash is matched whole.
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // Takes the text after '=' or else the next argument, moving `i` past it so that the loop does
    // not read it as a flag. The next argument is taken even if it starts with a dash, and an
    // empty value passes; branches that cannot use one check for it.
    auto needValue = [&](std::string& into) {
      if (inlineValue) {
        into = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    // Refuses --headless=1 and the like, which would otherwise pass with the value silently
    // dropped.
    auto noValue = [&]() {
      if (inlineValue) error = arg + " takes no value";
      return !inlineValue;
    };
    std::string v;
    if (arg == "--headless") {
      if (!noValue()) return false;
      o.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      if (!noValue()) return false;
      o.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return false;
      o.version = true;
    } else if (arg == "--verbose") {
      if (!noValue()) return false;
      o.verbose = true;
    } else if (arg == "--script") {
      if (!needValue(v)) return false;
      o.script = v;
    } else if (arg == "--start") {
      if (!needValue(v)) return false;
      size_t colon = v.find(':');
      // Without a colon, substr runs to the end and the whole value is the name. "MAP:3" gives
      // "MAP" and 3, while "MAP:" is refused if parseInt takes no empty text.
      std::string name = v.substr(0, colon);
      long long n = o.startArg;
      // The int limits passed here are what make the narrowing cast below lossless.
      if (colon != std::string::npos && !parseInt(v.substr(colon + 1), INT_MIN, INT_MAX, n)) {
        error = "--start " + v + ": the argument after ':' must be an integer";
        return false;
      }
      o.startArg = static_cast<int>(n);
      if (!hooks.scenes.count(name)) {
        error = "--start: no scene named \"" + name + "\"";
        return false;
      }
      // Comes after the check that the scene exists, so an unknown name is reported as such and
      // not as a bad number.
      if (const std::string why = checkSceneArg(hooks, name, o.startArg); !why.empty()) {
        error = "--start " + v + ": " + why;
        usage = false;
        return false;
      }
      o.start = name;
    } else if (arg == "--data-dir") {
      if (!needValue(v)) return false;
      // An empty folder would otherwise reach runMain as "no home folder" and the settings would
      // silently stay in memory.
      if (v.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
      o.dataDir = v;
    } else if (arg == "--assets") {
      if (!needValue(v)) return false;
      if (v.empty()) {
        error = "--assets needs a folder";
        return false;
      }
      o.assets = v;
    } else if (arg == "--zoom") {
      if (!needValue(v)) return false;
      double z = 0;
      // Zero is refused and 16 itself is accepted.
      if (!parseNumber(v, z) || z <= 0 || z > 16) {
        error = "--zoom " + v + ": expected a number above 0 and at most 16";
        return false;
      }
      o.zoom = static_cast<float>(z);
    } else if (arg == "--language") {
      // Alone (last, or before another flag) it asks for the list.
      if (inlineValue) {
        if (value.empty()) {
          error = "--language needs a language code";
          return false;
        }
        o.language = value;
      } else if (i + 1 < argc && argv[i + 1][0] != '-') {
        // A following argument is the code unless it starts with a dash: "--language de" picks de,
        // "--language --verbose" asks for the list and leaves --verbose to the next turn of the
        // loop.
        o.language = argv[++i];
      } else {
        o.listLanguages = true;
      }
    } else if (arg == "--record" || arg == "--replay") {
      if (!needValue(v)) return false;
      if (v.empty()) {
        error = arg + " needs a file";
        return false;
      }
      (arg == "--record" ? o.record : o.replay) = v;
    } else if (arg == "--autopilot" && hooks.makeAutopilot) {
      if (!noValue()) return false;
      o.autopilot = true;
    } else {
      // The game's flags are looked up last, so one named like an engine flag handled above is
      // never reached.
      auto flag = std::find_if(hooks.flags.begin(), hooks.flags.end(),
                               [&](const GameFlag& f) { return f.name == arg; });
      if (flag == hooks.flags.end()) {
        // Prints the argument as typed, with any "=value", since `arg` has lost that part by now.
        error = "unknown option " + std::string(argv[i]);
        return false;
      }
      // An empty valueName marks a flag without a value; whichever helper runs has set `error`
      // when it refuses.
      if (flag->valueName.empty() ? !noValue() : !needValue(v)) return false;
      // Runs during parsing, so its effect is there even if a later argument turns out bad or
      // --help ends the run. For a flag without a value `v` is empty.
      if (flag->apply && !flag->apply(v, error)) {
        if (error.empty()) error = arg + " " + v + ": not accepted";
        return false;
      }
    }
  }
  // Checked after the loop so that the order of the flags does not matter.
  if (o.replay && (o.script || o.start || o.record || o.autopilot)) {
    error =
        "--replay brings its own script, start and input: no --script, --start, --record "
        "or --autopilot with it";
    return false;
  }
  // A game that cannot show a replay in its window plays it headless. runMain relies on this: it
  // calls watchReplay without testing it whenever a replay is not headless.
  if (o.replay && !o.headless && !hooks.watchReplay) o.headless = true;
  return true;
}

// The link in /proc names the real executable however it was started. Failing that, argv[0] is
// resolved against the current folder; the second call resets `ec`, so the last line judges
// whichever attempt came last.
std::string executableDir(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) self = fs::absolute(argv0, ec);
  return ec ? std::string() : self.parent_path().string();
}

// The content folder, or "" after printing the folders tried.
std::string findAssets(const Options& o, const GameHooks& hooks, const char* argv0) {
  std::vector<std::string> tried;
  // A folder given by hand is the only one tried: a mistyped path ends the run instead of quietly
  // loading other content.
  if (o.assets) {
    tried.push_back(*o.assets);
  } else {
    std::string exe = executableDir(argv0);
    if (!exe.empty()) {
      tried.push_back(exe + "/assets");
      // Where the platform's games keep their content: <prefix>/games/<name> and
      // <prefix>/share/games/<name>.
      tried.push_back(exe + "/../share/games/" + hooks.name);
    }
    for (const std::string& d : hooks.assetDirs)
      if (!d.empty()) tried.push_back(d);
  }
  for (const std::string& d : tried) {
    std::error_code ec;
    // The first folder that exists wins, whatever it holds. The path is then resolved, so
    // /usr/games/../share/games/NAME comes back as /usr/share/games/NAME.
    if (fs::is_directory(d, ec)) return fs::weakly_canonical(d, ec).string();
  }
  std::string list;
  for (const std::string& d : tried) list += (list.empty() ? "" : ", ") + d;
  std::fprintf(stderr, "%s: no content folder found (tried %s); use --assets DIR\n",
               hooks.name.c_str(), list.empty() ? "nothing" : list.c_str());
  return "";
}

// The platform's own list of the player's languages, where the environment has none.
std::vector<std::string> systemLanguages() {
  std::vector<std::string> out;
#ifdef __ANDROID__
  // The array ends at an entry without a language and is released with a single free. A language
  // "pt" with country "BR" becomes "pt_BR"; without a country it stays "pt".
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* l = list; l->language; ++l)
      out.push_back(std::string(l->language) + (l->country ? "_" + std::string(l->country) : ""));
    SDL_free(list);
  }
#endif
  return out;
}

// Sets the run's language from --language or the environment, among those the
// content folder ships. Returns -1 to go on, or the exit code: the list asked
// for printed (0), or a language that is not shipped (2).
int pickLanguage(const Options& o, const GameHooks& hooks) {
  // Needs the search root, so runMain sets that first.
  const std::vector<std::string> shipped = FileUtils::getInstance()->shippedLanguages();
  if (o.listLanguages) {
    for (const std::string& code : shipped) std::printf("%s\n", code.c_str());
    return 0;
  }
  if (o.language) {
    LanguageChoice choice;
    choice.from = "--language";
    // The code that goes on is the one the match fills in, not the text typed after the flag.
    if (!matchLanguage(shipped, *o.language, choice.code)) {
      std::string list;
      for (const std::string& code : shipped) list += " " + code;
      std::fprintf(stderr, "%s: --language %s: not shipped; the languages are:%s\n",
                   hooks.name.c_str(), o.language->c_str(), list.c_str());
      return kExitBadFlag;
    }
    setCurrentLanguage(choice);
    return -1;
  }
  // This path does not fail: without a flag there is nothing to refuse, and the choice is left to
  // chooseLanguage.
  setCurrentLanguage(chooseLanguage(
      shipped, [](const char* n) { return std::getenv(n); }, systemLanguages()));
  return -1;
}

// A stream over text held elsewhere, without a copy: a replay may be large.
class TextBuffer : public std::streambuf {
 public:
  // The read pointers point into `text_` itself, so they are set after the move and the text must
  // not change while the buffer is in use. At the end the base class reports end of file, as there
  // is nothing to refill from.
  explicit TextBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }
  const std::string& text() const { return text_; }

 protected:
  // Without this and seekpos the base class refuses to seek, and tellg fails too. In a text of 100
  // bytes, -10 from the end lands on 90 and the end itself, 100, is allowed; 101 or -1 returns
  // failure and leaves the position alone.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg   ? 0
                          : dir == std::ios_base::cur ? gptr() - eback()
                                                      : egptr() - eback();
    const off_type at = base + off;
    if (at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + at, egptr());
    return pos_type(at);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  std::string text_;
};

// Reads a replay whole and checks it is one this build can play; returns 0,
// or the exit code after one line on stderr.
int readReplay(const std::string& path, const GameHooks& hooks, std::unique_ptr<TextBuffer>& text,
               ReplayHeader& header) {
  const char* name = hooks.name.c_str();
  ReplayFile file;
  std::string error;
  // A file that cannot be read counts as a bad flag; one that reads but is no playable replay has
  // the harness's own code.
  switch (readReplayFile(path, file, error, kMaxReplayBytes, Harness::kMaxLineBytes + 1)) {
    case ReplayRead::Ok:
      break;
    case ReplayRead::CannotRead:
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return kExitBadFlag;
    case ReplayRead::NotAReplay:
      std::fprintf(stderr, "%s: %s is no replay %s can play: %s\n", name, path.c_str(), name,
                   error.c_str());
      return Harness::kBadReplay;
  }
  const ReplayScan& scan = file.scan;
  const std::string version = hooks.version.empty() ? "unknown" : hooks.version;
  // Name and version must match exactly; a replay depends on the game behaving just as it did when
  // recorded.
  if (scan.header.program != hooks.name || scan.header.version != version) {
    std::fprintf(stderr, "%s: %s was recorded by %s %s; this is %s %s\n", name, path.c_str(),
                 scan.header.program.c_str(), scan.header.version.c_str(), name, version.c_str());
    return Harness::kBadReplay;
  }
  if (!scan.header.start.empty() && !hooks.scenes.count(scan.header.start)) {
    std::fprintf(stderr, "%s: %s starts in a scene this build has not: %s\n", name, path.c_str(),
                 scan.header.start.c_str());
    return Harness::kBadReplay;
  }
  // The header's scene number passes the same range check as --start, because it reaches the same
  // scene factory.
  if (const std::string why = checkSceneArg(hooks, scan.header.start, scan.header.startArg);
      !scan.header.start.empty() && !why.empty()) {
    std::fprintf(stderr, "%s: %s starts in %s:%d, but %s\n", name, path.c_str(),
                 scan.header.start.c_str(), scan.header.startArg, why.c_str());
    return Harness::kBadReplay;
  }
  // The outputs are written only once the checks have passed, so after a failure the caller's
  // header and buffer are as they were.
  header = scan.header;
  text = std::make_unique<TextBuffer>(std::move(file.text));
  return 0;
}

// Everything the run set up goes, so that LeakSanitizer finds nothing; the
// platform last, since all the rest stood on it.
void tearDown(std::unique_ptr<Application>& app, std::unique_ptr<Platform>& platform) {
  // Also called before the application exists, when `app` is still null. The scene goes first, and
  // the pool is drained again after the application for whatever its destructor left there. Views
  // and audio must be gone before the platform, whose window version shuts SDL down in its
  // destructor.
  Director* d = Director::getInstance();
  d->reset();
  AutoreleasePool::drain();
  app.reset();
  AutoreleasePool::drain();
  TextureCache::getInstance()->removeAll();
  d->setOpenGLView(nullptr);
  View::destroyAll();
  AudioEngine::setInstance(nullptr);
  SettingsStore::getInstance()->close();
  setCurrentLanguage(LanguageChoice());
  View::setZoomMultiplier(1.0f);
  d->setDefaultDesignSize(Size());
  platform.reset();
}

}  // namespace

int runMain(int argc, char** argv, const GameHooks& hooks) {
  const char* name = hooks.name.c_str();
  Options o;
  std::string error;
  bool usage = true;
  if (!parseArgs(argc, argv, hooks, o, error, usage)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    if (usage) printUsage(stderr, hooks);
    return kExitBadFlag;
  }
  // Help and version end the run before content, display or settings are touched; with both flags,
  // help wins.
  if (o.help) {
    printUsage(stdout, hooks);
    return 0;
  }
  if (o.version) {
    std::printf("%s %s\n", name,
                hooks.version.empty() ? "(unknown version)" : hooks.version.c_str());
    return 0;
  }
  setVerbose(o.verbose);

  // Declared out here because the platform keeps a pointer to it until the run is over.
  std::ifstream scriptFile;
  if (o.script) {
    // A folder opens like a file on Linux and then reads as empty: the run
    // would do nothing and claim success.
    std::error_code ec;
    if (fs::is_directory(*o.script, ec)) {
      std::fprintf(stderr, "%s: the script %s is a folder, not a file\n", name, o.script->c_str());
      return kExitBadFlag;
    }
    scriptFile.open(*o.script);
    if (!scriptFile) {
      std::fprintf(stderr, "%s: cannot read the script %s\n", name, o.script->c_str());
      return kExitBadFlag;
    }
  }
  // Recording onto the script being read would empty it before its first line.
  if (o.script && o.record) {
    std::error_code ec;
    // Compares the files and not their names, so a link or another spelling of the path is caught.
    // A recording that does not exist yet compares as different.
    if (fs::equivalent(*o.script, *o.record, ec)) {
      std::fprintf(stderr, "%s: --record %s would overwrite the script it runs\n", name,
                   o.record->c_str());
      return kExitBadFlag;
    }
  }

  std::unique_ptr<TextBuffer> replayBuffer;
  // Has no buffer and so starts in a failed state; the rdbuf call below sets the buffer and clears
  // that state. The buffer is declared first and therefore outlives the stream.
  std::istream replayText(nullptr);
  ReplayHeader replayHeader;
  if (o.replay) {
    const int code = readReplay(*o.replay, hooks, replayBuffer, replayHeader);
    if (code != 0) return code;
    replayText.rdbuf(replayBuffer.get());
    // From here a replay's scene goes the way of --start. An empty name leaves the application's
    // own first scene.
    if (!replayHeader.start.empty()) {
      o.start = replayHeader.start;
      o.startArg = replayHeader.startArg;
    }
  }

  std::string assets = findAssets(o, hooks, argc > 0 ? argv[0] : nullptr);
  if (assets.empty()) return kExitCannotRun;
  FileUtils::getInstance()->setSearchRoot(assets);
  if (const int code = pickLanguage(o, hooks); code >= 0) return code;

  // The request holds bare pointers to the streams, the recorder and the hooks' host, so these
  // must outlive the platform.
  PlatformRequest request;
  request.headless = o.headless;
  // True for --script without --headless. A replay in the window is not a scripted one: it runs in
  // the ordinary window loop and plays through an input source.
  request.scriptedWindow = !o.headless && o.script.has_value();
  request.frame = hooks.designSize;
  request.fitFirstWindow = !o.zoom;
  request.script = o.replay   ? static_cast<std::istream*>(&replayText)
                   : o.script ? static_cast<std::istream*>(&scriptFile)
                              : &std::cin;
  request.replay = o.replay.has_value();
  // Opened once the settings are, below; the platform keeps only its address.
  Recorder recorder;
  if (o.record) request.recorder = &recorder;
  request.makeAutopilot = hooks.makeAutopilot;
  request.autopilotOn = o.autopilot;
  request.out = &std::cout;
  request.err = &std::cerr;
  request.host = &hooks.host;
  request.programName = hooks.name;
  std::unique_ptr<Platform> platform = choosePlatform(request, &error);
  // Nothing to tear down yet: choosePlatform has already shut SDL down.
  if (!platform) {
    std::fprintf(stderr, "%s: the window needs a display (%s); use --headless to run without one\n",
                 name, error.c_str());
    return kExitCannotRun;
  }

  // Settings first: the application may read them as soon as it exists.
  // A replay keeps its settings in memory unless it is given a folder: the
  // player's own saves are not its business.
  std::string dataDir = o.dataDir ? *o.dataDir : o.replay ? "" : defaultDataDir(hooks.name);
  std::string warning;
  // Deliberately does nothing, so that a replay without a folder does not print the message about
  // a missing home.
  if (o.replay && !o.dataDir) {
  } else if (dataDir.empty()) {
    std::fprintf(stderr, "settings: no home folder; this run keeps its settings in memory only\n");
  } else {
    // A warning does not stop the run.
    SettingsStore::getInstance()->open(dataDir + "/settings.sqlite3", &warning);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  }

  std::unique_ptr<Application> app;
  // Comes after the store is opened and before the application is made, so the game first sees the
  // recorded settings.
  if (o.replay && !applyReplaySettings(replayBuffer->text(), hooks.host)) {
    tearDown(app, platform);
    return Harness::kBadReplay;
  }
  // A run recorded from the middle of a session draws on from where the
  // generator stood then.
  if (o.replay && !replayHeader.random.empty()) setRandomState(replayHeader.random);
  if (o.record) {
    ReplayHeader header;
    header.program = hooks.name;
    header.version = hooks.version.empty() ? "unknown" : hooks.version;
    if (o.start) {
      header.start = *o.start;
      header.startArg = o.startArg;
    }
    // Takes the settings as they stand before the application can change them; a replay needs that
    // starting point.
    if (!recorder.open(*o.record, header, SettingsStore::getInstance()->all(), error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      tearDown(app, platform);
      return kExitBadFlag;
    }
    recorder.attach();
    if (hooks.host.watchPurchases)
      hooks.host.watchPurchases([&recorder](int a, int b) { recorder.purchaseTakenOver(a, b); });
  }

  // Set before the application starts, because that is when it opens its window. Without --zoom
  // the factor is 1 and the request's fitFirstWindow decides the size.
  View::setZoomMultiplier(o.zoom.value_or(1.0f));
  Director::getInstance()->setDefaultDesignSize(hooks.designSize);

  // A missing hook and a factory that returns null end the same way just below.
  app.reset(hooks.makeApplication ? hooks.makeApplication() : nullptr);
  if (!app) {
    std::fprintf(stderr, "%s: no application to run\n", name);
    tearDown(app, platform);
    return kExitCannotRun;
  }
  if (!app->applicationDidFinishLaunching()) {
    std::fprintf(stderr, "%s: the application did not start\n", name);
    tearDown(app, platform);
    return kExitCannotRun;
  }
  // Both --start and the replay header were checked against the scene list, so the lookup by name
  // cannot throw.
  if (o.start) {
    // At once, no fade: the first frame already runs the named scene. A
    // replay whose first scene came in with a fade starts with the same.
    Scene* first = hooks.scenes.at(*o.start)(o.startArg);
    if (o.replay && replayHeader.fade > 0)
      Director::getInstance()->runWithScene(
          TransitionFade::create(static_cast<float>(replayHeader.fade), first));
    else
      Director::getInstance()->runWithScene(first);
  }

  std::unique_ptr<WindowReplay> watch;
  if (o.replay && !o.headless) {
    watch = hooks.watchReplay(replayBuffer->text());
    // The source belongs to `watch` and the platform keeps only its address, so `watch` must live
    // until run() returns.
    if (watch) platform->useInputSource(watch->source());
  }
  int code = platform->run();
  if (watch) {
    // The replay's verdict counts only when the loop itself ended with 0.
    if (code == 0) code = watch->exitCode();
    // As the headless replay ends, so that a window's run can be checked too.
    if (const std::string end = watch->endLine(); !end.empty()) std::printf("%s\n", end.c_str());
    // The note on the screen is gone with the window; what went wrong stays here.
    if (const std::string why = watch->stopReason(); !why.empty())
      std::fprintf(stderr, "%s: the replay stopped: %s\n", name, why.c_str());
    // The director lets go of the source before its owner is destroyed.
    Director::getInstance()->setInputSource(nullptr);
    watch.reset();
  }
  // Standard output may be buffered; flushing keeps its lines ahead of the messages on standard
  // error below.
  std::fflush(stdout);
  if (o.record) {
    // The watcher refers to the local recorder, so it is unhooked before the recording is closed.
    if (hooks.host.watchPurchases) hooks.host.watchPurchases(nullptr);
    bool written = false;
    const StateDigest last = recorder.finish(written);
    if (!written) {
      std::fprintf(stderr, "%s: cannot write the recording %s (%s)\n", name, o.record->c_str(),
                   recorder.failure().c_str());
      // An earlier error code is kept, so a failed script is not hidden behind a failed write.
      if (code == 0) code = kExitCannotRun;
    } else if (isVerbose()) {
      std::fprintf(stderr, "%s: recorded %llu frames to %s, final digest %s\n", name,
                   static_cast<unsigned long long>(recorder.frames()), o.record->c_str(),
                   last.hashHex().c_str());
    }
  }
  tearDown(app, platform);
  return code;
}

}  // namespace eng
