// Backend: SDL's keyboard and game controllers. Needs SDL's game controller
// subsystem for the pads (without it the keys still work). Cannot: use a
// joystick SDL has no controller mapping for, or keys outside KeyCode (they
// arrive as KEY_OTHER).
#include "engine/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"

namespace eng {

// Letters, digits and F1 to F12 are runs of consecutive values in SDL, so each is mapped by its
// distance from the first: SDLK_c is two past SDLK_a and gives KEY_A + 2. This holds only while
// KeyCode lists the same keys in the same unbroken order.
KeyCode keyCodeFromSdl(SDL_Keycode sym) {
  auto offset = [](KeyCode first, int n) {
    return static_cast<KeyCode>(static_cast<int>(first) + n);
  };
  if (sym >= SDLK_a && sym <= SDLK_z) return offset(KeyCode::KEY_A, sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return offset(KeyCode::KEY_0, sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return offset(KeyCode::KEY_F1, sym - SDLK_F1);
  // Several keys may share one code here (Escape and Backspace both give KEY_BACK), so the mapping
  // cannot simply be inverted; sdlKeyFor has to pick one key for each code.
  switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return KeyCode::KEY_BACK;
    case SDLK_LEFT:
      return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
      return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP:
      return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN:
      return KeyCode::KEY_DOWN_ARROW;
    case SDLK_SPACE:
      return KeyCode::KEY_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::KEY_ENTER;
    case SDLK_TAB:
      return KeyCode::KEY_TAB;
    case SDLK_LSHIFT:
      return KeyCode::KEY_LEFT_SHIFT;
    case SDLK_RSHIFT:
      return KeyCode::KEY_RIGHT_SHIFT;
    case SDLK_LCTRL:
      return KeyCode::KEY_LEFT_CTRL;
    case SDLK_RCTRL:
      return KeyCode::KEY_RIGHT_CTRL;
    case SDLK_LALT:
      return KeyCode::KEY_LEFT_ALT;
    case SDLK_RALT:
      return KeyCode::KEY_RIGHT_ALT;
    default:
      return KeyCode::KEY_OTHER;
  }
}

// B gives the same code as Escape on the keyboard. Code that releases the pads' keys has to allow
// for that, as the removal case in handleEvent does.
KeyCode keyCodeFromPadButton(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::KEY_PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
      return KeyCode::KEY_BACK;
    case SDL_CONTROLLER_BUTTON_X:
      return KeyCode::KEY_PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
      return KeyCode::KEY_PAD_Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return KeyCode::KEY_PAD_SELECT;
    case SDL_CONTROLLER_BUTTON_START:
      return KeyCode::KEY_PAD_START;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return KeyCode::KEY_PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return KeyCode::KEY_PAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return KeyCode::KEY_PAD_LEFT_STICK;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return KeyCode::KEY_PAD_RIGHT_STICK;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return KeyCode::KEY_PAD_DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return KeyCode::KEY_PAD_DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return KeyCode::KEY_PAD_DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return KeyCode::KEY_PAD_DPAD_RIGHT;
    default:
      return KeyCode::KEY_OTHER;
  }
}

// Gives the first SDL key found for the code. Nothing searched here maps to KEY_OTHER, so that
// code ends as SDLK_UNKNOWN.
SDL_Keycode sdlKeyFor(KeyCode code) {
  // Searched through the mapping above, so that the two never disagree.
  for (SDL_Keycode sym = SDLK_a; sym <= SDLK_z; ++sym)
    if (keyCodeFromSdl(sym) == code) return sym;
  for (SDL_Keycode sym = SDLK_0; sym <= SDLK_9; ++sym)
    if (keyCodeFromSdl(sym) == code) return sym;
  for (SDL_Keycode sym = SDLK_F1; sym <= SDLK_F12; ++sym)
    if (keyCodeFromSdl(sym) == code) return sym;
  // Where keys share a code, the one listed here is the answer: Escape for KEY_BACK, Return for
  // KEY_ENTER. A code added to the switch in keyCodeFromSdl needs its key here too, or it has no
  // way back.
  static const SDL_Keycode kOthers[] = {
      SDLK_ESCAPE, SDLK_LEFT,   SDLK_RIGHT,  SDLK_UP,    SDLK_DOWN,  SDLK_SPACE, SDLK_RETURN,
      SDLK_TAB,    SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT,  SDLK_RALT};
  for (SDL_Keycode sym : kOthers)
    if (keyCodeFromSdl(sym) == code) return sym;
  return SDLK_UNKNOWN;
}

SDL_GameControllerButton padButtonFor(KeyCode code) {
  // Buttons without a code, such as the guide button, map to KEY_OTHER, so the search below would
  // return the first of those as if it were a real match.
  if (code == KeyCode::KEY_OTHER) return SDL_CONTROLLER_BUTTON_INVALID;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const auto button = static_cast<SDL_GameControllerButton>(b);
    if (keyCodeFromPadButton(button) == code) return button;
  }
  return SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_GameControllerAxis padAxisFor(PadAxis axis) {
  switch (axis) {
    case PadAxis::LEFT_X:
      return SDL_CONTROLLER_AXIS_LEFTX;
    case PadAxis::LEFT_Y:
      return SDL_CONTROLLER_AXIS_LEFTY;
    case PadAxis::RIGHT_X:
      return SDL_CONTROLLER_AXIS_RIGHTX;
    case PadAxis::RIGHT_Y:
      return SDL_CONTROLLER_AXIS_RIGHTY;
    case PadAxis::LEFT_TRIGGER:
      return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    case PadAxis::RIGHT_TRIGGER:
      return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    default:
      return SDL_CONTROLLER_AXIS_INVALID;
  }
}

namespace {

// The raw joystick value of the virtual pad that the controller reports as
// `value`. A stick passes the raw value on; a trigger's whole raw range
// -32768..32767 becomes 0..32767, so it needs the other way round of that.
Sint16 rawAxis(SDL_GameControllerAxis axis, double value) {
  // A stick value is scaled and rounded: -1 gives -32767 and 0.5 gives 16384. The clamp keeps the
  // result within what a Sint16 holds.
  if (axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
    return static_cast<Sint16>(std::clamp(std::lround(value * 32767.0), -32768L, 32767L));
  // Written as a negation so that a NaN also counts as let go, besides zero and negative values.
  if (!(value > 0)) return -32768;
  // The controller's value is floor(r * 32767 / 65535) for r = raw + 32768:
  // the value v * 32767 needs r = 2 v * 32767 + 1 (or one more).
  const long r = std::min(65535L, static_cast<long>(std::floor(value * 65535.0)) + 1);
  // For 0.5, r is 32767 + 1 = 32768 and the raw value 0, which the controller turns into 16383.
  // For 1, the limit of 65535 holds r back from 65536, and the raw value is 32767.
  return static_cast<Sint16>(r - 32768);
}

// -32768..32767 to -1..1, y turned up for the sticks; triggers 0..1.
bool padAxis(Uint8 sdlAxis, Sint16 raw, PadAxis& axis, float& value) {
  // The raw range has one more step below zero than above, so -32768 would come out slightly under
  // -1 without the limit.
  float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      axis = PadAxis::LEFT_X;
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      axis = PadAxis::LEFT_Y;
      // SDL counts a stick's y as positive downwards.
      v = -v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      axis = PadAxis::RIGHT_X;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      axis = PadAxis::RIGHT_Y;
      v = -v;
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      axis = PadAxis::LEFT_TRIGGER;
      v = std::max(0.0f, v);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      axis = PadAxis::RIGHT_TRIGGER;
      v = std::max(0.0f, v);
      break;
    default:
      // Leaves `axis` and `value` unset, so a caller may read them only after a true result.
      return false;
  }
  value = v;
  return true;
}

}  // namespace

SdlInput::SdlInput(bool virtualPadsOnly) : virtualOnly_(virtualPadsOnly) {}

SdlInput::~SdlInput() {
  // The pads have to be closed while the subsystem still runs, hence before the quit below.
  for (auto& entry : pads_) SDL_GameControllerClose(entry.second);
  // SDL counts the starts of a subsystem, so this gives back only the start made in startGamepads;
  // a VirtualPad holds one of its own.
  if (gamepadsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInput::startGamepads(std::string* error) {
  // A second start would need a second quit, and the destructor makes just one.
  if (gamepadsStarted_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Pads already plugged in arrive as "added" events like later ones.
  gamepadsStarted_ = true;
  return true;
}

// Passes on only changes of state, so the director gets one press and one release per code however
// many sources share it. With Escape and pad B both down, the second press is dropped, the first
// release is sent, and the other release finds nothing held.
void SdlInput::key(KeyCode code, bool pressed) {
  auto it = std::find(held_.begin(), held_.end(), code);
  if (pressed) {
    if (it != held_.end()) return;  // a second source of the same key
    held_.push_back(code);
  } else {
    if (it == held_.end()) return;
    held_.erase(it);
  }
  Director::getInstance()->queueKey(code, pressed);
}

void SdlInput::releaseAll() {
  Director* d = Director::getInstance();
  // Queued directly and not through key(), which would erase from held_ while this loop walks it.
  for (KeyCode code : held_) d->queueKey(code, false);
  held_.clear();
  for (int a = 0; a < static_cast<int>(PadAxis::COUNT); ++a)
    if (d->getAxis(static_cast<PadAxis>(a)) != 0.0f) d->queueAxis(static_cast<PadAxis>(a), 0.0f);
  // A shortcut key's release may never arrive once the keyboard is lost. A Return left in the list
  // would swallow the release of a later ordinary Return, and the game would see that key held. If
  // the release does come after all, key() ignores it as not held.
  shortcutKeys_.clear();
  leftAlt_ = rightAlt_ = false;
}

bool SdlInput::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_LALT) leftAlt_ = down;
      if (sym == SDLK_RALT) rightAlt_ = down;
      // Looked up by key alone, whatever Alt does now: in the order Alt down, Enter down, Alt up,
      // Enter up, the last event still belongs to the shortcut and must not reach the game.
      auto shortcut = std::find(shortcutKeys_.begin(), shortcutKeys_.end(), sym);
      if (!down && shortcut != shortcutKeys_.end()) {
        shortcutKeys_.erase(shortcut);
        return true;
      }
      // Stands before the shortcut test, so holding F11 down toggles once and not at every repeat.
      if (down && e.key.repeat) return true;
      const bool alt = leftAlt_ || rightAlt_ || (e.key.keysym.mod & KMOD_ALT) != 0;
      if (down && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
        shortcutKeys_.push_back(sym);
        // With no callback set, the shortcut is still kept from the game.
        if (onToggleFullscreen) onToggleFullscreen();
        return true;
      }
      // Keys without a code are sent too, all as KEY_OTHER, so two of them held together count as
      // one press.
      key(keyCodeFromSdl(sym), down);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For an added device `which` is a device index; in the removal, button and axis events it
      // is the instance id, which is the key of pads_.
      const int index = e.cdevice.which;
      if (virtualOnly_ && !SDL_JoystickIsVirtual(index)) return true;
      // A device announced twice must not be opened twice: SDL counts the opens, and pads_ would
      // close it only once.
      if (SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index); pads_.count(id)) return true;
      if (SDL_GameController* pad = SDL_GameControllerOpen(index))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      // A pad that was never opened, such as a real one during a scripted run, has nothing to
      // undo.
      if (it == pads_.end()) return true;
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      // The last pad gone: what the pads held goes with it (the keyboard's keys stay).
      if (pads_.empty()) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
          // KEY_BACK is left out because held_ does not record who pressed a code, and Escape may
          // be holding it. For codes that are not held, key() does nothing.
          KeyCode code = keyCodeFromPadButton(static_cast<SDL_GameControllerButton>(b));
          if (code != KeyCode::KEY_OTHER && code != KeyCode::KEY_BACK) key(code, false);
        }
        Director* d = Director::getInstance();
        for (int a = 0; a < static_cast<int>(PadAxis::COUNT); ++a)
          if (d->getAxis(static_cast<PadAxis>(a)) != 0.0f)
            d->queueAxis(static_cast<PadAxis>(a), 0.0f);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Only pads opened above are heard, which also keeps real ones out when virtualOnly_ was set
      // as they arrived.
      if (!pads_.count(e.cbutton.which)) return true;
      KeyCode code = keyCodeFromPadButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (code != KeyCode::KEY_OTHER) key(code, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The director's axes carry no pad id, so with several pads the one that moved last sets the
      // value.
      if (!pads_.count(e.caxis.which)) return true;
      PadAxis axis;
      float value;
      if (padAxis(e.caxis.axis, e.caxis.value, axis, value))
        Director::getInstance()->queueAxis(axis, value);
      return true;
    }
    default:
      return false;
  }
}

std::unique_ptr<VirtualPad> VirtualPad::attach(std::string* error) {
  // The pad takes its own start of the subsystem, given back in the destructor or on failure
  // below, so it does not depend on SdlInput having started it.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* j = index < 0 ? nullptr : SDL_JoystickOpen(index);
  if (!j) {
    // The error text is copied before the clean-up, whose own SDL calls could replace it.
    if (error) *error = SDL_GetError();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
  }
  // A raw 0 is a trigger pressed half way; the pad comes with both let go.
  for (SDL_GameControllerAxis a :
       {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
    SDL_JoystickSetVirtualAxis(j, a, rawAxis(a, 0));
  return std::unique_ptr<VirtualPad>(new VirtualPad(j));
}

VirtualPad::~VirtualPad() {
  // The id has to be read before the close, after which the joystick pointer is no longer valid.
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  // Detaching goes by device index, which moves as other devices come and go.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool VirtualPad::setButton(const std::string& name, bool down) {
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
  // The virtual controller's mapping puts button n of the controller on button n.
  return SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0) == 0;
}

bool VirtualPad::setAxis(const std::string& name, double value) {
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  // The range test is negated so that NaN is refused as well. A trigger at -0.5 passes it, and
  // rawAxis then treats it as let go.
  if (a == SDL_CONTROLLER_AXIS_INVALID || !(value >= -1.0 && value <= 1.0)) return false;
  return SDL_JoystickSetVirtualAxis(joystick_, a, rawAxis(a, value)) == 0;
}

}  // namespace eng
