// SDL's keyboard and game controllers as the director's keys and sticks, and
// the harness's gamepad (SDL's virtual joystick).
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"

namespace eng {

// The game's code for an SDL key; KEY_OTHER for keys it has no code for.
KeyCode keyCodeFromSdl(SDL_Keycode sym);
// The game's code for a game-controller button (B is the back key).
KeyCode keyCodeFromPadButton(SDL_GameControllerButton button);
// The other way, for writing input down by SDL's names: an SDL key that gives
// the code (SDLK_UNKNOWN for none), a button that gives it (INVALID for none),
// the controller axis of a stick or trigger.
SDL_Keycode sdlKeyFor(KeyCode code);
SDL_GameControllerButton padButtonFor(KeyCode code);
SDL_GameControllerAxis padAxisFor(PadAxis axis);

class SdlInput {
 public:
  // With virtualPadsOnly, real gamepads are left alone: a scripted run must not
  // hear whatever is plugged into the machine it runs on.
  explicit SdlInput(bool virtualPadsOnly = false);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Starts SDL's game-controller events (hot-plugging included). False with
  // `error` set if SDL cannot; keys still work.
  bool startGamepads(std::string* error);
  void setVirtualPadsOnly(bool only) { virtualOnly_ = only; }

  // F11 and Alt+Enter: the window's, never the game's.
  std::function<void()> onToggleFullscreen;

  // Keys and gamepad events go to the director's input queue; returns whether
  // the event was one of those.
  bool handleEvent(const SDL_Event& e);

  // Releases what is held (a pad that went away, a window that lost the keyboard).
  void releaseAll();
  size_t padCount() const { return pads_.size(); }

 private:
  void key(KeyCode code, bool pressed);
  bool virtualOnly_;
  bool gamepadsStarted_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::vector<KeyCode> held_;              // as sent to the director, so releaseAll can undo them
  std::vector<SDL_Keycode> shortcutKeys_;  // down as a window shortcut: their release too
  bool leftAlt_ = false, rightAlt_ = false;
};

// A gamepad that exists only in SDL, for scripted runs: attaching it is a
// hot-plug like any other, and its buttons and sticks come back as SDL's
// ordinary game-controller events once events are pumped.
class VirtualPad {
 public:
  // Null with `error` set if SDL offers no virtual joystick.
  static std::unique_ptr<VirtualPad> attach(std::string* error);
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // SDL's button names ("a", "b", "start", "dpleft", ...); false if unknown.
  bool setButton(const std::string& name, bool down);
  // SDL's axis names ("leftx", "lefty", "righttrigger", ...). A stick takes
  // -1 to 1 as SDL reports it (its y is positive down), a trigger 0 (let go)
  // to 1 (below 0 counts as 0); the game then reads exactly that value. False
  // if unknown or out of range.
  bool setAxis(const std::string& name, double value);

 private:
  explicit VirtualPad(SDL_Joystick* joystick) : joystick_(joystick) {}
  SDL_Joystick* joystick_;
};

}  // namespace eng
