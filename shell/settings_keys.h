// Every stored setting of the game: its key literal, its type and the default
// each read passes. Saves from earlier launches are found by these exact keys,
// so never rename one. Scenes read a key when they are built and write it at
// the moment its value changes. (The desktop window's place is kept beside
// them by the engine, engine/window_place.h.)
#pragma once

#include <climits>
#include <string>

#include "engine/settings_store.h"

namespace Settings {

// Keys changed together (the coins and what they bought) in one commit: after
// a kill the save holds all of them or none. Declare one around the writes.
using Transaction = eng::SettingsStore::Transaction;

class IntKey {
 public:
  IntKey(std::string key, int def) : IntKey(std::move(key), def, INT_MIN, INT_MAX) {}
  // A value outside [lowest, highest] (a damaged or hand-edited save) reads as
  // the nearest end, so no sum the game makes with it can overflow.
  IntKey(std::string key, int def, int lowest, int highest)
      : key_(std::move(key)), def_(def), lowest_(lowest), highest_(highest) {}
  // The same, but a value outside reads as `outside` whichever end it passed.
  IntKey(std::string key, int def, int lowest, int highest, int outside)
      : key_(std::move(key)),
        def_(def),
        lowest_(lowest),
        highest_(highest),
        outside_(outside),
        hasOutside_(true) {}
  const std::string& key() const { return key_; }
  int defaultValue() const { return def_; }
  int get() const;
  void set(int value) const;

 private:
  std::string key_;
  int def_;
  int lowest_;
  int highest_;
  int outside_ = 0;
  bool hasOutside_ = false;
};

class BoolKey {
 public:
  BoolKey(std::string key, bool def) : key_(std::move(key)), def_(def) {}
  const std::string& key() const { return key_; }
  bool defaultValue() const { return def_; }
  bool get() const;
  void set(bool value) const;

 private:
  std::string key_;
  bool def_;
};

class StringKey {
 public:
  StringKey(std::string key, std::string def) : key_(std::move(key)), def_(std::move(def)) {}
  const std::string& key() const { return key_; }
  const std::string& defaultValue() const { return def_; }
  std::string get() const;
  void set(const std::string& value) const;

 private:
  std::string key_;
  std::string def_;
};

// True until the first-run values have been written.
inline const BoolKey firstTime{"firstTime", true};
// The home scene's sound switch; rewritten to true at every start.
inline const BoolKey soundPermiss{"soundPermiss", true};
// The coin balance.
inline const IntKey userCoint{"userCoint", 0};
// Charges of the bomb (left) and the laser (right).
inline const IntKey numberOfItemLeft{"numberOfItemLeft", 0};
inline const IntKey numberOfItemRight{"numberOfItemRight", 0};
// "StoryLine" or "PlayFree".
inline const StringKey gameType{"game_type", "StoryLine"};
inline const std::string kStoryLine = "StoryLine";
inline const std::string kPlayFree = "PlayFree";
// The maps of the story and the levels a character can reach.
inline constexpr int kMaps = 10;
inline constexpr int kMaxCharacterLevel = 7;
// The story map the next battle plays, from 1. After the last map it is stored
// as 11, which reads as the last map.
inline const IntKey gameLevel{"game_level", 1, 1, kMaps};
// The map last chosen on the map screen. Written only; nothing reads it back.
inline const IntKey mapType{"MapType", 0};
// 1 the squirrel, 2 the elephant, 3 the lion; any other number reads as the
// lion, whose level the battle takes for it.
inline const IntKey curretCharacter{"curretCharacter", 1, 1, 3, 3};
inline const IntKey squirrelLevel{"SquirrelLevel", 1, 1, kMaxCharacterLevel};
inline const IntKey elephantLevel{"ElephantLevel", 1, 1, kMaxCharacterLevel};
inline const IntKey lionLevel{"LionLevel", 1, 1, kMaxCharacterLevel};
inline const BoolKey elephantLocked{"elephantLocked", true};
inline const BoolKey lionLocked{"lionLocked", true};
// The best free-play score.
inline const IntKey hightScore{"hightScore", 0};
// Softer hurt flash and banners, for players sensitive to flashing; set by the
// desktop's --reduced-flashing and kept.
inline const BoolKey reducedFlashing{"reducedFlashing", false};

// "map<n>UnLocked": true once map n is open. Map 1 has no key and is always open.
BoolKey mapUnlocked(int map);
// The upgrade level key of character 1 or 2; any other number is the lion's,
// as the battle reads it.
const IntKey& characterLevel(int character);

// Once per start, from the loading scene: the first-run values if this is the
// first run, then the sound switch back on.
void firstRunWrites();

}  // namespace Settings
