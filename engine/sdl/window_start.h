// What a window's start can leave out: the compose table of an input method
// the game never uses.
#pragma once

namespace eng {

// Held while SDL's video starts: keeps libX11 from parsing the locale's
// compose table (several thousand lines, about 10 ms of every window's
// start) for the input method SDL opens for text entry; the game takes no
// text. A compose file the user named is read as before. The environment is
// as it was once this goes, so nothing started later inherits the change.
class ComposeTableSkipped {
 public:
  ComposeTableSkipped();
  ~ComposeTableSkipped();
  ComposeTableSkipped(const ComposeTableSkipped&) = delete;
  ComposeTableSkipped& operator=(const ComposeTableSkipped&) = delete;

 private:
  bool set_ = false;
};

}  // namespace eng
