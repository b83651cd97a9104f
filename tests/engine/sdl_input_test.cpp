// SDL's keys and game controllers into the director: the codes the game sees,
// the window's fullscreen shortcuts, and a pad plugged in, used and pulled out
// (SDL's virtual joystick, so no device is needed).
#include "engine/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// The modifier state travels in the event itself, so a test can make it disagree with the keys
// pressed earlier.
SDL_Event keyEvent(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// Logs what a key listener receives, as "down" or "up" plus the code's number, so one comparison
// checks both order and count. The log grows until a test clears it.
class SdlInputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [this](KeyCode c, Event*) {
      log.push_back("down " + std::to_string(int(c)));
    };
    k->onKeyReleased = [this](KeyCode c, Event*) { log.push_back("up " + std::to_string(int(c))); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, addNode());
  }
  // What SDL has queued goes through the input, then one step.
  void pumpAndStep(SdlInput& input) {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.handleEvent(e);
    frames(1);
  }
  static std::string code(KeyCode c) { return std::to_string(static_cast<int>(c)); }
  std::vector<std::string> log;
};

TEST(SdlKeyCodes, KeysAndButtonsMapToTheGamesCodes) {
  // Several keys share a code: Escape, the back key and Backspace all become KEY_BACK, as does the
  // pad's B below. A key without a code of its own, such as F13, comes out as KEY_OTHER.
  struct Case {
    SDL_Keycode sym;
    KeyCode code;
  } cases[] = {
      {SDLK_a, KeyCode::KEY_A},
      {SDLK_z, KeyCode::KEY_Z},
      {SDLK_w, KeyCode::KEY_W},
      {SDLK_0, KeyCode::KEY_0},
      {SDLK_9, KeyCode::KEY_9},
      {SDLK_F1, KeyCode::KEY_F1},
      {SDLK_F12, KeyCode::KEY_F12},
      {SDLK_ESCAPE, KeyCode::KEY_BACK},
      {SDLK_AC_BACK, KeyCode::KEY_BACK},
      {SDLK_BACKSPACE, KeyCode::KEY_BACK},
      {SDLK_LEFT, KeyCode::KEY_LEFT_ARROW},
      {SDLK_DOWN, KeyCode::KEY_DOWN_ARROW},
      {SDLK_KP_ENTER, KeyCode::KEY_ENTER},
      {SDLK_RALT, KeyCode::KEY_RIGHT_ALT},
      {SDLK_PRINTSCREEN, KeyCode::KEY_OTHER},
      {SDLK_F13, KeyCode::KEY_OTHER},
  };
  for (const Case& c : cases) EXPECT_EQ(keyCodeFromSdl(c.sym), c.code) << SDL_GetKeyName(c.sym);
  EXPECT_EQ(keyCodeFromPadButton(SDL_CONTROLLER_BUTTON_B), KeyCode::KEY_BACK);
  EXPECT_EQ(keyCodeFromPadButton(SDL_CONTROLLER_BUTTON_START), KeyCode::KEY_PAD_START);
  EXPECT_EQ(keyCodeFromPadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), KeyCode::KEY_PAD_DPAD_RIGHT);
  EXPECT_EQ(keyCodeFromPadButton(SDL_CONTROLLER_BUTTON_MISC1), KeyCode::KEY_OTHER);
}

TEST_F(SdlInputTest, KeysReachTheGameButFullscreenShortcutsDoNot) {
  SdlInput input;
  int toggles = 0;
  input.onToggleFullscreen = [&] { ++toggles; };
  for (const SDL_Event& e :
       {keyEvent(SDLK_LEFT, true), keyEvent(SDLK_LEFT, true, KMOD_NONE, true),  // repeat
        keyEvent(SDLK_F11, true), keyEvent(SDLK_F11, false),                    // shortcut
        keyEvent(SDLK_RETURN, true), keyEvent(SDLK_RETURN, false),              // plain Enter
        keyEvent(SDLK_LALT, true), keyEvent(SDLK_RETURN, true, KMOD_LALT),      // Alt+Enter
        keyEvent(SDLK_RETURN, false, KMOD_LALT), keyEvent(SDLK_LALT, false),
        keyEvent(SDLK_KP_ENTER, true, KMOD_RALT),  // Alt known only from the event
        keyEvent(SDLK_KP_ENTER, false), keyEvent(SDLK_LEFT, false)})
    EXPECT_TRUE(input.handleEvent(e));
  frames(1);
  // F11, Alt+Enter and Alt+keypad Enter toggle once each, on the press; counting their releases as
  // well would give 6.
  EXPECT_EQ(toggles, 3);
  const std::string left = code(KeyCode::KEY_LEFT_ARROW), enter = code(KeyCode::KEY_ENTER),
                    alt = code(KeyCode::KEY_LEFT_ALT);
  // Six of the 13 events get through. The left arrow's repeat is dropped, and a shortcut's release
  // is swallowed with its press: keypad Enter comes up without Alt in the event, so the input has
  // to remember that the press was taken, or a lone "up" would appear. Alt itself still reaches
  // the game.
  EXPECT_EQ(log, (std::vector<std::string>{"down " + left, "down " + enter, "up " + enter,
                                           "down " + alt, "up " + alt, "up " + left}));

  // A window that loses the keyboard lets go of what was held.
  input.handleEvent(keyEvent(SDLK_d, true));
  frames(1);
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_D));
  // No key-up arrives for D, so without this call the director would go on reporting it as
  // pressed.
  input.releaseAll();
  frames(1);
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_D));
  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  // Mouse motion is not taken here, and false says so; the swallowed shortcuts above returned
  // true.
  EXPECT_FALSE(input.handleEvent(other));
}

TEST_F(SdlInputTest, AVirtualPadIsPluggedInUsedAndPulledOut) {
  SdlInput input(true);
  std::string error;
  ASSERT_TRUE(input.startGamepads(&error)) << error;
  auto pad = VirtualPad::attach(&error);
  ASSERT_TRUE(pad) << error;
  // The new pad is counted once SDL's plug-in events have been handled, hence the pump before the
  // check.
  pumpAndStep(input);
  EXPECT_EQ(input.padCount(), 1u) << "the plug-in is an ordinary hot-plug";

  EXPECT_TRUE(pad->setButton("a", true));
  EXPECT_TRUE(pad->setButton("dpleft", true));
  EXPECT_TRUE(pad->setAxis("leftx", -1));
  EXPECT_TRUE(pad->setAxis("lefty", -0.5));  // pushed up: SDL's y grows downwards
  EXPECT_FALSE(pad->setButton("turbo", true));
  // Unknown names and values beyond 1 are refused and change nothing: leftx still reads -1 after
  // the step.
  EXPECT_FALSE(pad->setAxis("leftx", 1.5));
  pumpAndStep(input);
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_PAD_A));
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_PAD_DPAD_LEFT));
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_X), -1.0f);
  // Up is positive for the game, so -0.5 turns into 0.5. SDL keeps axes as 16-bit integers, so the
  // half may be off by about 1/32768, within the tolerance.
  EXPECT_NEAR(director()->getAxis(PadAxis::LEFT_Y), 0.5f, 1e-4);

  // Triggers read 0 let go (a fresh pad's too) to 1 pressed home.
  EXPECT_EQ(director()->getAxis(PadAxis::LEFT_TRIGGER), 0.0f);
  EXPECT_TRUE(pad->setAxis("lefttrigger", 0.25));
  EXPECT_TRUE(pad->setAxis("righttrigger", 1));
  pumpAndStep(input);
  EXPECT_NEAR(director()->getAxis(PadAxis::LEFT_TRIGGER), 0.25f, 1e-4);
  EXPECT_EQ(director()->getAxis(PadAxis::RIGHT_TRIGGER), 1.0f);
  EXPECT_TRUE(pad->setAxis("lefttrigger", 0));
  // A trigger has no negative side: -1 reads 0, the same as the left one set to 0.
  EXPECT_TRUE(pad->setAxis("righttrigger", -1));
  pumpAndStep(input);
  EXPECT_EQ(director()->getAxis(PadAxis::LEFT_TRIGGER), 0.0f);
  EXPECT_EQ(director()->getAxis(PadAxis::RIGHT_TRIGGER), 0.0f);

  // B is the back key.
  log.clear();
  pad->setButton("b", true);
  pumpAndStep(input);
  pad->setButton("b", false);
  pumpAndStep(input);
  // 6 is the number of KEY_BACK. A and the D-pad are still held from before but add no lines.
  EXPECT_EQ(log, (std::vector<std::string>{"down 6", "up 6"}));

  // Pulled out with buttons down and the stick pushed: nothing stays held.
  pad.reset();
  // No release was sent for A, the D-pad or the stick, so handling the removal has to let them go,
  // or the game would see them held for good.
  pumpAndStep(input);
  EXPECT_EQ(input.padCount(), 0u);
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_PAD_A));
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_PAD_DPAD_LEFT));
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_X), 0.0f);
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_Y), 0.0f);
}

}  // namespace
