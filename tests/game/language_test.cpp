// The game in each shipped language: every picture a scene shows comes from the
// language's folder where it has one, from the first scene on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/locale.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/headless_game.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = PELVARO_ASSET_DIR;

void sprites(eng::Node* n, std::vector<eng::Sprite*>& out) {
  if (auto* s = dynamic_cast<eng::Sprite*>(n)) out.push_back(s);
  for (eng::Node* c : n->getChildren()) sprites(c, out);
}

class Language : public ::testing::TestWithParam<std::string> {
 protected:
  void TearDown() override { eng::setCurrentLanguage(eng::LanguageChoice()); }
};

TEST_P(Language, EveryScenesWordsAreTheLanguagesOwn) {
  const std::string lang = GetParam();
  const fs::path folder = fs::path(kAssets) / "locale" / lang;
  int local = 0;
  for (const char* scene :
       {SceneName::kGameBegin, SceneName::kHomeScene, SceneName::kChooseGameType,
        SceneName::kChooseCharacterScene, SceneName::kShopScene, SceneName::kHelpScene,
        SceneName::kGameEnd, SceneName::kGameScene}) {
    HeadlessGame game(kAssets);
    eng::setCurrentLanguage({lang, "--language"});
    Settings::gameType.set("StoryLine");
    game.start(scene);
    game.step();
    std::vector<eng::Sprite*> shown;
    sprites(eng::Director::getInstance()->getRunningScene(), shown);
    ASSERT_FALSE(shown.empty()) << scene;
    for (eng::Sprite* s : shown) {
      if (!s->getTexture()) continue;
      const std::string name = s->getTexture()->path();
      const bool own = lang != eng::kSourceLanguage && fs::is_regular_file(folder / name);
      // The cache keeps one texture a file: asked for by its place in the language's
      // folder, the file the scene should have shown.
      auto expected =
          eng::TextureCache::getInstance()->addImage(own ? "locale/" + lang + "/" + name : name);
      EXPECT_EQ(s->getTexture(), expected) << lang << ": " << scene << " shows " << name;
      local += own;
    }
  }
  if (lang != eng::kSourceLanguage) {
    EXPECT_GT(local, 5) << lang << ": hardly a picture in its words";
  }
}

std::vector<std::string> shipped() {
  eng::FileUtils::getInstance()->setSearchRoot(kAssets);
  return eng::FileUtils::getInstance()->shippedLanguages();
}

INSTANTIATE_TEST_SUITE_P(Shipped, Language, ::testing::ValuesIn(shipped()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
