// Pictures in memory. A Texture holds the decoded pixels (RGBA) until a
// renderer has its own copy; each renderer that draws it makes that copy on
// first use and keeps it in step. A picture from a file is decoded when its
// pixels are first needed (a hidden panel costs nothing until it shows), lets
// them go once copied, and decodes them again if anything asks later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/picture_bands.h"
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
  // A w x h picture in the file at fullPath (its header checked), decoded
  // when its pixels are first asked for. A JPEG is known to be opaque.
  static std::shared_ptr<Texture> fromFile(int w, int h, std::string path, std::string fullPath,
                                           bool opaque);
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
  bool valid() const {
    return width_ > 0 && height_ > 0 && (surface_ != nullptr || !source_.empty());
  }
  // Every pixel is fully opaque (a JPEG, a picture with no transparency):
  // it can be drawn without blending. Decodes the picture if it was not yet.
  bool isOpaque() const;

  // Where the picture has anything to draw (picture_bands.h), known once it
  // was decoded; empty: all of it (or not known, or it changes, as a render
  // target does).
  const std::vector<PictureBand>& bands() const { return bands_; }

  // RGBA32 pixels, decoded again from the file if they were let go; null if
  // allocation or that decode failed.
  SDL_Surface* surface() const;
  // Whether the pixels are in memory now (not let go).
  bool holdsPixels() const { return surface_ != nullptr; }
  // The file the pixels can be decoded from again (full path), if any.
  void setSource(std::string fullPath) { source_ = std::move(fullPath); }
  // Lets the pixels go if they can be decoded again; the size, the version
  // and the renderers' copies stay. A renderer calls it once it has its copy.
  void releasePixels();
  // Replaces the pixels (same size or not) and marks GPU copies stale. The
  // picture is no longer the file's: it keeps these pixels, and is opaque if
  // every one of them is.
  void replaceSurface(SurfacePtr rgbaSurface);
  // The pixels were changed in place: marks GPU copies stale.
  void pixelsChanged() {
    bands_.clear();
    ++version_;
  }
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
  mutable std::string source_;  // full path to decode again from; empty: keep the pixels
  mutable SurfacePtr surface_;
  mutable bool opaque_ = false;
  mutable std::vector<PictureBand> bands_;
  mutable bool decoded_ = true;     // false until a file's opacity and bands are known
  mutable bool hadPixels_ = false;  // its file decoded once: a failure now is news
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
  // Forgets the textures nothing else holds (no sprite, label or font uses
  // them any more): the director calls it when a scene has gone. Returns how
  // many went.
  size_t removeUnusedTextures();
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
// The same for a picture already in memory (the window's icon).
SurfacePtr decodeRgbaSurface(const std::string& data, std::string* error);
// The checks alone, without decoding: false and an error text if the file
// would not decode.
struct PictureHeader;
bool checkPictureFile(const std::string& fullPath, PictureHeader& header, std::string* error);

}  // namespace eng
