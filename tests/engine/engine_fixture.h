// A running scene on a freshly reset director, and frame stepping, for the
// tests of actions, timers, input and scenes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace enginetest {

// A scene that notes its lifecycle into a shared log.
class TrackedScene : public eng::Scene {
 public:
  static TrackedScene* make(std::vector<std::string>* log, const std::string& name) {
    auto* s = new TrackedScene();
    s->log_ = log;
    s->name_ = name;
    s->autorelease();
    return s;
  }
  ~TrackedScene() override { log_->push_back(name_ + " freed"); }
  void onEnter() override {
    eng::Scene::onEnter();
    log_->push_back(name_ + " enter");
  }
  void onExit() override {
    log_->push_back(name_ + " exit");
    eng::Scene::onExit();
  }
  void cleanup() override {
    log_->push_back(name_ + " cleanup");
    eng::Scene::cleanup();
  }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    director()->reset();
    // The game's frame, as the runner would set it from the game.
    director()->setDefaultDesignSize(eng::Size(480, 800));
    liveBefore_ = eng::Ref::liveCount();
    scene_ = eng::Scene::create();
    director()->runWithScene(scene_);
  }
  void TearDown() override {
    director()->reset();
    director()->setDefaultDesignSize(eng::Size());
    // Everything a test made is gone once the director lets go of it.
    EXPECT_EQ(eng::Ref::liveCount(), liveBefore_);
  }

  static eng::Director* director() { return eng::Director::getInstance(); }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) director()->step();
  }
  // A plain node added to the running scene.
  eng::Node* addNode(int z = 0) {
    eng::Node* n = eng::Node::create();
    scene_->addChild(n, z);
    return n;
  }
  long frame() const { return static_cast<long>(director()->getTotalFrames()); }

  eng::Scene* scene_ = nullptr;
  long liveBefore_ = 0;
};

}  // namespace enginetest
