// The persistent key-value store: integers, booleans and strings, a default per
// read. Backed by one SQLite table in write-ahead-log mode with full sync; every
// write is committed before the call returns, so neither a killed process nor a
// power cut loses or half-writes a value. Writes that belong together (coins
// and what they bought) go into one Transaction and are committed as one.
// Values are mirrored in memory, so reads never touch the disk, and writing
// the value already stored commits nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
  // The writes made while one lives are committed together when it ends (or at
  // commit()): after a kill, a power cut or a failed commit the file holds all
  // of them or none. Each write still takes effect in memory at once, so reads
  // inside see it. One inside another joins it: only the outermost commits.
  // Main loop only, like every write.
  class Transaction {
   public:
    explicit Transaction(SettingsStore* store = getInstance());
    ~Transaction() { commit(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Ends it now; later calls do nothing. False when the writes did not reach
    // the file (they stay in memory, with one warning, as a single write would).
    bool commit();

   private:
    SettingsStore* store_;
    uint64_t session_;
    bool open_ = true;
  };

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

  // Changes committed since the store was created, counted also in memory: a
  // single write that changed a value is one, a transaction that changed any
  // is one (tests check that a change of several keys is a single commit).
  uint64_t commitCount() const { return commits_; }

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
  // One step of the upsert; true when it went through.
  bool upsert(const std::string& key, const Value& v);
  void warnWriteFailure(const std::string& key);
  void closeDb();
  void beginTransaction();
  bool endTransaction();

  std::map<std::string, Value> values_;
  // Declared before the statement, so the statement is finalized first.
  std::unique_ptr<sqlite3, SqliteDeleter> db_;
  std::unique_ptr<sqlite3_stmt, SqliteDeleter> upsert_;
  std::string path_;
  bool warnedWriteFailure_ = false;
  uint64_t commits_ = 0;

  // The open transaction: how deep, whether SQLite holds one for it, whether
  // any write of it changed a value or failed, and the keys it wrote to the file.
  int depth_ = 0;
  bool sqlTransaction_ = false;
  bool changedInTransaction_ = false;
  bool failedInTransaction_ = false;
  std::vector<std::string> writtenInTransaction_;
  // Bumped by open() and close(): a transaction begun before belongs to a
  // connection that is gone.
  uint64_t session_ = 0;
};

}  // namespace eng
