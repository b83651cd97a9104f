#include "menus/choose_map_scene.h"

#include <algorithm>
#include <string>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/sprite.h"
#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {
// Planet centres in map coordinates, from the bottom of the lower strip.
constexpr eng::Vec2 kPlanets[ChooseMapScene::kMaps] = {
    {137, 209},  {145, 510},  {170, 890},  {305, 1153}, {145, 1449},
    {129, 1697}, {201, 2041}, {177, 2457}, {225, 2825}, {177, 3161},
};
// Room kept between a planet the map is scrolled to and the screen's edge.
constexpr float kMargin = 20;
}  // namespace

ChooseMapScene* ChooseMapScene::scene() {
  auto* scene = new ChooseMapScene();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void ChooseMapScene::initScene() {
  TAVIKJniHelper::hideAdmob();
  mapHeight_ = 0;

  auto* background = TPSprite::create("nen_bando.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background);

  map_ = eng::Node::create();
  map_->setName("map");
  map_->setAnchorPoint(eng::Vec2(0, 0));
  map_->setPosition(0, 0);

  auto* lower = eng::Sprite::create("dong2.png");
  lower->setName("lowerStrip");
  lower->setAnchorPoint(eng::Vec2(0.5f, 0));
  lower->setPosition(240, 0);
  map_->addChild(lower);
  float lowerH = lower->getContentSize().height;
  auto* upper = eng::Sprite::create("dong1.png");
  upper->setName("upperStrip");
  upper->setAnchorPoint(eng::Vec2(0.5f, 0));
  upper->setPosition(240, lowerH);
  map_->addChild(upper);
  mapHeight_ = lowerH + upper->getContentSize().height;
  addChild(map_);

  for (int i = 0; i < kMaps; ++i) planetPoints_[i] = kPlanets[i];
  planetList_.assign(planetPoints_.begin(), planetPoints_.end());

  const int next = nextMapToPlay();
  for (int i = 0; i < kMaps; ++i) {
    const int map = i + 1;
    ButtonSprite* planet = ButtonSprite::create(SceneSupport::format("plan%d.png", i + 2));
    planet->setName("planet" + std::to_string(map));
    planet->setTag(map);
    planet->executeTouchFunction([this, planet] { PlanetClicked(planet); });
    planet->setPosition(planetList_[i]);
    planet->setFocusFirst(map == next);
    planet->setOnFocus([this, planet] { keepInView(planet); });
    map_->addChild(planet);
    if (map == 1 || Settings::mapUnlocked(map).get()) continue;
    // Replaces the callback, so both listeners only wobble the planet.
    planet->executeTouchFunction([this, planet] { disableClick(planet); });
    auto* lock = eng::Sprite::create("UI_HandBook_Part2-copy-2.png");
    lock->setName("lock");
    eng::Size size = planet->getContentSize();
    lock->setPosition(size.width / 2, size.height / 2);
    planet->addChild(lock);
  }
  // The strips set how far the map scrolls, but a strip's picture may be
  // missing or damaged: however tall they are, the map reaches the last planet.
  const eng::Node* last = map_->getChildByName("planet" + std::to_string(kMaps));
  const float lastTop = kPlanets[kMaps - 1].y + last->getContentSize().height / 2 + kMargin;
  mapHeight_ = std::max(mapHeight_, lastTop);

  backButton_ = ButtonSprite::create("back.png");
  backButton_->setName("backButton");
  float w = backButton_->getContentSize().width;
  backButton_->setPosition(480 - w / 2 - 10, w / 2 + 10);
  backButton_->executeTouchFunction([this] { back(); });
  backButton_->setFocusAside(true);
  addChild(backButton_);

  auto* touches = eng::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(false);
  touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onTouchBegan(t); };
  touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) { onTouchMove(t); };
  touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onTouchEnd(t); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      touches, this);

  SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
}

int ChooseMapScene::nextMapToPlay() {
  // A map is won once the next one is open.
  for (int map = 1; map < kMaps; ++map)
    if (!Settings::mapUnlocked(map + 1).get()) return map;
  return kMaps;
}

void ChooseMapScene::keepInView(eng::Node* planet) {
  // The keys' focus scrolls the map as a finger would, so that the whole
  // planet shows, and never past the map's ends.
  const float half = planet->getContentSize().height * planet->getScaleY() / 2;
  const float below = planet->getPositionY() - half - kMargin;
  const float above = planet->getPositionY() + half + kMargin;
  float y = map_->getPositionY();
  if (below + y < 0) y = -below;
  if (above + y > 800) y = 800 - above;
  y = std::clamp(y, std::min(0.0f, 800 - mapHeight_), 0.0f);
  map_->setPosition(0, y);
}

bool ChooseMapScene::onTouchBegan(eng::Touch*) { return true; }

void ChooseMapScene::onTouchMove(eng::Touch* touch) {
  float dy = touch->getLocation().y - touch->getPreviousLocation().y;
  map_->setPosition(0, map_->getPositionY() + dy);
}

void ChooseMapScene::onTouchEnd(eng::Touch*) {
  // Dragged past either end while the finger was down: snap back on lift. A map
  // shorter than the screen always ends at 0.
  if (map_->getPositionY() < 800 - mapHeight_) map_->setPosition(0, 800 - mapHeight_);
  if (map_->getPositionY() > 0) map_->setPosition(0, 0);
}

void ChooseMapScene::PlanetClicked(eng::Node* node) {
  int map = node->getTag();
  SceneSupport::pulse(node);
  Settings::mapType.set(map);
  SceneTable::replaceWithFade(SceneName::kChooseCharacterScene, map);
}

void ChooseMapScene::disableClick(eng::Node* node) { SceneSupport::pulse(node); }

void ChooseMapScene::back() {
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kChooseGameType);
}

void ChooseMapScene::onBackPressed() { back(); }

void ChooseMapScene::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
  fields["map"] = SceneSupport::nodeField(map_);
  fields["mapHeight"] = mapHeight_;
}
