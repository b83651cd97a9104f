// The picture codec when memory runs out, in a program of its own (see the
// replaced operator new below): whatever allocation fails, nothing is left
// behind.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/picture_codec.h"
#include "engine/picture_format.h"

// Memory running out: once armed with n, the n-th allocation through
// operator new from then on fails, once. Replaces the operators for the whole
// program, which is why this test has one of its own: unarmed they only call
// malloc, so AddressSanitizer no longer tells a delete that does not match
// its new (new[] freed by delete) in any test the program holds.
std::atomic<long> gCodecFailAt{0};

void* operator new(std::size_t n) {
  if (gCodecFailAt.load(std::memory_order_relaxed) > 0 && gCodecFailAt.fetch_sub(1) == 1)
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The other forms too, so that every allocation and its release meet
// (the sanitizer checks they are of one kind).
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace eng {
namespace {

// A pattern of every channel's values, spread over 16 bits.
unsigned oomSample(int x, int y, int c) {
  return static_cast<unsigned>((x * 9176 + y * 20011 + c * 31337 + x * y * 613) & 0xFFFF);
}

// Memory running out at each allocation of an encode or a decode in turn:
// a failure with a reason, or std::bad_alloc from our own code around the
// libraries, never an exception through libpng (which would leave its state
// behind for the leak check at the end of the program, and half a picture in
// the string).
TEST(PictureCodecTest, RunningOutOfMemoryAnywhereLeavesNothingBehind) {
  const int w = 96, h = 64;
  std::vector<uint32_t> frame;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) frame.push_back((oomSample(x, y, 0) << 16) | oomSample(x, y, 1));
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA8888);
  ASSERT_NE(s, nullptr);
  std::string encoded, why;
  ASSERT_TRUE(encodePng(s, encoded, &why)) << why;

  // Runs `step` with the n-th allocation failing, for n = 1, 2, ... until it
  // gets through without reaching it; `step` says whether it succeeded.
  auto everyAllocation = [](const char* name, auto step) {
    SCOPED_TRACE(name);
    for (long n = 1; n < 2000; ++n) {
      bool ok = false;
      gCodecFailAt = n;
      try {
        ok = step();
      } catch (const std::bad_alloc&) {
      }
      if (gCodecFailAt.exchange(0) != 0) {
        EXPECT_TRUE(ok);
        EXPECT_GT(n, 1);
        return;
      }
    }
    ADD_FAILURE() << "still allocating";
  };
  everyAllocation("writing", [&] {
    std::string png = "kept", reason;
    bool ok = false;
    try {
      ok = encodePng(s, png, &reason);
    } catch (const std::bad_alloc&) {
      reason = "thrown";
    }
    if (ok) {
      EXPECT_EQ(png.substr(4), encoded);
    } else {
      EXPECT_EQ(png, "kept");
      EXPECT_NE(reason, "");
    }
    return ok;
  });
  SDL_FreeSurface(s);

  PictureHeader header;
  header.format = PictureFormat::Png;
  header.width = w;
  header.height = h;
  everyAllocation("reading", [&] {
    std::string reason;
    return decodePicture(encoded, header, &reason) != nullptr;
  });
  // One that fails on its own: its reason needs memory too.
  PictureHeader wrong = header;
  wrong.width = w + 1;
  everyAllocation("reading a wrong size", [&] {
    std::string reason;
    EXPECT_EQ(decodePicture(encoded, wrong, &reason), nullptr);
    return !reason.empty();
  });
}

}  // namespace
}  // namespace eng
