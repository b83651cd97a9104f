#include "shell/desktop_pages.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "shell/button_sprite.h"
#include "shell/focus_ring.h"
#include "shell/scene_support.h"

namespace {

// Over everything the scenes draw, their own panels and HUD included.
constexpr int kPageZ = 10000;
// The panel's centre: a little above the middle, clear of the battle's
// bottom buttons.
constexpr float kPanelX = 240, kPanelY = 430;

eng::Scene* sceneToOpenOn() {
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  if (running && running->isTransition())
    return static_cast<eng::TransitionFade*>(running)->getInScene();
  return running;
}

// The pop-up of the game's panels, from its first frame at 0.7.
void popUp(eng::Node* panel) {
  panel->setScale(0.7f);
  panel->runAction(
      eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f)));
}

DesktopPage* g_current = nullptr;

}  // namespace

DesktopPage::~DesktopPage() {
  if (g_current == this) g_current = nullptr;
}

DesktopPage* DesktopPage::current() {
  // The page goes with its scene; only the one the player sees counts.
  if (g_current && (!g_current->getParent() || g_current->getScene() != sceneToOpenOn()))
    g_current = nullptr;
  return g_current;
}

DesktopPage* DesktopPage::open(const std::string& name, const std::string& panelPicture) {
  eng::Scene* scene = sceneToOpenOn();
  if (!scene) return nullptr;
  if (DesktopPage* old = current()) old->close();

  auto* page = new DesktopPage();
  // The page itself is the dimming over the whole frame.
  page->initWithFile("nenden.png");
  page->autorelease();
  page->setName(name);
  SceneSupport::coverFrame(page);
  page->panel_ = TPSprite::create(panelPicture);
  page->panel_->setName(name + "Panel");
  page->panel_->setPosition(kPanelX, kPanelY);
  page->addChild(page->panel_, 1);
  popUp(page->panel_);
  scene->addChild(page, kPageZ);

  // Back closes the page, and nothing beneath hears any key or touch
  // meanwhile; the scene's focus ring alone still takes the keys that move
  // through the page's buttons and press them.
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyPressed = [page](eng::KeyCode code, eng::Event* event) {
    if (FocusRing* ring = FocusRing::find(page->getScene()); ring && ring->onKey(code))
      event->stopPropagation();
  };
  keys->onKeyReleased = [page](eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) page->close();
  };
  auto* events = eng::Director::getInstance()->getEventDispatcher();
  events->addEventListenerWithSceneGraphPriority(keys, page);
  events->setModalNode(page);
  g_current = page;
  return page;
}

ButtonSprite* DesktopPage::addButton(const std::string& picture, const std::string& name, float x,
                                     float y) {
  ButtonSprite* b = ButtonSprite::create(picture);
  b->setName(name);
  b->setPosition(x, y);
  panel_->addChild(b, 1);
  return b;
}

void DesktopPage::addOkButton() {
  addButton("noticeOk.png", "okButton", panel_->getContentSize().width / 2, 62)
      ->executeTouchFunction([this] { close(); });
}

void DesktopPage::close() {
  if (g_current == this) g_current = nullptr;
  auto* events = eng::Director::getInstance()->getEventDispatcher();
  if (events->getModalNode() == this) events->setModalNode(nullptr);
  // Cleaned up: its listeners and actions go with it.
  removeFromParent();
}

DesktopPage* DesktopPage::openQuitDialog() {
  DesktopPage* page = open("quitDialog", "quitPanel.png");
  if (!page) return nullptr;
  const eng::Size p = page->panel_->getContentSize();
  ButtonSprite* stay = page->addButton("quitStay.png", "stayButton", p.width * 0.28f, 62);
  stay->executeTouchFunction([page] { page->close(); });
  // A stray Return keeps the game.
  stay->setFocusFirst(true);
  // As the window's close button: the run ends once this step is over.
  page->addButton("quitYes.png", "quitButton", p.width * 0.72f, 62)->executeTouchFunction([] {
    eng::Director::getInstance()->end();
  });
  return page;
}

DesktopPage* DesktopPage::openTopUpNotice() {
  DesktopPage* page = open("topUpNotice", "topUpPanel.png");
  if (!page) return nullptr;
  page->addOkButton();
  return page;
}

DesktopPage* DesktopPage::openMoreGames(bool opened, const std::string& address) {
  DesktopPage* page = open("moreGames", opened ? "moreGamesOpened.png" : "moreGamesNone.png");
  if (!page) return nullptr;
  const eng::Size p = page->panel_->getContentSize();
  if (!opened) {
    // The address as it stands, to type in: no picture can know it.
    auto* label = eng::Label::createWithBMFont("font_level.fnt", address);
    label->setName("address");
    // Inside the panel's border, however long the address.
    const float fit = (p.width - 80) / std::max(1.0f, label->getContentSize().width);
    label->setScale(std::min(0.42f, fit));
    label->setPosition(p.width / 2, 128);
    page->panel_->addChild(label, 1);
  }
  page->addOkButton();
  return page;
}

DesktopPage* DesktopPage::openNote(const std::string& picture) {
  DesktopPage* page = open("note", picture);
  if (!page) return nullptr;
  page->addOkButton();
  return page;
}

DesktopPage* DesktopPage::openFullscreenRefused() {
  if (DesktopPage* shown = current(); shown && shown->getName() == "fullscreenRefused")
    return shown;
  DesktopPage* page = open("fullscreenRefused", "fullscreenRefused.png");
  if (!page) return nullptr;
  page->addOkButton();
  return page;
}
