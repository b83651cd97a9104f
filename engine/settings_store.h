// The persistent key-value store: integers, booleans and strings, a default per
// read. Backed by one SQLite table in write-ahead-log mode with full sync; every
// write is committed before the call returns, so neither a killed process nor a
// power cut loses or half-writes a value. Values are mirrored in memory, so
// reads never touch the disk, and writing the value already stored commits
// nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Closes a connection, finalizes a statement.
struct SqliteDeleter {
  void operator()(sqlite3* db) const;
  void operator()(sqlite3_stmt* statement) const;
};

class SettingsStore {
 public:
  // The shared store. Until open() succeeds it is an empty in-memory store.
  static SettingsStore* getInstance();
  // Puts another store in the shared one's place until it is called again
  // with null (a replay watched with its own settings, the player's saves
  // left open and untouched). Not owned.
  static void setInstance(SettingsStore* store);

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
  // The open database, for tables of the game's own beside the settings;
  // null while the store is in memory.
  sqlite3* database() const { return db_.get(); }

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
    bool onDisk = false;   // the file holds this very value
    bool sameAs(const Value& o) const {
      return type == o.type && number == o.number && text == o.text;
    }
  };
  // How one attempt at the file went.
  enum class Opened { Ok, Damaged, Unusable };

  // The steps of open(), in order. Each fills `why` when it fails.
  Opened openFile(const std::string& path, std::string* why);
  Opened connect(const std::string& path, std::string* why);
  Opened checkIntegrity(std::string* why);
  Opened ensureTable(std::string* why);
  Opened loadAll(std::string* why);
  Opened checkWritable(std::string* why);
  void useWriteAheadLog();
  Opened prepareUpsert(std::string* why);
  // The first free "<path>.damaged-N"; moves the file (and what SQLite keeps
  // beside it) there.
  static bool moveAside(const std::string& path, std::string* aside, std::string* why);
  // Drops the file; whatever was read stays for this run.
  void keepInMemory();

  void write(const std::string& key, Value v);
  void closeDb();

  std::map<std::string, Value> values_;
  // Declared before the statement, so the statement is finalized first.
  std::unique_ptr<sqlite3, SqliteDeleter> db_;
  std::unique_ptr<sqlite3_stmt, SqliteDeleter> upsert_;
  std::string path_;
  bool warnedWriteFailure_ = false;
};

}  // namespace eng
