#include "engine/scene.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/bmfont.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {

// Draws nothing: sums up what would be drawn, so that two frames of a node
// can be told apart. Anything that needs a target of its own makes the node
// one that cannot be kept.
class DrawDigest final : public Renderer {
 public:
  explicit DrawDigest(Renderer& real) : real_(real) {}
  void start(const Node* node) {
    digest_ = kStart;
    add(&node, sizeof node);
    usesTargets_ = false;
  }
  uint64_t digest() const { return digest_; }
  bool usesTargets() const { return usesTargets_; }

  std::string name() const override { return "digest"; }
  bool isSoftware() const override { return real_.isSoftware(); }
  void setLogicalSize(Size) override { usesTargets_ = true; }
  Size getLogicalSize() const override { return real_.getLogicalSize(); }
  void getOutputSize(int& w, int& h) const override { real_.getOutputSize(w, h); }
  void clear(Color4B) override { usesTargets_ = true; }
  void drawTriangles(Texture* t, const Vertex* v, int count, BlendMode blend) override {
    call(1, t, v, count, blend);
  }
  void drawQuads(Texture* t, const Vertex* v, int quads, BlendMode blend) override {
    call(2, t, v, 4 * quads, blend);
  }
  void flush() override {}
  void present() override {}
  std::shared_ptr<Texture> createTargetTexture(int, int) override {
    usesTargets_ = true;
    return nullptr;
  }
  bool pushTarget(Texture*) override {
    usesTargets_ = true;
    return false;
  }
  void popTarget() override {}
  bool readPixels(std::vector<uint32_t>&, int&, int&) override { return false; }

 private:
  static constexpr uint64_t kStart = 1469598103934665603ull;  // FNV-1a
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) digest_ = (digest_ ^ b[i]) * 1099511628211ull;
  }
  void call(int kind, Texture* t, const Vertex* v, int count, BlendMode blend) {
    const uint64_t version = t ? t->version() : 0;
    add(&kind, sizeof kind);
    add(&t, sizeof t);
    add(&version, sizeof version);
    add(&blend, sizeof blend);
    add(&count, sizeof count);
    for (int i = 0; v && i < count; ++i) {
      add(&v[i].x, sizeof v[i].x);
      add(&v[i].y, sizeof v[i].y);
      add(&v[i].color, sizeof v[i].color);
      add(&v[i].u, sizeof v[i].u);
      add(&v[i].v, sizeof v[i].v);
    }
  }
  Renderer& real_;
  uint64_t digest_ = kStart;
  bool usesTargets_ = false;
};

// Digests of children that cannot be kept: never equal to another frame's.
uint64_t uniqueDigest() {
  static uint64_t next = 0;
  return ++next * 0x9E3779B97F4A7C15ull;
}

bool sameAffine(const Affine& x, const Affine& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

struct Scene::StillStart {
  std::vector<uint64_t> lastFrame;  // each child's digest the frame before
  std::vector<uint64_t> kept;       // the digests of the children the picture shows
  std::shared_ptr<Texture> picture;
  Renderer* madeBy = nullptr;
  Affine mapping;
  int w = 0, h = 0;
  bool unusable = false;  // the first child was not opaque over the frame
};

Scene::Scene() {
  anchor_ = Vec2(0, 0);
  contentSize_ = Director::getInstance()->getVisibleSize();
}

Scene* Scene::create() {
  auto* s = new Scene();
  s->autorelease();
  return s;
}

void Scene::inspectFields(nlohmann::ordered_json& fields) const {
  const Node* f = focused_.get();
  if (!f) {
    fields["focus"] = nullptr;
    return;
  }
  fields["focus"] = sanitizeUtf8(f->getName().empty() ? f->pictureName() : f->getName());
}

void Scene::cleanup() {
  focused_.reset();
  still_.reset();
  Node::cleanup();
}

void Scene::setKeepsStillStart(bool keep) {
  if (!keep) {
    still_.reset();
  } else if (!still_) {
    still_ = std::make_shared<StillStart>();
  }
}

size_t Scene::stillChildrenKept() const {
  return still_ && still_->picture ? still_->kept.size() : 0;
}

void Scene::visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) {
  Affine mapping;
  int w = 0, h = 0;
  if (!still_ || still_->unusable || !visible_ || parentOpacity != 255 ||
      !renderer.mainTargetMapping(mapping, w, h)) {
    Node::visit(renderer, parentToWorld, parentOpacity);
    return;
  }
  StillStart& st = *still_;
  sortChildrenIfNeeded();
  const Affine world = parentToWorld * getNodeToParentTransform();
  // What each child would draw this frame.
  std::vector<uint64_t> now(children_.size());
  DrawDigest digest(renderer);
  for (size_t i = 0; i < children_.size(); ++i) {
    digest.start(children_[i]);
    children_[i]->visit(digest, world, 255);
    now[i] = digest.usesTargets() ? uniqueDigest() : digest.digest();
  }
  // The children from the first on that draw what they drew last frame.
  size_t still = 0;
  while (still < now.size() && still < st.lastFrame.size() && now[still] == st.lastFrame[still])
    ++still;
  st.lastFrame = now;
  const bool sameTarget =
      st.madeBy == &renderer && st.w == w && st.h == h && sameAffine(st.mapping, mapping);
  bool keeps = st.picture && sameTarget && st.kept.size() <= now.size() &&
               std::equal(st.kept.begin(), st.kept.end(), now.begin());
  // A longer still start than the picture shows, or a picture out of date:
  // made again (a read back of the frame, so not while things settle).
  if ((!keeps || still > st.kept.size() + 2) && still >= 2) {
    if (!st.picture || !sameTarget) st.picture = renderer.createTargetTexture(w, h);
    st.kept.clear();
    keeps = false;
    if (st.picture && renderer.pushTarget(st.picture.get())) {
      renderer.clear(Color4B(0, 0, 0, 0));
      // Drawn upside down, and shown flipped back: GL fills a target bottom
      // row first, so the children go through the rasterizer as they do in
      // the frame, an edge on a row's centre going to the same row.
      const Affine flip{1, 0, 0, -1, 0, static_cast<float>(h)};
      const Affine toTarget = flip * mapping * world;
      for (size_t i = 0; i < still; ++i) children_[i]->visit(renderer, toTarget, 255);
      renderer.popTarget();
      // Only an opaque picture is the same as its children drawn in the frame.
      if (st.picture->isOpaque()) {
        st.kept.assign(now.begin(), now.begin() + static_cast<long>(still));
        keeps = true;
      } else {
        st.unusable = true;
      }
    }
    st.madeBy = &renderer;
    st.mapping = mapping;
    st.w = w;
    st.h = h;
  }
  if (!keeps) st.kept.clear();
  size_t first = 0;
  if (keeps) {
    // The picture over the whole target, one texel to one pixel, upside down.
    const Affine back = mapping.inverse();
    const Vec2 c[4] = {back.apply({0, 0}), back.apply({static_cast<float>(w), 0}),
                       back.apply({static_cast<float>(w), static_cast<float>(h)}),
                       back.apply({0, static_cast<float>(h)})};
    const Color4B white(255, 255, 255, 255);
    const Vertex q[4] = {{c[0].x, c[0].y, white, 0, 0},
                         {c[1].x, c[1].y, white, 1, 0},
                         {c[2].x, c[2].y, white, 1, 1},
                         {c[3].x, c[3].y, white, 0, 1}};
    renderer.drawQuads(st.picture.get(), q, 1, BlendMode::Normal);
    first = st.kept.size();
  }
  // The scene itself draws nothing of its own between its children.
  for (size_t i = first; i < children_.size(); ++i) children_[i]->visit(renderer, world, 255);
}

}  // namespace eng
