/*
 * Builds a 480 x 800 scene whose touch, key and button listeners raise counters on the scene
 * itself. refresh() copies three of those counters into the text label and one of them into the
 * bar, while inspectFields() hands the fuller set out as JSON. Purchase results take a separate
 * path: deliverPurchase() queues them for the main loop, where onPurchase() notes the values and
 * the thread it ran on. create() runs build() exactly once, before anyone else holds the scene, so
 * the child pointers are set by the time a listener fires.
 */
#include "engine/harness/test_card.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/view.h"

namespace eng {

namespace {

// A picture that reacts to a tap: down and up both on it.
class CardButton : public Sprite {
 public:
  static CardButton* create(const std::string& file, const std::string& name,
                            std::function<void()> onPress) {
    auto* b = new CardButton();
    b->initWithFile(file);
    b->setName(name);
    b->onPress_ = std::move(onPress);
    b->autorelease();
    auto* l = EventListenerTouchOneByOne::create();
    // The listeners keep a plain pointer to the button. The hit test runs again on release, so a
    // finger that slides off before lifting presses nothing; an empty onPress_ is passed over.
    l->onTouchBegan = [b](Touch* t, Event*) { return b->hit(t); };
    l->onTouchEnded = [b](Touch* t, Event*) {
      if (b->hit(t) && b->onPress_) b->onPress_();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, b);
    return b;
  }
  const char* className() const override { return "CardButton"; }
  bool isPushButton() const override { return true; }

 private:
  CardButton() = default;
  // Being visible itself is not enough: the walk goes up to the root and one hidden ancestor
  // refuses the tap, which is what keeps btnShelf from answering. The point is then taken into the
  // button's own space, so its position and its parents' need no handling here.
  bool hit(Touch* t) const {
    for (const Node* n = this; n; n = n->getParent())
      if (!n->isVisible()) return false;
    Vec2 p = convertToNodeSpace(t->getLocation());
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
  }
  std::function<void()> onPress_;
};

// A flat colour block drawn once into a render texture.
Sprite* block(int w, int h, Color4B c) {
  RenderTexture* rt = RenderTexture::create(w, h);
  // The clear is the whole drawing; nothing goes between begin and end.
  rt->beginWithClear(c);
  rt->end();
  return Sprite::createWithTexture(rt->getTexture());
}

}  // namespace

TestCardScene* TestCardScene::create() {
  auto* s = new TestCardScene();
  s->build();
  s->autorelease();
  return s;
}

void TestCardScene::build() {
  // Whichever thread builds the card counts as the main one when onPurchase() compares.
  mainThread_ = std::this_thread::get_id();
  setContentSize(Size(480, 800));

  // The backdrop: a render texture with a field of small ships drawn into it.
  RenderTexture* backdrop = RenderTexture::create(480, 800);
  backdrop->setName("backdrop");
  backdrop->setPosition(240, 400);
  backdrop->beginWithClear(Color4B(16, 22, 44, 255));
  // Everything here derives from i alone. The scales cycle through 0.25, 0.30, 0.35 and 0.40, and
  // the opacity stays within 90 to 209, so the cast to uint8_t cannot wrap.
  for (int i = 0; i < 24; ++i) {
    Sprite* star = Sprite::create("card_ship.png");
    star->setScale(0.25f + 0.05f * static_cast<float>(i % 4));
    star->setOpacity(static_cast<uint8_t>(90 + (i * 37) % 120));
    // A fixed scatter (the card must look the same in every run).
    const unsigned h = static_cast<unsigned>(i + 1) * 2654435761u;
    // The unsigned product wraps, which is well defined, and the remainders keep x in 20 to 459
    // and y in 30 to 769, inside the backdrop. y uses higher bits than x so that the two do not
    // move together. For i = 0, h is 2654435761, which gives (261, 585).
    star->setPosition(static_cast<float>(20 + h % 440), static_cast<float>(30 + (h >> 12) % 740));
    backdrop->drawNode(star);
  }
  backdrop->end();
  addChild(backdrop, -10);

  // Four colour blocks in the corners show that the whole frame is on screen
  // and which way up it is: red bottom left, green bottom right, blue top
  // left, white top right.
  const struct {
    float x, y;
    Color4B c;
  } corners[] = {{20, 20, Color4B(230, 40, 40, 255)},
                 {460, 20, Color4B(40, 200, 60, 255)},
                 {20, 780, Color4B(50, 90, 240, 255)},
                 {460, 780, Color4B(255, 255, 255, 255)}};
  for (const auto& k : corners) {
    Sprite* b = block(40, 40, k.c);
    b->setPosition(k.x, k.y);
    addChild(b);
  }

  Label* title = Label::createWithBMFont("card_font.fnt", "PELVARO TEST CARD");
  title->setName("title");
  title->setPosition(240, 730);
  title->setScale(2.0f);
  addChild(title, 5);

  // Left empty here; the refresh() that ends build() writes the first text.
  counter_ = Label::createWithBMFont("card_font.fnt", "");
  counter_->setName("counter");
  counter_->setPosition(240, 670);
  addChild(counter_, 5);

  Sprite* spinner = Sprite::create("card_ship.png");
  spinner->setName("spinner");
  spinner->setPosition(110, 540);
  spinner->setScale(1.5f);
  spinner->setRotation(30);
  // A full turn every four seconds, so each repeat begins at the angle where the last one ended.
  spinner->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
  addChild(spinner);

  Sprite* glow = Sprite::create("card_ship.png");
  glow->setName("glow");
  glow->setPosition(370, 540);
  // Uneven scale, tint and additive blending are all exercised by this one sprite.
  glow->setScale(2.0f, 1.0f);
  glow->setColor(Color3B(120, 200, 255));
  glow->setBlendFunc(BlendMode::Additive);
  addChild(glow);

  // The touch listener below moves this one to the finger; its order of 10 is the highest on the
  // card, so it stays in view.
  mover_ = Sprite::create("card_ship.png");
  mover_->setName("mover");
  mover_->setPosition(240, 400);
  addChild(mover_, 10);

  bar_ = ProgressTimer::create(Sprite::create("card_bar.png"));
  bar_->setName("bar");
  bar_->setType(ProgressTimer::Type::BAR);
  // The midpoint on the left edge and a change rate in x only make the bar grow from left to right
  // at full height.
  bar_->setMidpoint(Vec2(0, 0.5f));
  bar_->setBarChangeRate(Vec2(1, 0));
  bar_->setPosition(240, 230);
  addChild(bar_);

  CardButton* press = CardButton::create("card_button.png", "btnPress", [this] {
    ++buttonPresses_;
    AudioEngine::getInstance()->playEffect("card_click.wav");
    refresh();
  });
  press->setPosition(240, 110);
  addChild(press, 1);
  // The same name, hidden and in front: "press" must not pick it.
  CardButton* hidden = CardButton::create("card_button.png", "btnPress", [this] {
    // The odd weights make a wrong pick readable from the total: two proper presses and one of
    // this button give 102, while one of btnShelf would add 1000.
    buttonPresses_ += 100;
    refresh();
  });
  hidden->setPosition(240, 320);
  hidden->setVisible(false);
  addChild(hidden, 2);
  // Visible itself, under a hidden parent.
  Node* shelf = Node::create();
  shelf->setVisible(false);
  CardButton* shelved = CardButton::create("card_button.png", "btnShelf", [this] {
    buttonPresses_ += 1000;
    refresh();
  });
  shelved->setPosition(240, 320);
  shelf->addChild(shelved);
  addChild(shelf);

  auto* touch = EventListenerTouchOneByOne::create();
  // Returning true claims the touch wherever it lands, so that the moves and the release are
  // reported too.
  touch->onTouchBegan = [this](Touch* t, Event*) {
    mover_->setPosition(t->getLocation());
    lastTouchX_ = t->getLocation().x;
    lastTouchY_ = t->getLocation().y;
    return true;
  };
  touch->onTouchMoved = [this](Touch* t, Event*) {
    mover_->setPosition(t->getLocation());
    lastTouchX_ = t->getLocation().x;
    lastTouchY_ = t->getLocation().y;
    // No refresh() here, as the label does not show moves.
    ++moves_;
  };
  // A touch counts once it is lifted. The release point is not read, so lastTouchX_ and
  // lastTouchY_ keep the last began or moved position.
  touch->onTouchEnded = [this](Touch*, Event*) {
    ++touches_;
    refresh();
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch,
                                                                                        this);

  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [this](KeyCode code, Event*) {
    if (code == KeyCode::KEY_BACK)
      ++backPresses_;
    else
      ++otherKeys_;
    refresh();
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  // Ticks appear only in inspectFields(), so the label is not rewritten twice a second.
  schedule([this](float) { ++ticks_; }, 0.5f, "tick");
  // Must come after counter_ and bar_ are created, since refresh() uses both without a check.
  refresh();
}

void TestCardScene::refresh() {
  char text[64];
  // Even with three ints of 11 characters the text needs 53 bytes with its terminator, so it fits.
  std::snprintf(text, sizeof text, "BACK %d TOUCH %d PRESS %d", backPresses_, touches_,
                buttonPresses_);
  counter_->setString(text);
  // The bar starts at 40 and gains 15 a touch: one touch gives 55, four give 100, and a fifth
  // would give 115 but for the min.
  bar_->setPercentage(static_cast<float>(std::min(100, 40 + 15 * touches_)));
}

void TestCardScene::onPurchase(int a, int b) {
  ++purchases_;
  lastPurchaseA_ = a;
  lastPurchaseB_ = b;
  // A latch: one result on another thread turns it false for good, and later ones on the right
  // thread do not restore it.
  if (std::this_thread::get_id() != mainThread_) purchasesOnMainThread_ = false;
}

void TestCardScene::deliverPurchase(int a, int b) {
  // The values are captured by copy because the caller may have returned by the time this runs.
  // The scene is looked up then, not at the time of posting, so a result that arrives when another
  // scene, or none, is running is dropped by the null cast.
  Director::getInstance()->runOnMainThread([a, b] {
    if (auto* card = dynamic_cast<TestCardScene*>(Director::getInstance()->getRunningScene()))
      card->onPurchase(a, b);
  });
}

void TestCardScene::inspectFields(nlohmann::ordered_json& fields) const {
  // ordered_json keeps the keys in the order they are assigned here.
  fields["touches"] = touches_;
  fields["moves"] = moves_;
  fields["backPresses"] = backPresses_;
  fields["otherKeys"] = otherKeys_;
  fields["buttonPresses"] = buttonPresses_;
  fields["ticks"] = ticks_;
  fields["lastTouchX"] = lastTouchX_;
  fields["lastTouchY"] = lastTouchY_;
  fields["purchases"] = purchases_;
  fields["lastPurchaseA"] = lastPurchaseA_;
  fields["lastPurchaseB"] = lastPurchaseB_;
  fields["purchasesOnMainThread"] = purchasesOnMainThread_;
}

bool TestCardApplication::applicationDidFinishLaunching() {
  Director* d = Director::getInstance();
  // A view made beforehand, such as a headless one, is kept. The window made here is exactly half
  // the design size in both directions, so EXACT_FIT does not distort it; a view of another shape
  // would be stretched. The design size applies to either view and is set before the scene starts.
  if (!d->getOpenGLView())
    d->setOpenGLView(View::createWithRect("Engine test card", Rect(0, 0, 240, 400)));
  d->getOpenGLView()->setDesignResolutionSize(480, 800, ResolutionPolicy::EXACT_FIT);
  AudioEngine::getInstance()->playBackgroundMusic("card_music.wav", true);
  d->runWithScene(TestCardScene::create());
  return true;
}

void TestCardApplication::applicationDidEnterBackground() {
  Director::getInstance()->stopAnimation();
  AudioEngine::getInstance()->pauseBackgroundMusic();
}

void TestCardApplication::applicationWillEnterForeground() {
  // Undoes applicationDidEnterBackground() in the same order: animation first, then music.
  Director::getInstance()->startAnimation();
  AudioEngine::getInstance()->resumeBackgroundMusic();
}

}  // namespace eng
