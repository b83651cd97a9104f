// The compose table left out while a window's video starts: only while it
// starts, and never over a compose file the user named.
#include "engine/sdl/window_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace eng {
namespace {

std::optional<std::string> composeFile() {
  const char* v = std::getenv("XCOMPOSEFILE");
  return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(ComposeTableSkippedTest, OnlyWhileVideoStartsAndNeverOverTheUsersFile) {
  const std::optional<std::string> before = composeFile();
  struct Case {
    const char* name;
    std::optional<std::string> user;    // XCOMPOSEFILE before
    std::optional<std::string> during;  // while held
  };
  const Case cases[] = {
      {"none set", std::nullopt, "/dev/null"},
      {"the user's own", "/home/player/.XCompose", "/home/player/.XCompose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.user)
      setenv("XCOMPOSEFILE", c.user->c_str(), 1);
    else
      unsetenv("XCOMPOSEFILE");
    {
      ComposeTableSkipped skipped;
      EXPECT_EQ(composeFile(), c.during);
    }
    // What starts later (a browser for a link) inherits the user's setting.
    EXPECT_EQ(composeFile(), c.user);
  }
  if (before)
    setenv("XCOMPOSEFILE", before->c_str(), 1);
  else
    unsetenv("XCOMPOSEFILE");
}

}  // namespace
}  // namespace eng
