// The automation harness: runs the game frame by frame under a script of
// commands, one a line, and prints what it is asked to as JSON lines.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/parse.h"
#include "engine/runner.h"

namespace eng {

class Node;

class Harness {
 public:
  // Exit code for a script error.
  static constexpr int kScriptError = 3;

  Harness(const GameHooks& hooks, std::ostream& out, std::ostream& err);

  // Runs the script to its end or to "quit". Returns 0, or kScriptError after
  // printing "script:LINE: message" on err.
  int run(std::istream& script);

  enum class Result { Continue, Quit, Error };
  // One line of script (lineNo for messages).
  Result execute(const std::string& line, int lineNo);

  // The front-most visible push button of the running scene named `name` (node
  // name or picture file), or null.
  static Node* findButton(const std::string& name);

 private:
  Result fail(int lineNo, const std::string& message);
  void print(const nlohmann::ordered_json& j);
  void advance(long long frames);
  void tap(float x, float y);

  const GameHooks& hooks_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace eng
