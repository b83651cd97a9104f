// Helpers for the drawing tests: a scratch content folder with generated
// pictures, a fixture that checks no node outlives its test, pixels read
// back as 0xRRGGBBAA, and a hidden window for the tests of the GL renderer.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/bmfont.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace drawtest {

// A fresh folder that is the content root while it lives; the caches are
// emptied on the way in and out so tests do not see each other's pictures.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/pelvaro-engine-XXXXXX";
    const char* made = mkdtemp(tmpl);
    path_ = made ? made : "/tmp";
    oldRoot_ = eng::FileUtils::getInstance()->getSearchRoot();
    eng::FileUtils::getInstance()->setSearchRoot(path_);
    eng::TextureCache::getInstance()->removeAll();
    eng::BMFont::clearCache();
  }
  ~ScratchDir() {
    eng::TextureCache::getInstance()->removeAll();
    eng::BMFont::clearCache();
    eng::FileUtils::getInstance()->setSearchRoot(oldRoot_);
    std::error_code ec;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string full(const std::string& name) const { return path_ + "/" + name; }

  void writeText(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
    std::FILE* f = std::fopen(full(name).c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  // A w x h picture of one colour, 0xRRGGBBAA.
  void writePng(const std::string& name, int w, int h, uint32_t rgba) const {
    std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillRect(s, nullptr, rgba);
    IMG_SavePNG(s, full(name).c_str());
    SDL_FreeSurface(s);
  }

  // Copies a file from the committed fixtures.
  void copyFixture(const std::string& fixture, const std::string& as) const {
    std::filesystem::copy_file(std::string(PELVARO_TEST_DATA) + "/engine/" + fixture, full(as),
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::string path_;
  std::string oldRoot_;
};

// A scratch content folder per test, and every Ref the test made gone at its
// end.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::AutoreleasePool::drain();
    live_ = eng::Ref::liveCount();
    dir_ = std::make_unique<ScratchDir>();
  }
  void TearDown() override {
    eng::AutoreleasePool::drain();
    releaseDrawing();
    dir_.reset();
    EXPECT_EQ(eng::Ref::liveCount(), live_);
  }
  // Drops what the test keeps beside the tree (a renderer, a picture), after
  // the tree is gone and before the content folder and caches are.
  virtual void releaseDrawing() {}

  std::unique_ptr<ScratchDir> dir_;
  long live_ = 0;
};

inline uint8_t red(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
inline uint8_t green(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t blue(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline uint8_t alpha(uint32_t p) { return static_cast<uint8_t>(p); }

// Pixel at (x, y) counted from the top-left, as readPixels hands them out.
inline uint32_t at(const std::vector<uint32_t>& px, int w, int x, int y) {
  return px[static_cast<size_t>(y) * w + x];
}

// Channels within `tol` of each other.
inline bool near(uint32_t got, uint32_t want, int tol = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF),
              b = static_cast<int>((want >> shift) & 0xFF);
    if (a - b > tol || b - a > tol) return false;
  }
  return true;
}

// A hidden window for a test that needs a real renderer, with SDL's video
// started for it; both go when it does, also when the test skips or fails.
// Declared before the renderer, so the renderer goes first.
class HiddenWindow {
 public:
  HiddenWindow(const char* title, int w, int h) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      whyNot_ = "no display";
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      whyNot_ = SDL_GetError();
      return;
    }
    video_ = true;
    window_ = SDL_CreateWindow(title, 0, 0, w, h, SDL_WINDOW_HIDDEN);
    if (!window_) whyNot_ = SDL_GetError();
  }
  ~HiddenWindow() {
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;

  // Null when there is none; whyNot() says why (for GTEST_SKIP).
  SDL_Window* get() const { return window_; }
  const std::string& whyNot() const { return whyNot_; }

 private:
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  std::string whyNot_;
};

}  // namespace drawtest
