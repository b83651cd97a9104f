/*
 * Fills the loading time with a moving bar, then goes on to the home scene. The bar runs on a
 * timer and does not measure the preloads: initScene asks for the sounds and then starts two
 * actions of the same length, one for the bar and one for the move on.
 */
#include "menus/game_begin.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/progress_timer.h"
#include "menus/home_scene.h"
#include "shell/settings_keys.h"
#include "shell/tp_sprite.h"

GameBegin* GameBegin::scene() {
  auto* scene = new GameBegin();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void GameBegin::initScene() {
  auto* background = TPSprite::create("nen_dau.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background, -1);

  auto* frame = TPSprite::create("progress1.png");
  frame->setName("progressFrame");
  frame->setPosition(240, 200);
  addChild(frame, 2);

  auto* bar = eng::ProgressTimer::create(TPSprite::create("progressroot1.png"));
  bar->setName("progressBar");
  bar->setType(eng::ProgressTimer::Type::BAR);
  // With the midpoint at the left edge and change along x only, the bar grows from left to right
  // at full height; at 50 percent its left half shows.
  bar->setMidpoint(eng::Vec2(0, 0.5f));
  bar->setBarChangeRate(eng::Vec2(1, 0));
  bar->setPosition(frame->getPositionX(), frame->getPositionY() - 30);
  bar->setPercentage(0);
  addChild(bar, 1);

  // Runs before the home scene is built, since HomeScene::initScene reads Settings::soundPermiss.
  Settings::firstRunWrites();

  auto* audio = eng::AudioEngine::getInstance();
  audio->setBackgroundMusicVolume(1.0f);
  audio->preloadBackgroundMusic("bg0.mp3");
  audio->preloadEffect("bombEffecting.mp3");
  audio->preloadEffect("laserEffecting.mp3");
  audio->preloadBackgroundMusic("bg3.mp3");
  audio->preloadBackgroundMusic("bg1.mp3");
  audio->preloadBackgroundMusic("bg2.mp3");
  for (const char* effect :
       {"button.mp3", "monsterDie.mp3", "overGame.mp3", "rocket.mp3", "takeBlood.mp3",
        "takeDefense.mp3", "takeManget.mp3", "takePower.mp3", "winGame.mp3", "warning.mp3"}) {
    audio->preloadEffect(effect);
  }

  bar->runAction(eng::ProgressTo::create(kLoadSeconds, 100));
  // HomeScene::scene() is called inside the callback, after the wait. Built earlier, it would show
  // the ad and could start its music during loading.
  runAction(eng::Sequence::create(eng::DelayTime::create(kLoadSeconds), eng::CallFunc::create([] {
                                    eng::Director::getInstance()->replaceScene(
                                        eng::TransitionFade::create(0.5f, HomeScene::scene()));
                                  })));
}
