// The persistent key-value store: integers, booleans and strings, a default per
// read. Backed by one SQLite table; every write is committed before the call
// returns, so a crash never loses or half-writes a value. Values are mirrored in
// memory, so reads never touch the disk.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
 public:
  // The shared store. Until open() succeeds it is an empty in-memory store.
  static SettingsStore* getInstance();

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (creating folder and file if needed) the database at `path`,
  // replacing whatever this store held. A damaged file is moved aside to
  // "<path>.damaged-N" and the store starts empty; if the file cannot be used at
  // all the store keeps working in memory. Either way `warning` gets one line.
  // Returns true when writes will reach the disk.
  bool open(const std::string& path, std::string* warning);
  // Back to an empty in-memory store.
  void close();
  bool isPersistent() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

  // A key never written, or written with another type, reads as the default.
  int getIntegerForKey(const std::string& key, int defaultValue) const;
  bool getBoolForKey(const std::string& key, bool defaultValue) const;
  std::string getStringForKey(const std::string& key, const std::string& defaultValue) const;

  void setIntegerForKey(const std::string& key, int value);
  void setBoolForKey(const std::string& key, bool value);
  void setStringForKey(const std::string& key, const std::string& value);

  // Every key with its typed value, sorted by key.
  nlohmann::ordered_json all() const;

 private:
  enum class Type { Int, Bool, String };
  struct Value {
    Type type;
    long long number = 0;  // Int and Bool
    std::string text;      // String
  };

  void write(const std::string& key, Value v);
  bool loadAll(std::string* error);
  void closeDb();

  std::map<std::string, Value> values_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::string path_;
  bool warnedWriteFailure_ = false;
};

}  // namespace eng
