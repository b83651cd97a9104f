/*
 * Keeps one process-wide map of scene factories: add fills it, build finds and calls one, and
 * replaceWithFade passes what build made to the director in a fade.
 */
#include "shell/scene_table.h"

#include <cstdio>
#include <map>

#include "engine/director.h"
#include "engine/scene.h"

namespace {
std::map<std::string, SceneTable::Factory>& table() {
  // Made on first use, so add works even from another file's static initialiser.
  static std::map<std::string, SceneTable::Factory> factories;
  return factories;
}
}  // namespace

void SceneTable::add(const std::string& name, Factory factory) {
  table()[name] = std::move(factory);
}

bool SceneTable::has(const std::string& name) { return table().count(name) != 0; }

std::vector<std::string> SceneTable::names() {
  std::vector<std::string> out;
  for (const auto& entry : table()) out.push_back(entry.first);
  return out;
}

void SceneTable::clear() { table().clear(); }

eng::Scene* SceneTable::build(const std::string& name, int arg) {
  auto it = table().find(name);
  // An empty std::function would throw when called, so a name registered with one counts as
  // missing here, though has still reports it.
  if (it == table().end() || !it->second) {
    std::fprintf(stderr, "scenes: no scene named %s to start\n", name.c_str());
    return nullptr;
  }
  return it->second(arg);
}

bool SceneTable::replaceWithFade(const std::string& name, int arg, float seconds) {
  eng::Scene* next = build(name, arg);
  if (!next) return false;
  eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(seconds, next));
  return true;
}
