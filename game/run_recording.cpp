#include "game/run_recording.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/harness/replay.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "shell/desktop_host.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"

// The recorder of one battle, telling the run of each step.
class RunRecording::Tape : public eng::Recorder {
 public:
  explicit Tape(RunRecording& owner) : owner_(owner) {}
  void stepBegins(uint64_t step) override {
    eng::Recorder::stepBegins(step);
    owner_.stepBegins();
  }
  void stepEnds(uint64_t step) override {
    eng::Recorder::stepEnds(step);
    owner_.stepEnds();
  }

 private:
  RunRecording& owner_;
};

namespace {

// The board reads no recording larger than its limit: a run that long stops
// recording a little before, leaving room for the end a snapshot adds.
constexpr uint64_t kLongestBody = ScoreBoard::kMaxRecordingBytes - (1u << 20);

}  // namespace

RunRecording& RunRecording::shared() {
  static RunRecording r;
  return r;
}

void RunRecording::beforeBattle() {
  stop();
  DesktopRuns* runs = DesktopHost::shared()->runs();
  armed_ = Settings::gameType.get() == Settings::kPlayFree && !(runs && runs->watching());
  if (!armed_) return;
  header_ = eng::ReplayHeader();
  header_.program = "pelvaro";
  header_.version = PELVARO_VERSION;
  header_.start = SceneName::kGameScene;
  header_.startArg = 1;
  header_.random = eng::randomState();
  settings_ = eng::SettingsStore::getInstance()->all();
}

void RunRecording::battleBuilt(eng::Scene* battle) {
  if (!armed_ || !battle) return;
  armed_ = false;
  battle_ = eng::RefPtr<eng::Scene>(battle);
  tape_ = std::make_unique<Tape>(*this);
  // Beside the board's files when it has a folder: on the player's disk, as
  // the recording will be.
  tape_->beginMidSession(header_, settings_, ScoreBoard::shared().runsFolderForRecording());
  tape_->attach();
  first_ = true;
  keepPending_ = false;
  entryId_ = 0;
  cut_ = false;
}

void RunRecording::stop() {
  tape_.reset();
  battle_.reset();
  keepPending_ = false;
  entryId_ = 0;
  cut_ = false;
}

void RunRecording::keep(const ScoreEntry& entry) {
  if (!tape_) {
    // A battle not recorded (built some other way) or recorded longer than
    // the board keeps: the score alone; the latter raises its entry, whose
    // file stays as it was kept, whole.
    const bool same = cut_ && eng::Director::getInstance()->getRunningScene() == battle_.get();
    std::string error;
    const long long id = ScoreBoard::shared().record(same ? entryId_ : 0, entry, "", &error);
    if (same && id) entryId_ = id;
    if (!id && !error.empty())
      std::fprintf(stderr, "score board: cannot keep the run (%s)\n", error.c_str());
    return;
  }
  keepPending_ = true;
  pending_ = entry;
}

void RunRecording::purchaseTakenOver(int a, int b) {
  if (tape_) tape_->purchaseTakenOver(a, b);
}

void RunRecording::stepBegins() {
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  auto* fade =
      running && running->isTransition() ? static_cast<eng::TransitionFade*>(running) : nullptr;
  const bool shown = running == battle_.get() || (fade && fade->getInScene() == battle_.get());
  if (first_) {
    first_ = false;
    // The replay starts as the battle did: with the fade, if it came in one.
    if (fade && fade->getInScene() == battle_.get() && fade->getElapsed() == 0) {
      eng::ReplayHeader h = tape_->header();
      h.fade = fade->getDuration();
      tape_->setHeader(h);
      // The finger that pressed play had come down before the run: so it has
      // in the replay too, during the fade, where no scene hears it.
      if (eng::Director::getInstance()->isPointing()) {
        tape_->noteAtStart("touch down 0 0");
        tape_->noteAtStart("touch up 0 0");
      }
    } else if (running != battle_.get()) {
      stop();  // it did not come in at once: nothing a replay could start from
      return;
    }
  }
  if (!shown) {
    stop();  // the battle is left; only what the board kept stays
  } else if (tape_->bodyBytes() > kLongestBody) {
    tape_.reset();
    cut_ = true;
  }
}

void RunRecording::stepEnds() {
  if (!keepPending_) return;
  keepPending_ = false;
  // Between two steps: the recording ends on a state a replay reaches too.
  // Streamed from the scratch file into the board's: an hour of play is
  // megabytes, never held whole.
  bool unread = false;
  ScoreBoard::RecordingWriter write;
  if (tape_->intact())
    write = [this, &unread](const ScoreBoard::RecordingSink& sink) {
      bool sunk = true;
      const bool made = tape_->snapshotTo([&](const char* data, size_t size) {
        sunk = sink(data, size);
        return sunk;
      });
      unread = !made && sunk;
      return made;
    };
  std::string error;
  long long id = ScoreBoard::shared().record(entryId_, pending_, write, &error);
  // A recording that lost a part, cannot be read back, or finds no room on
  // the disk or no runs folder is none: the score the player earned is
  // still kept.
  if (!id && write && (unread || !error.empty())) {
    std::string why;
    id = ScoreBoard::shared().record(entryId_, pending_, std::string(), &why);
    if (id && !unread)
      std::fprintf(stderr, "score board: the run's score is kept without its recording (%s)\n",
                   error.c_str());
    error = why;
  }
  if (id) entryId_ = id;
  if (!id && !error.empty())
    std::fprintf(stderr, "score board: cannot keep the run (%s)\n", error.c_str());
}
