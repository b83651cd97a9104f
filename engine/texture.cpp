#include "engine/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/file_utils.h"

namespace eng {

namespace {
// Pictures beyond this are not content of ours; refuse rather than allocate.
constexpr int kMaxSide = 8192;
constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

uint32_t crc32(const unsigned char* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// libpng prints its own line to stderr for a damaged file before SDL_image
// gets the error, so PNGs are checked chunk by chunk first: a broken picture
// then gives exactly our one warning.
bool pngIntact(const std::string& data, std::string* why) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  size_t pos = 8;
  bool first = true;
  while (pos + 12 <= n) {
    const uint32_t len = be32(p + pos);
    if (len > n - pos - 12) break;
    const unsigned char* type = p + pos + 4;
    if (be32(p + pos + 8 + len) != crc32(type, len + 4)) {
      *why = "damaged PNG (bad checksum)";
      return false;
    }
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) break;
      const uint32_t w = be32(p + pos + 8), h = be32(p + pos + 12);
      if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        *why = "unsupported picture size";
        return false;
      }
      first = false;
    }
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    pos += 12 + len;
  }
  *why = "damaged or truncated PNG";
  return false;
}
}  // namespace

SurfacePtr loadRgbaSurface(const std::string& fullPath, std::string* error) {
  std::string data;
  if (!FileUtils::readFile(fullPath, data, kMaxFileBytes, error)) return nullptr;
  std::string why;
  if (data.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0 && !pngIntact(data, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  SurfacePtr raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
  if (!raw) {
    if (error) *error = IMG_GetError();
    return nullptr;
  }
  if (raw->w <= 0 || raw->h <= 0 || raw->w > kMaxSide || raw->h > kMaxSide) {
    if (error) *error = "unsupported picture size";
    return nullptr;
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba && error) *error = SDL_GetError();
  return rgba;
}

Texture::Texture(SurfacePtr rgbaSurface, std::string path)
    : path_(std::move(path)), surface_(std::move(rgbaSurface)) {
  if (surface_) {
    width_ = surface_->w;
    height_ = surface_->h;
  }
}

Texture::Texture(int w, int h, std::string path) : path_(std::move(path)) {
  if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (surface_) {
      SDL_FillRect(surface_.get(), nullptr, 0);
      width_ = w;
      height_ = h;
    }
  }
}

Texture::~Texture() {
  // Each owner destroys its GPU copy; work on a copy of the list so that the
  // owner may call back into dropBacking.
  std::vector<Backing> copies;
  copies.swap(backings_);
  for (const Backing& b : copies) b.owner->textureGone(this, b.handle);
}

void Texture::replaceSurface(SurfacePtr rgbaSurface) {
  surface_ = std::move(rgbaSurface);
  width_ = surface_ ? surface_->w : 0;
  height_ = surface_ ? surface_->h : 0;
  ++version_;
}

void Texture::setBacking(const Backing& b) {
  if (Backing* cur = backingFor(b.owner)) {
    *cur = b;
  } else {
    backings_.push_back(b);
  }
}

void Texture::dropBacking(const TextureBackend* owner) {
  backings_.erase(std::remove_if(backings_.begin(), backings_.end(),
                                 [owner](const Backing& b) { return b.owner == owner; }),
                  backings_.end());
}

TextureCache* TextureCache::getInstance() {
  static TextureCache instance;
  return &instance;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  if (!full.empty()) {
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
  }
  // A failure is remembered: content does not change while the game runs, and
  // a missing animation frame must not cost a decode attempt every frame.
  const std::string key = full.empty() ? file : full;
  if (failed_.count(key)) return nullptr;
  std::string why = "not found";
  SurfacePtr s = full.empty() ? nullptr : loadRgbaSurface(full, &why);
  if (!s) {
    failed_.insert(key);
    std::fprintf(stderr, "warning: cannot load picture \"%s\": %s\n", file.c_str(), why.c_str());
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(std::move(s), file);
  textures_.emplace(full, tex);
  return tex;
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& file) const {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  auto it = textures_.find(full);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAll() {
  textures_.clear();
  failed_.clear();
}

}  // namespace eng
