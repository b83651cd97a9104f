// Pictures in memory. A Texture keeps the decoded pixels (RGBA); each renderer
// that draws it makes its own GPU copy on first use and keeps it in step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/sdl_handles.h"
#include "engine/types.h"

namespace eng {

class Texture;

// A renderer's side of the GPU copies, so a texture going away can tell the
// renderer, and a renderer going away can tell its textures.
class TextureBackend {
 public:
  virtual void textureGone(Texture* texture, void* handle) = 0;

 protected:
  ~TextureBackend() = default;
};

class Texture {
 public:
  // The surface must be SDL_PIXELFORMAT_RGBA32.
  Texture(SurfacePtr rgbaSurface, std::string path);
  // A transparent picture of w x h (render targets).
  Texture(int w, int h, std::string path);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Size getContentSize() const {
    return Size(static_cast<float>(width_), static_cast<float>(height_));
  }
  // The name it was loaded by ("" for render targets).
  const std::string& path() const { return path_; }
  bool valid() const { return width_ > 0 && height_ > 0 && surface_ != nullptr; }

  // RGBA32 pixels; null only if allocation failed.
  SDL_Surface* surface() const { return surface_.get(); }
  // Replaces the pixels (same size or not) and marks GPU copies stale.
  void replaceSurface(SurfacePtr rgbaSurface);
  // The pixels were changed in place: marks GPU copies stale.
  void pixelsChanged() { ++version_; }
  // Bumped whenever the pixels change.
  uint64_t version() const { return version_; }

  // Renderer bookkeeping.
  struct Backing {
    TextureBackend* owner = nullptr;
    void* handle = nullptr;
    uint64_t version = 0;
    bool target = false;
  };
  Backing* backingFor(const TextureBackend* owner) {
    for (Backing& b : backings_) {
      if (b.owner == owner) return &b;
    }
    return nullptr;
  }
  void setBacking(const Backing& b);
  // The owner already destroyed its handle.
  void dropBacking(const TextureBackend* owner);

 private:
  int width_ = 0, height_ = 0;
  std::string path_;
  SurfacePtr surface_;
  uint64_t version_ = 1;
  std::vector<Backing> backings_;
};

// Shares one Texture per picture file. Files resolve through FileUtils.
class TextureCache {
 public:
  static TextureCache* getInstance();
  // Null for a missing or undecodable file; the first failure for a name
  // prints one warning line and later calls return null at once.
  std::shared_ptr<Texture> addImage(const std::string& file);
  // The cached texture, if loaded already.
  std::shared_ptr<Texture> getTextureForKey(const std::string& file) const;
  // Forgets every texture and every remembered failure.
  void removeAll();
  size_t size() const { return textures_.size(); }

 private:
  TextureCache() = default;
  // The texture a name gave under the current search root, or null.
  const std::shared_ptr<Texture>* known(const std::string& file) const;

  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;  // by full path
  std::unordered_set<std::string> failed_;  // full path, or the name if not found
  // Names that loaded, by the name asked for: a sprite made every frame costs
  // no look at the disk. Only successes, so that a file that was missing is
  // found once it is there; a file gone since it loaded is still drawn from
  // memory, as it would be under its full path.
  std::unordered_map<std::string, std::shared_ptr<Texture>> byName_;
  unsigned long long byNameRoot_ = 0;  // the search root version byName_ holds for
};

// Decodes a PNG or JPEG file (told apart by its signature) to RGBA32, after
// checking its structure and its size against the limit. Null and an error
// text on failure.
SurfacePtr loadRgbaSurface(const std::string& fullPath, std::string* error);

}  // namespace eng
