#include "game/watch_session.h"

#include <cstdio>

#include "engine/audio.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "game/run_recording.h"
#include "shell/button_sprite.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

// lrand48's state before anything drew (read before main): a recording of a
// whole session starts from there, as a fresh process does.
const std::string kUnseeded = eng::randomState();

std::unique_ptr<WatchSession> g_fromBoard;
WatchSession* g_current = nullptr;

// Silence, and nothing left of the game that ran: a watch starts and ends so.
void clearStage() {
  auto* audio = eng::AudioEngine::getInstance();
  audio->stopAllEffects();
  audio->stopBackgroundMusic();
  eng::Director::getInstance()->reset();
}

std::string clock(unsigned long long frames) {
  const unsigned long long s = frames / 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llu:%02llu", s / 60, s % 60);
  return buf;
}

}  // namespace

// The strip along the bottom with the controls; "dump" shows how the
// playback stands in its own keys.
class WatchBar : public TPSprite {
 public:
  static WatchBar* create(WatchSession* session, unsigned long long totalFrames) {
    auto* bar = new WatchBar();
    bar->initWithFile("watchBar.png");
    bar->autorelease();
    bar->session_ = session;
    bar->total_ = totalFrames;
    bar->setName("watchBar");
    bar->setPosition(240, 48);
    auto add = [bar](const char* picture, const char* name, float x) {
      ButtonSprite* b = ButtonSprite::create(picture);
      b->setName(name);
      b->setPosition(x, 48);
      bar->addChild(b, 1);
      return b;
    };
    bar->pause_ = add("watchPause.png", "watchPauseButton", 46);
    bar->x2_ = add("watch2x.png", "watch2xButton", 120);
    bar->x4_ = add("watch4x.png", "watch4xButton", 196);
    bar->back_ = add("back.png", "watchBackButton", 414);
    bar->back_->setScale(0.85f);
    bar->time_ = eng::Label::createWithBMFont("font_level.fnt", "0:00");
    bar->time_->setName("watchTime");
    bar->time_->setScale(0.26f);
    bar->time_->setPosition(298, 48);
    bar->addChild(bar->time_, 1);
    return bar;
  }

  const char* className() const override { return "WatchBar"; }

  // What the player pressed, by the bar's own hit test: the game beneath
  // never hears it.
  void pressAt(eng::Vec2 p) {
    for (ButtonSprite* b : {pause_, x2_, x4_, back_}) {
      if (!b->getBoundingBox().containsPoint(p)) continue;
      eng::AudioEngine::getInstance()->playEffect("button.mp3", false, 1.0f, 0.0f, 1.0f);
      if (b == pause_) session_->togglePause();
      if (b == x2_) session_->setSpeed(2);
      if (b == x4_) session_->setSpeed(4);
      if (b == back_) session_->back();
      return;
    }
  }

  void show(bool paused, int speed, unsigned long long frame) {
    pause_->setTexture(paused ? "watchPlay.png" : "watchPause.png");
    x2_->setTexture(speed == 2 ? "watch2xOn.png" : "watch2x.png");
    x4_->setTexture(speed == 4 ? "watch4xOn.png" : "watch4x.png");
    time_->setString(clock(frame) + " / " + clock(total_));
  }

  void showNote(const char* picture, const char* name) {
    if (note_) return;
    note_ = TPSprite::create(picture);
    note_->setName(name);
    // Up top: the battle's own panel stays readable beneath.
    note_->setPosition(240, 690);
    addChild(note_, 2);
  }

  void inspectExtra(nlohmann::ordered_json& out) const override {
    TPSprite::inspectExtra(out);
    const eng::ReplayPlayer* p = session_->player();
    if (!p) return;
    static const char* const kStates[] = {"playing", "ended", "differs", "broken"};
    out["state"] = kStates[static_cast<int>(p->state())];
    out["frame"] = p->frame();
    out["speed"] = session_->speed();
    out["watchPaused"] = session_->paused();
    if (!p->finalDigest().empty()) out["digest"] = p->finalDigest();
    if (!p->message().empty()) out["message"] = p->message();
  }

 private:
  WatchBar() = default;
  WatchSession* session_ = nullptr;
  unsigned long long total_ = 0;
  ButtonSprite* pause_ = nullptr;
  ButtonSprite* x2_ = nullptr;
  ButtonSprite* x4_ = nullptr;
  ButtonSprite* back_ = nullptr;
  eng::Label* time_ = nullptr;
  TPSprite* note_ = nullptr;
};

namespace {

class StandaloneWatch : public eng::WindowReplay {
 public:
  explicit StandaloneWatch(std::unique_ptr<WatchSession> s) : session_(std::move(s)) {}
  eng::InputSource* source() override { return session_.get(); }
  int exitCode() const override { return session_->player() ? session_->player()->exitCode() : 0; }
  std::string endLine() const override {
    const eng::ReplayPlayer* p = session_->player();
    if (!p || p->finalDigest().empty()) return "";
    nlohmann::ordered_json j;
    j["replay"] = "end";
    j["frame"] = p->frame();
    j["digest"] = p->finalDigest();
    return j.dump();
  }
  std::string stopReason() const override {
    const eng::ReplayPlayer* p = session_->player();
    const bool failed = p && (p->state() == eng::ReplayPlayer::State::Differs ||
                              p->state() == eng::ReplayPlayer::State::Broken);
    return failed ? p->message() : "";
  }

 private:
  std::unique_ptr<WatchSession> session_;
};

}  // namespace

WatchSession* WatchSession::current() { return g_current; }

void WatchSession::shutdown() { g_fromBoard.reset(); }

WatchSession::WatchSession(std::string text, const eng::ReplayHeader& header, bool standalone)
    : text_(std::move(text)), header_(header), standalone_(standalone) {
  host_.purchase = [](int a, int b) { TAVIKJniHelper::onSMSResultCallback(a, b); };
  g_current = this;
}

WatchSession::~WatchSession() {
  if (g_current == this) g_current = nullptr;
  eng::Director* d = eng::Director::getInstance();
  if (d->getInputRedirect() == this) d->setInputRedirect(nullptr);
  if (d->getInputSource() == this) d->setInputSource(nullptr);
  if (bar_ && d->getOverlay() == bar_) d->setOverlay(nullptr);
  if (standIn_ && eng::SettingsStore::getInstance() == standIn_.get())
    eng::SettingsStore::setInstance(nullptr);
}

void WatchSession::startFromBoard(std::string text, const eng::ReplayHeader& header) {
  if (g_current) return;
  g_fromBoard.reset(new WatchSession(std::move(text), header, false));
  eng::Director* d = eng::Director::getInstance();
  g_fromBoard->before_ = d->getInputSource();
  // Takes over at the start of the next step, when nothing of the board's
  // is on the stack any more.
  d->setInputSource(g_fromBoard.get());
}

std::unique_ptr<eng::WindowReplay> WatchSession::startStandalone(std::string text) {
  std::unique_ptr<WatchSession> s(new WatchSession(std::move(text), eng::ReplayHeader(), true));
  // The runner applied the header and started the game already.
  s->player_ = std::make_unique<eng::ReplayPlayer>(s->text_, s->host_);
  const eng::ReplayScan scan = eng::scanReplay(s->text_.data(), s->text_.size());
  s->bar_ = WatchBar::create(s.get(), scan.frames);
  eng::Director* d = eng::Director::getInstance();
  d->setOverlay(s->bar_);
  d->setInputRedirect(s.get());
  s->phase_ = Phase::Playing;
  s->showState();
  return std::make_unique<StandaloneWatch>(std::move(s));
}

void WatchSession::begin() {
  eng::Director* d = eng::Director::getInstance();
  RunRecording::shared().stop();
  randomBefore_ = eng::randomState();
  // The game as it was goes; the recording's comes up in its place, on a
  // store of its own.
  clearStage();
  d->setInputSource(this);
  standIn_ = std::make_unique<eng::SettingsStore>();
  eng::SettingsStore::setInstance(standIn_.get());
  eng::applyReplaySettings(text_, host_);
  eng::setRandomState(header_.random.empty() ? kUnseeded : header_.random);
  const std::string start = header_.start.empty() ? SceneName::kGameBegin : header_.start;
  eng::Scene* first = SceneTable::build(start, header_.startArg);
  if (first && header_.fade > 0)
    d->runWithScene(eng::TransitionFade::create(static_cast<float>(header_.fade), first));
  else
    d->runWithScene(first);

  player_ = std::make_unique<eng::ReplayPlayer>(text_, host_);
  const eng::ReplayScan scan = eng::scanReplay(text_.data(), text_.size());
  bar_ = WatchBar::create(this, scan.frames);
  d->setOverlay(bar_);
  d->setInputRedirect(this);
  phase_ = Phase::Playing;
}

void WatchSession::leave() {
  eng::Director* d = eng::Director::getInstance();
  clearStage();
  eng::SettingsStore::setInstance(nullptr);
  eng::setRandomState(randomBefore_);
  d->setInputSource(before_);
  // Back on the board, under the title music as the home scene plays it.
  if (Settings::soundPermiss.get())
    eng::AudioEngine::getInstance()->playBackgroundMusic("bg0.mp3", true);
  d->runWithScene(SceneTable::build(SceneName::kScoreBoardScene));
  // Not from inside its own turn.
  d->runOnMainThread([] { g_fromBoard.reset(); });
}

void WatchSession::beforeStep() {
  if (phase_ == Phase::Leaving) return;
  if (phase_ == Phase::Starting) begin();
  player_->beforeStep();
  showState();
}

void WatchSession::showState() {
  if (!bar_ || !player_) return;
  bar_->show(paused_, speed_, player_->frame());
  if (player_->stopped() && !shownStopped_) {
    shownStopped_ = true;
    if (player_->state() == eng::ReplayPlayer::State::Ended)
      bar_->showNote("watchEnded.png", "watchEnded");
    else
      bar_->showNote("watchDiffers.png", "watchDiffers");
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    eng::AudioEngine::getInstance()->pauseAllEffects();
  }
}

void WatchSession::togglePause() {
  if (!player_ || player_->stopped()) return;
  paused_ = !paused_;
  eng::Director::getInstance()->setHeld(paused_);
  auto* audio = eng::AudioEngine::getInstance();
  if (paused_) {
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
  } else {
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
  }
  showState();
}

void WatchSession::setSpeed(int speed) {
  speed_ = speed == speed_ ? 1 : speed;
  eng::Director::getInstance()->setPace(speed_);
  showState();
}

void WatchSession::back() {
  if (standalone_) {
    eng::Director::getInstance()->end();
    return;
  }
  if (phase_ != Phase::Playing) return;
  phase_ = Phase::Leaving;
  // At once: the director is held while paused or stopped, so no step of the
  // recording's may come first.
  leave();
}

void WatchSession::touch(eng::TouchPhase phase, int, eng::Vec2 location) {
  if (phase == eng::TouchPhase::Began && bar_) bar_->pressAt(location);
}

void WatchSession::key(eng::KeyCode code, bool pressed) {
  if (pressed) return;
  // The bar lies outside the scene, where the keys' focus ring does not go:
  // the menu keys and the pad reach each of its buttons here instead.
  const int faster = speed_ == 1 ? 2 : 4, slower = speed_ == 4 ? 2 : 1;
  switch (code) {
    case eng::KeyCode::KEY_BACK:
      back();
      break;
    case eng::KeyCode::KEY_SPACE:
    case eng::KeyCode::KEY_ENTER:
    case eng::KeyCode::KEY_P:
    case eng::KeyCode::KEY_PAD_START:
    case eng::KeyCode::KEY_PAD_A:
      togglePause();
      break;
    case eng::KeyCode::KEY_RIGHT_ARROW:
    case eng::KeyCode::KEY_PAD_DPAD_RIGHT:
    case eng::KeyCode::KEY_PAD_RIGHT_SHOULDER:
      if (faster != speed_) setSpeed(faster);
      break;
    case eng::KeyCode::KEY_LEFT_ARROW:
    case eng::KeyCode::KEY_PAD_DPAD_LEFT:
    case eng::KeyCode::KEY_PAD_LEFT_SHOULDER:
      if (slower != speed_) setSpeed(slower);
      break;
    case eng::KeyCode::KEY_1:
      setSpeed(1);
      break;
    case eng::KeyCode::KEY_2:
      setSpeed(2);
      break;
    case eng::KeyCode::KEY_4:
      setSpeed(4);
      break;
    default:
      break;
  }
}

void WatchSession::lifecycle(bool background) {
  // The player looked away: the music waits, as the game's would; the loop
  // runs no steps meanwhile.
  auto* audio = eng::AudioEngine::getInstance();
  if (background)
    audio->pauseBackgroundMusic();
  else if (!paused_ && player_ && !player_->stopped())
    audio->resumeBackgroundMusic();
}
