// The desktop host's pages that open over whatever scene asked: the quit
// dialog, the notice where the phone would sell coins, the more-games page
// and short notes. Each dims the scene, takes every touch and key while it is
// open (the scene beneath stays as it was) and closes by its button or the
// back key. Built from push buttons, so the harness's "press" and the
// keyboard reach them.
#pragma once

#include <string>

#include "shell/tp_sprite.h"

class ButtonSprite;

class DesktopPage : public TPSprite {
 public:
  ~DesktopPage() override;
  const char* className() const override { return "DesktopPage"; }

  // The page open over the running scene now, or null.
  static DesktopPage* current();

  // Quit or stay; the back key stays. Quit ends the game as the window's
  // close button does.
  static DesktopPage* openQuitDialog();
  // Coin packs are sold in the phone edition; coins come from monsters,
  // bosses and wins.
  static DesktopPage* openTopUpNotice();
  // The game's home page: opened in the desktop's browser, or, where there
  // is no handler, the address to type in.
  static DesktopPage* openMoreGames(bool opened, const std::string& address);
  // A short note in one picture, with an OK button.
  static DesktopPage* openNote(const std::string& picture);
  // The window could not go fullscreen and stays as it was. Opened once: a
  // player pressing F11 again meets the note already open.
  static DesktopPage* openFullscreenRefused();

  // Closes the page; the scene beneath takes the input back.
  void close();

 protected:
  DesktopPage() = default;

 private:
  // Dims the running scene (or the one a fade brings in) and puts the page
  // over it; null when no scene runs. A page already open gives way.
  static DesktopPage* open(const std::string& name, const std::string& panelPicture);
  ButtonSprite* addButton(const std::string& picture, const std::string& name, float x, float y);
  // The OK button across the bottom that closes the page.
  void addOkButton();

  TPSprite* panel_ = nullptr;
};
