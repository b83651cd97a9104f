/*
 * Exercises the scene tree's nodes: transforms, drawing order, ownership, life cycle and their
 * JSON description. Probe nodes count their exit and clean-up calls, and while being visited they
 * write their names into the OrderRenderer, so a test can compare the whole drawing order at once.
 * Nodes are reference counted: a new one belongs to the autorelease pool, and a parent holds a
 * reference of its own to each child. The fixture drains the pool on both sides of a test and
 * expects the count of live objects to come back to where it began.
 */
#include "engine/node.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/renderer.h"

namespace eng {
namespace {

// Records which nodes drew, in order; draws nothing.
class OrderRenderer : public NullRenderer {
 public:
  // Names pile up over visits, so a test clears this before it visits again.
  std::vector<std::string> drawn;
};

// A node that notes its draws and its lifecycle calls.
class Probe : public Node {
 public:
  // Hands the creation reference to the autorelease pool, so the caller owns nothing. A probe that
  // is neither added to a parent nor retained goes away at the next drain.
  static Probe* make(const std::string& name) {
    Probe* p = new Probe();
    p->setName(name);
    p->autorelease();
    return p;
  }
  void draw(Renderer& r, const Affine&, uint8_t opacity) override {
    // The cast is unchecked: a tree with probes in it may be visited only with an OrderRenderer.
    static_cast<OrderRenderer&>(r).drawn.push_back(getName());
    lastOpacity = opacity;
  }
  void onExit() override {
    ++exits;
    // The call up has to stay, or the node's own exit work would be skipped and a test would be
    // looking at the probe instead of Node.
    Node::onExit();
  }
  void cleanup() override {
    ++cleanups;
    Node::cleanup();
  }
  int exits = 0;
  int cleanups = 0;
  // Lies outside the range of an opacity, so a probe that was not drawn can be told from one drawn
  // at 0.
  int lastOpacity = -1;
};

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Draining before counting keeps objects left in the pool by earlier tests out of the starting
    // number; if they went away later, they could hide a leak.
    AutoreleasePool::drain();
    live_ = Ref::liveCount();
  }
  void TearDown() override {
    // The pool's references have to go first, since nodes that merely wait for a drain would
    // otherwise count as leaks.
    AutoreleasePool::drain();
    EXPECT_EQ(Ref::liveCount(), live_) << "nodes leaked";
  }
  long live_ = 0;
};

void expectNear(Vec2 got, Vec2 want) {
  // Rotation goes through sines and cosines in floating point, so exact equality would be too
  // strict.
  EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
  EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
}

TEST_F(NodeTest, DefaultsOfAPlainNode) {
  Node* n = Node::create();
  EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(n->getTag(), 0);
  EXPECT_EQ(n->getOpacity(), 255);
  EXPECT_TRUE(n->isVisible());
  EXPECT_EQ(n->getReferenceCount(), 1);
  // The single reference counted above is the one the pool will drop.
  EXPECT_EQ(AutoreleasePool::pending(), 1u);
}

// Where local points land in the parent: position, anchor, scale and a
// clockwise rotation with y up.
TEST_F(NodeTest, NodeToParentTransform) {
  struct Case {
    const char* what;
    Vec2 pos, anchor;
    Size size;
    float sx, sy, rot;
    Vec2 local, parent;
  };
  // The order is: subtract the anchor point, scale, rotate, add the position. In "scale about
  // anchor" the point (20,10) less the anchor (10,5) is (10,5), and scaled by (2,3) it lands on
  // (20,15). "scale then rotate" takes (1,0) to (2,0) and then to (0,-2); rotating first would end
  // at (0,-1). The anchor itself lands on the position whatever the scale and rotation.
  const Case cases[] = {
      {"translate only", {10, 20}, {0, 0}, {4, 4}, 1, 1, 0, {1, 2}, {11, 22}},
      {"anchor lands on position", {100, 50}, {0.5f, 0.5f}, {20, 10}, 2, 3, 37, {10, 5}, {100, 50}},
      {"centre anchor", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {90, 45}},
      {"scale about anchor", {0, 0}, {0.5f, 0.5f}, {20, 10}, 2, 3, 0, {20, 10}, {20, 15}},
      {"90 clockwise: right goes down", {100, 100}, {0, 0}, {10, 10}, 1, 1, 90, {5, 0}, {100, 95}},
      {"90 clockwise: up goes right", {100, 100}, {0, 0}, {10, 10}, 1, 1, 90, {0, 5}, {105, 100}},
      {"-90: right goes up", {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, {5, 0}, {0, 5}},
      {"scale then rotate", {0, 0}, {0, 0}, {10, 10}, 2, 1, 90, {1, 0}, {0, -2}},
      {"180 around centre", {50, 50}, {0.5f, 0.5f}, {10, 10}, 1, 1, 180, {10, 10}, {45, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.pos);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rot);
    expectNear(n->getNodeToParentTransform().apply(c.local), c.parent);
  }
}

TEST_F(NodeTest, ConversionsThroughNestedParents) {
  Node* root = Node::create();
  Node* mid = Node::create();
  Node* leaf = Node::create();
  root->addChild(mid);
  mid->addChild(leaf);
  root->setPosition(10, 10);
  mid->setPosition(100, 0);
  mid->setRotation(90);
  mid->setScale(2);
  leaf->setContentSize(Size(20, 40));
  leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
  leaf->setPosition(5, 0);

  // leaf's anchor: mid-space (5,0) -> scaled (10,0) -> rotated (0,-10) -> +mid +root.
  const Vec2 anchorWorld = leaf->convertToWorldSpaceAR(Vec2(0, 0));
  // In numbers: (0,-10) plus mid's (100,0) is (100,-10), and plus root's (10,10) it is (110,0).
  expectNear(anchorWorld, Vec2(110, 0));
  expectNear(leaf->convertToNodeSpaceAR(anchorWorld), Vec2(0, 0));
  // Without AR the point is measured from the node's lower left corner, so the anchor shows up as
  // half of 20 x 40.
  expectNear(leaf->convertToNodeSpace(anchorWorld), Vec2(10, 20));
  // A world point one unit right of the anchor is, in leaf space, half a unit
  // "up" (the rotation turned leaf's up to the right, and the scale doubled it).
  expectNear(leaf->convertToNodeSpaceAR(Vec2(111, 0)), Vec2(0, 0.5f));
  // Round trip of an arbitrary point.
  const Vec2 p(123.5f, -47.25f);
  // Going to node space and back undoes the whole chain of parents, whatever the point.
  expectNear(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)), p);
}

TEST_F(NodeTest, ConvertToNodeSpaceARWithZeroScaleDoesNotBlowUp) {
  Node* n = Node::create();
  // A scale of zero has no inverse, and a plain division by it would give infinity or NaN. The
  // test asks for a finite answer and leaves its value open.
  n->setScale(0);
  const Vec2 p = n->convertToNodeSpaceAR(Vec2(5, 5));
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(100, 200);
  Rect b = n->getBoundingBox();
  // The box starts half the size below and left of the position: 100 - 20 and 200 - 10.
  EXPECT_FLOAT_EQ(b.origin.x, 80);
  EXPECT_FLOAT_EQ(b.origin.y, 190);
  EXPECT_FLOAT_EQ(b.size.width, 40);
  EXPECT_FLOAT_EQ(b.size.height, 20);

  // Half scale makes 40 x 20 into 20 x 10, and the quarter turn swaps the sides to 10 x 20. Around
  // the centre (100,200) the corner is then (95,190).
  n->setRotation(90);
  n->setScale(0.5f);
  b = n->getBoundingBox();  // axis aligned around the turned content
  EXPECT_NEAR(b.origin.x, 95, 1e-3);
  EXPECT_NEAR(b.origin.y, 190, 1e-3);
  EXPECT_NEAR(b.size.width, 10, 1e-3);
  EXPECT_NEAR(b.size.height, 20, 1e-3);

  // The parent's own transform does not enter its child's box.
  Node* parent = Node::create();
  parent->setPosition(1000, 1000);
  parent->addChild(n);
  EXPECT_NEAR(n->getBoundingBox().origin.x, 95, 1e-3);
}

TEST_F(NodeTest, DrawOrderIsStableAmongEqualZ) {
  Probe* root = Probe::make("root");
  Probe* a = Probe::make("a");
  Probe* b = Probe::make("b");
  Probe* c = Probe::make("c");
  Probe* back = Probe::make("back");
  Probe* front = Probe::make("front");
  root->addChild(a);
  root->addChild(b);
  root->addChild(front, 5);
  root->addChild(c);
  root->addChild(back, -1);
  OrderRenderer r;
  root->visit(r, Affine::identity(), 255);
  // Children with a negative z draw before their parent, the others after it. Equal z keeps the
  // order of adding, so c comes after b although front was added between them.
  EXPECT_EQ(r.drawn, (std::vector<std::string>{"back", "root", "a", "b", "c", "front"}));

  // Giving a the same z again keeps its place; a new z sends it after its
  // new equals.
  a->setLocalZOrder(0);
  b->setLocalZOrder(5);
  r.drawn.clear();
  root->visit(r, Affine::identity(), 255);
  EXPECT_EQ(r.drawn, (std::vector<std::string>{"back", "root", "a", "c", "front", "b"}));
  // Going back to 0 does not restore the old place: b now comes after c, the last of those with z
  // 0.
  b->setLocalZOrder(0);
  r.drawn.clear();
  root->visit(r, Affine::identity(), 255);
  EXPECT_EQ(r.drawn, (std::vector<std::string>{"back", "root", "a", "c", "b", "front"}));
}

TEST_F(NodeTest, HiddenSubtreeDoesNotDrawAndOpacityDoesNotCascade) {
  Probe* root = Probe::make("root");
  Probe* hidden = Probe::make("hidden");
  Probe* under = Probe::make("under");
  Probe* child = Probe::make("child");
  root->addChild(hidden);
  hidden->addChild(under);
  root->addChild(child);
  // "under" stays visible itself; it is skipped because its parent is hidden.
  hidden->setVisible(false);
  root->setOpacity(100);
  OrderRenderer r;
  root->visit(r, Affine::identity(), 255);
  EXPECT_EQ(r.drawn, (std::vector<std::string>{"root", "child"}));
  EXPECT_EQ(root->lastOpacity, 100);
  EXPECT_EQ(child->lastOpacity, 255);
  // A whole-subtree factor (the fade between scenes) multiplies every node.
  root->visit(r, Affine::identity(), 51);
  EXPECT_EQ(root->lastOpacity, 20);
  EXPECT_EQ(child->lastOpacity, 51);
}

TEST_F(NodeTest, TreeOwnsChildrenAndLookups) {
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  root->addChild(a, 0, 7);
  b->setName("bee");
  root->addChild(b);
  // One reference is the pool's and one the parent's.
  EXPECT_EQ(a->getReferenceCount(), 2);
  EXPECT_EQ(root->getChildByTag(7), a);
  EXPECT_EQ(root->getChildByName("bee"), b);
  EXPECT_EQ(root->getChildByTag(8), nullptr);
  EXPECT_EQ(a->getParent(), root);

  // A node with a parent is not added a second time, nor is a cycle made.
  Node* other = Node::create();
  other->addChild(a);
  EXPECT_EQ(a->getParent(), root);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  // Root has no parent, so the rule about nodes that already have one does not cover this; the
  // call has to be refused because root is an ancestor of a.
  a->addChild(root);
  EXPECT_EQ(a->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemoveWithAndWithoutCleanup) {
  RefPtr<Probe> root(Probe::make("root"));
  Probe* kept = Probe::make("kept");
  Probe* gone = Probe::make("gone");
  Probe* grandchild = Probe::make("grandchild");
  root->addChild(kept);
  root->addChild(gone);
  gone->addChild(grandchild);
  root->onEnter();
  EXPECT_TRUE(grandchild->isRunning());

  kept->retain();  // we keep it past its removal
  // Without clean-up the node still leaves the running tree, so onExit is called but cleanup is
  // not, and it can be added again later.
  kept->removeFromParentAndCleanup(false);
  EXPECT_EQ(kept->exits, 1);
  EXPECT_EQ(kept->cleanups, 0);
  EXPECT_FALSE(kept->isRunning());
  EXPECT_EQ(kept->getParent(), nullptr);

  // Holds the node past its removal so that its counters can still be read.
  gone->retain();
  root->removeChild(gone, true);
  EXPECT_EQ(gone->exits, 1);
  EXPECT_EQ(gone->cleanups, 1);
  EXPECT_EQ(grandchild->cleanups, 1) << "clean-up reaches the subtree";
  EXPECT_FALSE(grandchild->isRunning());
  EXPECT_EQ(root->getChildrenCount(), 0u);

  // Adding to a running parent enters the child.
  root->addChild(kept);
  EXPECT_TRUE(kept->isRunning());
  // Gives back the test's own reference; the node lives on as root's child.
  kept->release();
  gone->release();

  Probe* x = Probe::make("x");
  Probe* y = Probe::make("y");
  root->addChild(x);
  root->addChild(y);
  x->retain();
  root->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(root->getChildrenCount(), 0u);
  EXPECT_EQ(x->cleanups, 1);
  EXPECT_EQ(x->getParent(), nullptr);
  x->release();
  // Pairs with the onEnter above, before the last reference to root is dropped.
  root->onExit();
}

TEST_F(NodeTest, DestroyingAParentReleasesItsChildren) {
  const long before = Ref::liveCount();
  {
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 10; ++i) {
      Node* c = Node::create();
      root->addChild(c);
      c->addChild(Node::create());
    }
    // After the drain the tree is held by root's RefPtr and by the parents alone. The 21 live
    // objects are root, ten children and ten grandchildren.
    AutoreleasePool::drain();
    EXPECT_EQ(Ref::liveCount(), before + 21);
  }
  // Leaving the block drops root's last reference, and the release has to travel down both levels
  // to get back to the starting count.
  EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, DescribeKeysInOrder) {
  RefPtr<Node> root(Node::create());
  root->setPosition(100, 200);
  Node* child = Node::create();
  child->setName("hero");
  child->setContentSize(Size(10, 30));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(0.1f, 5);
  child->setTag(3);
  child->setLocalZOrder(2);
  root->addChild(child);

  nlohmann::ordered_json j;
  root->describe(j);
  const std::vector<std::string> keys = {
      "class",   "name",    "picture", "x",       "y",       "sceneX", "sceneY",
      "w",       "h",       "anchorX", "anchorY", "scaleX",  "scaleY", "rotation",
      "opacity", "visible", "z",       "tag",     "actions", "paused", "children"};
  std::vector<std::string> got;
  // ordered_json iterates in the order of insertion, which lets the test check the order of the
  // keys; the library's default type would sort them.
  for (auto it = j.begin(); it != j.end(); ++it) got.push_back(it.key());
  EXPECT_EQ(got, keys);
  ASSERT_EQ(j["children"].size(), 1u);
  const auto& c = j["children"][0];
  EXPECT_EQ(c["class"], "Node");
  EXPECT_EQ(c["name"], "hero");
  EXPECT_EQ(c["picture"], "");
  EXPECT_EQ(c["sceneX"].get<double>(), 100.1);  // shortest float text: 100.1, not 100.09999
  // Scene coordinates add the parent's position: 200 + 5.
  EXPECT_EQ(c["sceneY"].get<double>(), 205);
  // A float 0.1 simply widened to double would be written as 0.10000000149..., so the description
  // has to go by the shortest text of the float.
  EXPECT_EQ(c["x"].dump(), "0.1");
  EXPECT_EQ(c["z"], 2);
  EXPECT_EQ(c["tag"], 3);
  EXPECT_EQ(c["actions"], 0);
  EXPECT_EQ(c["paused"], false);

  // A name that is not valid UTF-8 still dumps.
  child->setName(std::string("bad\xff"));
  root->describe(j);
  EXPECT_NO_THROW((void)j.dump());
}

}  // namespace
}  // namespace eng
