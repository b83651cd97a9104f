#include "shell/settings_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "engine/settings_store.h"

namespace {

class SettingsKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { store()->close(); }
  void TearDown() override { store()->close(); }
  static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
};

// Saves of earlier launches are found by these literals: a renamed key or a
// changed default silently resets a player's progress.
TEST_F(SettingsKeysTest, KeyLiteralsAndDefaults) {
  struct IntCase {
    const Settings::IntKey& key;
    const char* literal;
    int def;
  };
  const IntCase ints[] = {
      {Settings::userCoint, "userCoint", 0},
      {Settings::numberOfItemLeft, "numberOfItemLeft", 0},
      {Settings::numberOfItemRight, "numberOfItemRight", 0},
      {Settings::gameLevel, "game_level", 1},
      {Settings::mapType, "MapType", 0},
      {Settings::curretCharacter, "curretCharacter", 1},
      {Settings::squirrelLevel, "SquirrelLevel", 1},
      {Settings::elephantLevel, "ElephantLevel", 1},
      {Settings::lionLevel, "LionLevel", 1},
      {Settings::hightScore, "hightScore", 0},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(c.key.key(), c.literal);
    EXPECT_EQ(c.key.get(), c.def) << c.literal;
    c.key.set(77);
    EXPECT_EQ(store()->getIntegerForKey(c.literal, -1), 77) << c.literal;
  }

  struct BoolCase {
    const Settings::BoolKey& key;
    const char* literal;
    bool def;
  };
  const BoolCase bools[] = {
      {Settings::firstTime, "firstTime", true},
      {Settings::soundPermiss, "soundPermiss", true},
      {Settings::elephantLocked, "elephantLocked", true},
      {Settings::lionLocked, "lionLocked", true},
  };
  for (const auto& c : bools) {
    EXPECT_EQ(c.key.key(), c.literal);
    EXPECT_EQ(c.key.get(), c.def) << c.literal;
    c.key.set(!c.def);
    EXPECT_EQ(store()->getBoolForKey(c.literal, c.def), !c.def) << c.literal;
  }

  EXPECT_EQ(Settings::gameType.key(), "game_type");
  EXPECT_EQ(Settings::gameType.get(), "StoryLine");
  Settings::gameType.set(Settings::kPlayFree);
  EXPECT_EQ(store()->getStringForKey("game_type", ""), "PlayFree");
}

// A save from elsewhere may hold any number: a map or a level outside its
// range reads as the nearest one that exists, a character as the lion, so that
// no sum made with it overflows; what is stored is left as it is.
TEST_F(SettingsKeysTest, OutOfRangeMapsCharactersAndLevelsReadAsTheNearest) {
  struct Case {
    const Settings::IntKey& key;
    int stored;
    int read;
  };
  const Case cases[] = {
      {Settings::gameLevel, INT_MAX, 10},
      {Settings::gameLevel, 11, 10},
      {Settings::gameLevel, 0, 1},
      {Settings::gameLevel, -5, 1},
      {Settings::gameLevel, INT_MIN, 1},
      {Settings::gameLevel, 7, 7},
      {Settings::curretCharacter, INT_MAX, 3},
      {Settings::curretCharacter, 0, 3},
      {Settings::curretCharacter, 2, 2},
      {Settings::squirrelLevel, INT_MAX, 7},
      {Settings::elephantLevel, 8, 7},
      {Settings::lionLevel, INT_MIN, 1},
      {Settings::lionLevel, 7, 7},
      {Settings::userCoint, INT_MAX, INT_MAX},
      {Settings::userCoint, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    c.key.set(c.stored);
    EXPECT_EQ(c.key.get(), c.read) << c.key.key() << " stored as " << c.stored;
    EXPECT_EQ(store()->getIntegerForKey(c.key.key(), 0), c.stored) << c.key.key();
  }
}

// The first run's values go in with the flag that says they are there, as one.
TEST_F(SettingsKeysTest, TheFirstRunsValuesAreOneCommit) {
  const uint64_t before = store()->commitCount();
  Settings::firstRunWrites();
  EXPECT_EQ(store()->commitCount() - before, 1u);
  EXPECT_EQ(Settings::userCoint.get(), 500);
  EXPECT_FALSE(Settings::firstTime.get());
}

TEST_F(SettingsKeysTest, MapKeysCarryTheUnpaddedMapNumber) {
  const std::pair<int, const char*> cases[] = {
      {2, "map2UnLocked"}, {10, "map10UnLocked"}, {11, "map11UnLocked"}};
  for (const auto& [map, literal] : cases) {
    Settings::BoolKey key = Settings::mapUnlocked(map);
    EXPECT_EQ(key.key(), literal);
    EXPECT_FALSE(key.get());
    key.set(true);
    EXPECT_TRUE(store()->getBoolForKey(literal, false));
  }
  EXPECT_FALSE(Settings::mapUnlocked(3).get());
}

TEST_F(SettingsKeysTest, FreshInstallAfterFirstRunWrites) {
  Settings::firstRunWrites();
  EXPECT_EQ(Settings::userCoint.get(), 500);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 2);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 2);
  EXPECT_FALSE(Settings::firstTime.get());
  EXPECT_TRUE(Settings::soundPermiss.get());
  for (int map = 2; map <= 10; ++map) EXPECT_FALSE(Settings::mapUnlocked(map).get()) << map;
  EXPECT_EQ(Settings::curretCharacter.get(), 1);
  EXPECT_EQ(Settings::characterLevel(1).get(), 1);
  EXPECT_TRUE(Settings::elephantLocked.get());
  EXPECT_TRUE(Settings::lionLocked.get());
  EXPECT_EQ(Settings::hightScore.get(), 0);
  EXPECT_EQ(Settings::gameType.get(), "StoryLine");
  EXPECT_EQ(Settings::gameLevel.get(), 1);
  // Nothing else is written on the first run.
  EXPECT_EQ(store()->all().size(), 5u);
}

TEST_F(SettingsKeysTest, LaterStartsKeepEverythingButTurnTheSoundBackOn) {
  Settings::firstRunWrites();
  Settings::userCoint.set(3);
  Settings::numberOfItemLeft.set(0);
  Settings::numberOfItemRight.set(9);
  Settings::soundPermiss.set(false);
  Settings::firstRunWrites();
  EXPECT_EQ(Settings::userCoint.get(), 3);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 0);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 9);
  EXPECT_TRUE(Settings::soundPermiss.get());
}

// A stored character out of range (an old or edited save) reads the lion's
// level, never the squirrel's.
TEST_F(SettingsKeysTest, CharacterLevelKeys) {
  const std::pair<int, const char*> cases[] = {
      {1, "SquirrelLevel"}, {2, "ElephantLevel"}, {3, "LionLevel"},
      {0, "LionLevel"},     {4, "LionLevel"},     {-1, "LionLevel"},
  };
  for (const auto& [character, key] : cases)
    EXPECT_EQ(Settings::characterLevel(character).key(), key) << character;
}

}  // namespace
