// The phone's native library as the phone's host sees it: loaded by path, it
// exports SDL's start-up entry and the bridge's entries, and SDL_main runs the
// same start-up as the desktop's executable.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PhoneLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept mapped after dlclose, as the phone never unloads it: what the library's
    // statics still hold at the end is not a leak, and the leak check must see them.
    handle_ = dlopen(PELVARO_JNI_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  // SDL_main(argc, argv) with these arguments after the program's name.
  int runSdlMain(std::vector<std::string> args) {
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(handle_, "SDL_main"));
    if (!entry) {
      ADD_FAILURE() << "SDL_main is not exported";
      return -1;
    }
    args.insert(args.begin(), "pelvaro");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return entry(static_cast<int>(args.size()), argv.data());
  }

  void* handle_ = nullptr;
};

TEST_F(PhoneLibrary, ExportsTheStartUpAndTheBridgeEntries) {
  for (const char* name : {"SDL_main", "JNI_OnLoad", "JNI_OnUnload",
                           "Java_org_tavik_lib_TAVIKJniHelper_onSMSResultCallback"})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
}

TEST_F(PhoneLibrary, SdlMainRunsTheDesktopStartUp) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(runSdlMain({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("pelvaro ", 0), 0u);

  // A headless run through the same start-up: the runner, the game's scenes and
  // its start-up writes.
  fs::path dir = fs::temp_directory_path() / ("pelvaro-phone-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "run.script") << "frames 1\ndump\nsettings\nquit\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = runSdlMain({"--headless", "--verbose", "--data-dir", (dir / "data").string(),
                         "--assets", PELVARO_ASSET_DIR, "--script", (dir / "run.script").string()});
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0) << err;
  EXPECT_NE(err.find("pelvaro: starting"), std::string::npos) << err;
  EXPECT_NE(out.find("\"scene\":\"GameBegin\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"userCoint\":500"), std::string::npos) << out;

  // The phone is played with the finger: the keys' ring waits for a key.
  std::ofstream(dir / "ring.script") << "frames 2\ndump node focusRing\nkey down Down\nkey up "
                                        "Down\nframes 1\ndump node focusRing\nquit\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  code = runSdlMain({"--headless", "--data-dir", (dir / "data").string(), "--assets",
                     PELVARO_ASSET_DIR, "--start", "HomeScene", "--script",
                     (dir / "ring.script").string()});
  out = testing::internal::GetCapturedStdout();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0) << err;
  const size_t hidden = out.find("\"visible\":false"), shown = out.find("\"visible\":true");
  EXPECT_NE(hidden, std::string::npos) << out;
  EXPECT_NE(shown, std::string::npos) << out;
  EXPECT_LT(hidden, shown) << "hidden at first, shown after the key";
  fs::remove_all(dir);
}

}  // namespace
