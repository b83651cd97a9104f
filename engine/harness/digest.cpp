/*
 * Reduces the game's current state to named text values and hashes them, so that two runs can be
 * compared without keeping the state itself. digestState gathers the values from the director, the
 * scene and the settings store; each passes through one lambda that feeds its own short hash and
 * the running whole. The order of gathering is therefore part of the whole hash.
 */
#include "engine/harness/digest.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/window_place.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not UTF-8 are replaced, since the library's default would throw in the middle of
// a digest.
std::string dumpOf(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// XORs the four 16-bit quarters, so that every input bit counts: 0x0001000200030004 gives 1^2^3^4
// = 4.
uint16_t fold(uint64_t h) { return static_cast<uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48)); }

}  // namespace

// The seed carries an earlier hash on: "b" seeded with the hash of "a" gives the hash of "ab", and
// empty input returns the seed.
uint64_t fnv1a(const std::string& bytes, uint64_t seed) {
  uint64_t h = seed;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string StateDigest::hashHex() const {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

std::string StateDigest::partsHex() const {
  std::string out;
  out.reserve(parts.size() * 4);
  char buf[5];
  for (uint16_t p : parts) {
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(p));
    out += buf;
  }
  return out;
}

StateDigest digestState(uint64_t frameBase) {
  Director* d = Director::getInstance();
  StateDigest out;
  uint64_t whole = fnv1a("");
  auto add = [&](std::string name, const std::string& value) {
    // Both hashes read the name, so they come before it is moved away.
    const uint64_t h = fnv1a(value, fnv1a(name));
    whole = fnv1a(value, fnv1a(name, whole));
    out.names.push_back(std::move(name));
    out.parts.push_back(fold(h));
  };

  Scene* running = d->getRunningScene();
  Scene* scene = running;
  std::string sceneName = running ? running->className() : "none";
  if (running && running->isTransition()) {
    scene = static_cast<TransitionFade*>(running)->getInScene();
    sceneName += std::string(" to ") + (scene ? scene->className() : "none");
  }
  add("scene", sceneName);
  add("frame", std::to_string(d->getTotalFrames() - frameBase));

  if (scene) {
    Json fields = Json::object();
    scene->inspectFields(fields);
    for (auto it = fields.begin(); it != fields.end(); ++it)
      add("fields." + it.key(), dumpOf(it.value()));
  }
  const Json settings = SettingsStore::getInstance()->all();
  // The window's place is the desktop's, and a headless playback has none.
  for (auto it = settings.begin(); it != settings.end(); ++it)
    if (!isWindowPlaceKey(it.key())) add("settings." + it.key(), dumpOf(it.value()));

  if (scene) {
    // The scene's children grouped by class, each group in draw order, with
    // their whole subtrees: a moved pilot shows as "nodes.Player".
    std::map<std::string, std::string> byClass;
    for (const Node* child : scene->getChildrenInDrawOrder()) {
      Json j;
      child->describe(j);
      std::string& text = byClass[child->className()];
      text += dumpOf(j);
      text += '\n';
    }
    // The map is sorted, so parts come out by class name, whatever the draw order between classes.
    for (const auto& [cls, text] : byClass) add("nodes." + cls, text);
  }
  out.hash = whole;
  return out;
}

// Compares 16-bit hashes, so two different values may share one: an empty result can still go with
// unequal whole hashes.
std::string firstDifference(const std::vector<std::string>& names,
                            const std::vector<uint16_t>& parts, const StateDigest& live) {
  std::map<std::string, uint16_t> liveParts;
  for (size_t i = 0; i < live.names.size(); ++i) liveParts[live.names[i]] = live.parts[i];
  std::map<std::string, bool> recorded;
  for (size_t i = 0; i < names.size() && i < parts.size(); ++i) {
    recorded[names[i]] = true;
    auto it = liveParts.find(names[i]);
    if (it == liveParts.end() || it->second != parts[i]) return names[i];
  }
  for (const std::string& n : live.names)
    if (!recorded.count(n)) return n;
  return "";
}

}  // namespace eng
