#include "engine/texture.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/file_utils.h"
#include "engine/picture_codec.h"
#include "engine/picture_format.h"

namespace eng {

namespace {
// Pictures beyond this are not content of ours; refuse rather than allocate.
constexpr int kMaxSide = 8192;
constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
}  // namespace

namespace {
// The header read and the size checked, before anything is decoded: a few
// hundred bytes can claim a picture of gigabytes.
bool checkPictureData(const std::string& data, PictureHeader& header, std::string* error) {
  if (!inspectPicture(data, header, error)) return false;
  if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide ||
      header.height > kMaxSide) {
    if (error)
      *error = "unsupported picture size " + std::to_string(header.width) + "x" +
               std::to_string(header.height);
    return false;
  }
  return true;
}

// The file's bytes and header, the header and the size checked.
bool readChecked(const std::string& fullPath, std::string& data, PictureHeader& header,
                 std::string* error) {
  return FileUtils::readFile(fullPath, data, kMaxFileBytes, error) &&
         checkPictureData(data, header, error);
}
}  // namespace

bool checkPictureFile(const std::string& fullPath, PictureHeader& header, std::string* error) {
  std::string data;
  return readChecked(fullPath, data, header, error);
}

SurfacePtr loadRgbaSurface(const std::string& fullPath, std::string* error) {
  std::string data;
  PictureHeader header;
  if (!readChecked(fullPath, data, header, error)) return nullptr;
  return decodePicture(data, header, error);
}

SurfacePtr decodeRgbaSurface(const std::string& data, std::string* error) {
  PictureHeader header;
  if (data.size() > kMaxFileBytes) {
    if (error) *error = "the picture is too large";
    return nullptr;
  }
  if (!checkPictureData(data, header, error)) return nullptr;
  return decodePicture(data, header, error);
}

namespace {
// True if every alpha byte of the RGBA32 surface is 255. Most pictures with
// transparency have it in their first row, so the scan ends early.
bool everyPixelOpaque(const SDL_Surface* s) {
  if (!s || !s->pixels || s->format->format != SDL_PIXELFORMAT_RGBA32) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

// The drawn bands of an RGBA32 surface; none for an opaque one.
std::vector<PictureBand> bandsOf(const SDL_Surface* s, bool opaque) {
  if (opaque || !s || !s->pixels || s->format->format != SDL_PIXELFORMAT_RGBA32) return {};
  return pictureBands(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch);
}

}  // namespace

Texture::Texture(SurfacePtr rgbaSurface, std::string path)
    : path_(std::move(path)), surface_(std::move(rgbaSurface)) {
  if (surface_) {
    width_ = surface_->w;
    height_ = surface_->h;
    opaque_ = everyPixelOpaque(surface_.get());
    bands_ = bandsOf(surface_.get(), opaque_);
  }
}

std::shared_ptr<Texture> Texture::fromFile(int w, int h, std::string path, std::string fullPath,
                                           bool opaque) {
  auto t = std::make_shared<Texture>(SurfacePtr(), std::move(path));
  t->width_ = w;
  t->height_ = h;
  t->source_ = std::move(fullPath);
  t->opaque_ = opaque;
  t->decoded_ = opaque;  // a JPEG's opacity needs no look at its pixels
  return t;
}

SDL_Surface* Texture::surface() const {
  if (!surface_ && !source_.empty()) {
    std::string why;
    surface_ = loadRgbaSurface(source_, &why);
    // The file changed under us: not the picture its size was read from.
    if (surface_ && (surface_->w != width_ || surface_->h != height_)) {
      surface_.reset();
      why = "its size changed";
    }
    if (!surface_) {
      std::fprintf(stderr, "warning: cannot load picture \"%s\"%s: %s\n", path_.c_str(),
                   hadPixels_ ? " again" : "", why.c_str());
      source_.clear();  // once: what was drawn keeps drawing from its copies
    } else {
      hadPixels_ = true;
      if (!decoded_) {
        opaque_ = everyPixelOpaque(surface_.get());
        bands_ = bandsOf(surface_.get(), opaque_);
      }
    }
    decoded_ = true;
  }
  return surface_.get();
}

bool Texture::isOpaque() const {
  if (!decoded_) surface();
  return opaque_;
}

void Texture::releasePixels() {
  if (!source_.empty()) surface_.reset();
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
  source_.clear();
  bands_.clear();
  surface_ = std::move(rgbaSurface);
  // What a render target drew over an opaque backdrop draws without blending.
  opaque_ = everyPixelOpaque(surface_.get());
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

const std::shared_ptr<Texture>* TextureCache::known(const std::string& file) const {
  if (byNameRoot_ != FileUtils::getInstance()->searchRootVersion()) return nullptr;
  auto it = byName_.find(file);
  return it == byName_.end() ? nullptr : &it->second;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
  if (const std::shared_ptr<Texture>* tex = known(file)) return *tex;
  FileUtils* fu = FileUtils::getInstance();
  if (byNameRoot_ != fu->searchRootVersion()) {
    // Another root: the same name may be another file now.
    byName_.clear();
    byNameRoot_ = fu->searchRootVersion();
  }
  const std::string full = fu->fullPathForFilename(file);
  if (!full.empty()) {
    auto it = textures_.find(full);
    if (it != textures_.end()) {
      byName_.emplace(file, it->second);
      return it->second;
    }
  }
  // A failure is remembered: content does not change while the game runs, and
  // a missing animation frame must not cost a decode attempt every frame.
  const std::string key = full.empty() ? file : full;
  if (failed_.count(key)) return nullptr;
  std::string why = "not found";
  PictureHeader header;
  if (full.empty() || !checkPictureFile(full, header, &why)) {
    failed_.insert(key);
    std::fprintf(stderr, "warning: cannot load picture \"%s\": %s\n", file.c_str(), why.c_str());
    return nullptr;
  }
  // Decoded when first drawn: what the first frame does not show costs
  // nothing before it.
  auto tex = Texture::fromFile(header.width, header.height, file, full,
                               header.format == PictureFormat::Jpeg);
  textures_.emplace(full, tex);
  byName_.emplace(file, tex);
  return tex;
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& file) const {
  if (const std::shared_ptr<Texture>* tex = known(file)) return *tex;
  const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  auto it = textures_.find(full);
  return it == textures_.end() ? nullptr : it->second;
}

size_t TextureCache::removeUnusedTextures() {
  // The cache holds each texture once in textures_ and once for each name in
  // byName_ that led to it; any reference beyond those is a user.
  std::unordered_map<const Texture*, long> ours;
  for (const auto& kv : textures_) ours[kv.second.get()] = 1;
  for (const auto& kv : byName_) ++ours[kv.second.get()];
  size_t gone = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.use_count() <= ours[it->second.get()]) {
      const Texture* t = it->second.get();
      for (auto n = byName_.begin(); n != byName_.end();)
        n = n->second.get() == t ? byName_.erase(n) : std::next(n);
      it = textures_.erase(it);
      ++gone;
    } else {
      ++it;
    }
  }
  return gone;
}

void TextureCache::removeAll() {
  textures_.clear();
  failed_.clear();
  byName_.clear();
}

}  // namespace eng
