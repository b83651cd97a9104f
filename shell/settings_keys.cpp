/*
 * Every get and set here goes straight to the engine's one settings store, passing the key's own
 * name and, for reads, its default; the key objects hold no value themselves.
 */
#include "shell/settings_keys.h"

#include <cstdio>

namespace Settings {

namespace {
eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
}  // namespace

int IntKey::get() const {
  const int v = store()->getIntegerForKey(key_, def_);
  // Bounds apply on reading only; set stores what it is given. A stored 0 reads as 3 from
  // curretCharacter, through outside_, but as 1 from squirrelLevel.
  if (v >= lowest_ && v <= highest_) return v;
  if (hasOutside_) return outside_;
  return v < lowest_ ? lowest_ : highest_;
}
void IntKey::set(int value) const { store()->setIntegerForKey(key_, value); }

bool BoolKey::get() const { return store()->getBoolForKey(key_, def_); }
void BoolKey::set(bool value) const { store()->setBoolForKey(key_, value); }

std::string StringKey::get() const { return store()->getStringForKey(key_, def_); }
void StringKey::set(const std::string& value) const { store()->setStringForKey(key_, value); }

BoolKey mapUnlocked(int map) {
  char key[32];
  std::snprintf(key, sizeof key, "map%dUnLocked", map);
  return BoolKey(key, false);
}

const IntKey& characterLevel(int character) {
  switch (character) {
    case 1:
      return squirrelLevel;
    case 2:
      return elephantLevel;
    default:
      return lionLevel;
  }
}

void firstRunWrites() {
  // Opened before the first write, so firstTime turns false in the same commit that stores the
  // gifts.
  Transaction tx;
  if (firstTime.get()) {
    userCoint.set(500);
    numberOfItemLeft.set(2);
    numberOfItemRight.set(2);
    firstTime.set(false);
  }
  soundPermiss.set(true);
}

}  // namespace Settings
