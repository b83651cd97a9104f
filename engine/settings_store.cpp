/*
 * Keeps typed key/value settings in memory, backed by one SQLite table when the file can be used.
 * Opening checks the file, loads its rows into a map and prepares a single upsert statement; reads
 * are then answered from the map alone, while a set updates the map first and the file second. A
 * damaged file is moved aside and replaced, and an unusable one leaves the store running in
 * memory. Each value remembers whether the file holds it, so setting an unsaved value again
 * retries the write. Nested transactions share one SQL transaction, which the outermost one
 * commits or rolls back.
 */
#include "engine/settings_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace eng {

namespace fs = std::filesystem;

namespace {

// These words are the file format: upsert() writes them and loadAll() compares against them, so a
// changed spelling makes existing rows read as absent. The numbers must agree with the order of
// Type.
const char* typeName(int t) {
  switch (t) {
    case 0:
      return "int";
    case 1:
      return "bool";
    default:
      return "string";
  }
}

// Extended result codes keep the primary code in the low byte: 779 (a corrupt index) & 0xff is 11,
// SQLITE_CORRUPT. A busy or unreadable file is not damage, and so is never moved aside.
bool isDamageCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

}  // namespace

void SqliteDeleter::operator()(sqlite3* db) const { sqlite3_close(db); }
void SqliteDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

namespace {
using Statement = std::unique_ptr<sqlite3_stmt, SqliteDeleter>;

// A prepared statement that finalizes itself; null (with rc set) on failure.
Statement prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  return Statement(st);
}
}  // namespace

namespace {
SettingsStore* g_standIn = nullptr;
}  // namespace

SettingsStore* SettingsStore::getInstance() {
  static SettingsStore instance;
  return g_standIn ? g_standIn : &instance;
}

void SettingsStore::setInstance(SettingsStore* store) { g_standIn = store; }

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { closeDb(); }

// The statement goes before its connection: sqlite3_close refuses to close while a prepared
// statement is left.
void SettingsStore::closeDb() {
  upsert_.reset();
  db_.reset();
}

void SettingsStore::close() {
  // A transaction still open goes with its connection, unfinished.
  closeDb();
  values_.clear();
  path_.clear();
  warnedWriteFailure_ = false;
  depth_ = 0;
  sqlTransaction_ = changedInTransaction_ = failedInTransaction_ = false;
  writtenInTransaction_.clear();
  // Tells a Transaction that outlives this close, or the next open, that its work is gone, so its
  // commit() does not end a transaction begun later.
  ++session_;
}

// Returns true only when settings will be written to the file. After a false return the store
// still works, from memory, and the warning says why. A successful open after moving a damaged
// file aside returns true with a warning as well.
bool SettingsStore::open(const std::string& path, std::string* warning) {
  close();
  path_ = path;
  // Every way out passes through here, so a failed open cannot leave values marked as saved.
  auto finish = [&](const std::string& note, bool persistent) {
    if (!persistent) keepInMemory();
    if (warning) *warning = note;
    return persistent;
  };
  const std::string inMemory = "; this run keeps its settings in memory only";

  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    return finish(
        "settings: cannot create folder " + parent.string() + " (" + ec.message() + ")" + inMemory,
        false);
  }

  std::string why;
  Opened result = openFile(path, &why);
  // Values loaded before the failure stay: the settings of a read-only file are still readable in
  // this run.
  if (result == Opened::Unusable)
    return finish("settings: cannot use " + path + " (" + why + ")" + inMemory, false);
  if (result == Opened::Ok) return finish("", true);

  // Damaged: keep the file for whoever wants to look at it, never delete it,
  // and start afresh.
  values_.clear();
  std::string aside, moveError;
  if (!moveAside(path, &aside, &moveError)) {
    return finish("settings: " + path + " is damaged (" + why + ") and could not be moved aside (" +
                      moveError + ")" + inMemory,
                  false);
  }
  std::string note = "settings: " + path + " was damaged (" + why + "); moved it to " + aside +
                     " and started with empty settings";
  std::string again;
  // The old file is gone from this path, so SQLite creates a new one. Damage found now is not
  // moved aside a second time.
  if (openFile(path, &again) != Opened::Ok) {
    values_.clear();
    return finish(note + "; settings: cannot open " + path + " (" + again + ")" + inMemory, false);
  }
  return finish(note, true);
}

// Each step needs the ones before it: the check precedes any trust in the content, and the table
// must exist before it is selected from. Writability is tested after loading, so that a read-only
// file still gives its values. On failure the connection is closed, which also lets moveAside()
// rename the file, but values_ is left for open() to keep or clear.
SettingsStore::Opened SettingsStore::openFile(const std::string& path, std::string* why) {
  values_.clear();
  Opened result = connect(path, why);
  if (result == Opened::Ok) result = checkIntegrity(why);
  if (result == Opened::Ok) result = ensureTable(why);
  if (result == Opened::Ok) result = loadAll(why);
  if (result == Opened::Ok) result = checkWritable(why);
  if (result == Opened::Ok) {
    useWriteAheadLog();
    result = prepareUpsert(why);
  }
  if (result != Opened::Ok) closeDb();
  return result;
}

SettingsStore::Opened SettingsStore::connect(const std::string& path, std::string* why) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Taken over before the result is looked at: SQLite usually hands out a connection even when
  // opening fails, and it has to be closed. Only a lack of memory gives null.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    *why = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
    return Opened::Unusable;
  }
  sqlite3_extended_result_codes(db_.get(), 1);
  // Another process holding the lock is waited for up to 2000 ms before a call fails as busy.
  sqlite3_busy_timeout(db_.get(), 2000);
  return Opened::Ok;
}

// A file that is not a database, or a damaged one, shows up here. The full
// check, not the quick one: an index out of step with its table passes the
// quick check, and every write after it goes wrong.
SettingsStore::Opened SettingsStore::checkIntegrity(std::string* why) {
  int rc = SQLITE_OK;
  Statement st = prepare(db_.get(), "PRAGMA integrity_check", &rc);
  std::string verdict;
  if (rc == SQLITE_OK) {
    // A sound file gives the single row "ok". Otherwise the first problem is kept for the message,
    // and the rest are stepped through so that an error on the way still shows in rc.
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const unsigned char* txt = sqlite3_column_text(st.get(), 0);
      if (verdict.empty() && txt) verdict = reinterpret_cast<const char*>(txt);
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) {
    *why = sqlite3_errmsg(db_.get());
    return isDamageCode(rc) ? Opened::Damaged : Opened::Unusable;
  }
  if (verdict != "ok") {
    *why = "integrity check failed: " + verdict;
    return Opened::Damaged;
  }
  return Opened::Ok;
}

// Our one table, with exactly our columns.
SettingsStore::Opened SettingsStore::ensureTable(std::string* why) {
  // A missing table yields no rows here, so an empty list leads to creating it. The comparison
  // covers names and order; an extra or renamed column counts as damage.
  std::vector<std::string> columns;
  int rc = SQLITE_OK;
  Statement st = prepare(db_.get(), "PRAGMA table_info(settings)", &rc);
  while (rc == SQLITE_OK && sqlite3_step(st.get()) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(st.get(), 1);
    columns.push_back(name ? reinterpret_cast<const char*>(name) : "");
  }
  if (!columns.empty()) {
    if (columns == std::vector<std::string>{"key", "type", "value"}) return Opened::Ok;
    *why = "the settings table has unexpected columns";
    return Opened::Damaged;
  }
  char* err = nullptr;
  // The value column has no declared type on purpose to the format: SQLite then keeps integers as
  // integers and text as text, which loadAll() checks. The primary key is what the upsert's ON
  // CONFLICT(key) relies on.
  rc = sqlite3_exec(db_.get(),
                    "CREATE TABLE IF NOT EXISTS settings ("
                    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                    nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return Opened::Ok;
  *why = err ? err : sqlite3_errmsg(db_.get());
  sqlite3_free(err);
  return isDamageCode(rc) ? Opened::Damaged : Opened::Unusable;
}

SettingsStore::Opened SettingsStore::loadAll(std::string* why) {
  int rc = SQLITE_OK;
  Statement st = prepare(db_.get(), "SELECT key, type, value FROM settings", &rc);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
      if (!k || !t) continue;
      // The byte count, not a terminating zero, sets the length, so a key with a zero byte inside
      // survives a round trip.
      std::string key(k, sqlite3_column_bytes(st.get(), 0));
      std::string type(t);
      int col = sqlite3_column_type(st.get(), 2);
      // Rows we do not understand are left in the file untouched and read as absent.
      if ((type == "int" || type == "bool") && col == SQLITE_INTEGER) {
        long long n = sqlite3_column_int64(st.get(), 2);
        if (type == "int") {
          // A stored 3000000000 exceeds the int maximum of 2147483647 and is treated as absent
          // rather than cut down to some other number.
          if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) continue;
          values_[key] = Value{Type::Int, n, {}, true};
        } else {
          // Any nonzero number reads as true, but only 0 and 1 count as saved. A stored 7
          // therefore reads as true, and setting true still writes a proper 1.
          values_[key] = Value{Type::Bool, n != 0 ? 1 : 0, {}, n == 0 || n == 1};
        }
      } else if (type == "string" && col == SQLITE_TEXT) {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
        values_[key] =
            Value{Type::String, 0, std::string(v, sqlite3_column_bytes(st.get(), 2)), true};
      }
    }
    if (rc == SQLITE_DONE) return Opened::Ok;
  }
  *why = sqlite3_errmsg(db_.get());
  return isDamageCode(sqlite3_extended_errcode(db_.get())) ? Opened::Damaged : Opened::Unusable;
}

SettingsStore::Opened SettingsStore::checkWritable(std::string* why) {
  // Asked explicitly because SQLite may open a write-protected file read-only even when read and
  // write access was requested.
  if (sqlite3_db_readonly(db_.get(), "main") != 1) return Opened::Ok;
  *why = "the file is read-only";
  return Opened::Unusable;
}

// A commit appends to the log and syncs it once, instead of writing a rollback
// journal and the database with a sync each; still durable against a killed
// process and a power cut. Where the log cannot be used (a file system without
// shared memory), the rollback journal stays, which is durable too.
void SettingsStore::useWriteAheadLog() {
  sqlite3_exec(db_.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // FULL syncs the log at each commit; with NORMAL, a power cut could lose the latest commits in
  // log mode.
  sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

// Prepared once and reused for each write. A non-null upsert_ also tells write() that there is a
// file to save to.
SettingsStore::Opened SettingsStore::prepareUpsert(std::string* why) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(),
                              "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                              "value = excluded.value",
                              -1, &st, nullptr);
  upsert_.reset(st);
  if (rc == SQLITE_OK) return Opened::Ok;
  *why = sqlite3_errmsg(db_.get());
  return Opened::Unusable;
}

bool SettingsStore::moveAside(const std::string& path, std::string* aside, std::string* why) {
  std::error_code ec;
  // Takes the first free number: with ".damaged-1" present, the file becomes ".damaged-2".
  // Leftover side files also make a number taken, so they are not paired with the wrong database.
  for (int n = 1;; ++n) {
    *aside = path + ".damaged-" + std::to_string(n);
    if (!fs::exists(*aside, ec) && !fs::exists(*aside + "-journal", ec) &&
        !fs::exists(*aside + "-wal", ec))
      break;
  }
  fs::rename(path, *aside, ec);
  if (ec) {
    *why = ec.message();
    return false;
  }
  // The side files must follow their database: SQLite finds them by name, and a journal or log
  // left behind would sit beside the new file. Those that do not exist are skipped.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path + side, ignored)) fs::rename(path + side, *aside + side, ignored);
  }
  return true;
}

void SettingsStore::keepInMemory() {
  closeDb();
  for (auto& entry : values_) entry.second.onDisk = false;
}

// The map changes before the file does, so a getter sees the new value even if saving fails. From
// there it goes one of three ways: part of an open SQL transaction, a row committed by itself, or
// memory only when there is no statement.
void SettingsStore::write(const std::string& key, Value v) {
  auto it = values_.find(key);
  // The same value again: nothing to commit, unless it never reached the file.
  if (it != values_.end() && it->second.sameAs(v) && (it->second.onDisk || !upsert_)) return;
  Value& stored = values_[key] = std::move(v);
  if (depth_ > 0 && sqlTransaction_) {
    changedInTransaction_ = true;
    // On the file only once the whole transaction is.
    stored.onDisk = false;
    // After one failure the whole transaction will be rolled back, so later values go to memory
    // only and stay marked as unsaved.
    if (failedInTransaction_) return;
    writtenInTransaction_.push_back(key);
    if (!upsert(key, stored)) failedInTransaction_ = true;
    return;
  }
  if (depth_ > 0) {
    // A transaction is open but BEGIN failed, so rows are committed singly; endTransaction()
    // counts them as one commit.
    changedInTransaction_ = true;
  } else {
    ++commits_;
  }
  if (!upsert_) return;
  // Autocommit: the row is on disk when the step returns.
  stored.onDisk = upsert(key, stored);
  if (stored.onDisk) return;
  warnWriteFailure(key);
  // Lets the outermost commit() report false, although rows saved before or after this one stay in
  // the file.
  if (depth_ > 0) failedInTransaction_ = true;
}

// Needs a non-null upsert_. The statement is reset before binding, since SQLite refuses new
// bindings on one that is still running. Key and text are copied by SQLite; the type name is a
// literal and needs no copy.
bool SettingsStore::upsert(const std::string& key, const Value& v) {
  sqlite3_stmt* st = upsert_.get();
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, typeName(static_cast<int>(v.type)), -1, SQLITE_STATIC);
  if (v.type == Type::String)
    sqlite3_bind_text(st, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_int64(st, 3, v.number);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE;
}

void SettingsStore::warnWriteFailure(const std::string& key) {
  // One message per opened store, shared with endTransaction(), so a full disk does not print a
  // line for each setting; close() arms it again.
  if (warnedWriteFailure_) return;
  warnedWriteFailure_ = true;
  std::fprintf(stderr, "settings: could not save \"%s\" to %s (%s); keeping it in memory\n",
               key.c_str(), path_.c_str(), db_ ? sqlite3_errmsg(db_.get()) : "no file");
}

SettingsStore::Transaction::Transaction(SettingsStore* store)
    : store_(store), session_(store->session_) {
  store_->beginTransaction();
}

// A second call does nothing and returns true.
bool SettingsStore::Transaction::commit() {
  if (!open_) return true;
  open_ = false;
  // The store was closed or opened again meanwhile: what it began is gone.
  if (session_ != store_->session_) return false;
  return store_->endTransaction();
}

void SettingsStore::beginTransaction() {
  // Only the outermost level talks to SQLite. With two nested transactions the depth goes 0, 1, 2
  // and there is one BEGIN; the inner end brings it to 1 and returns, the outer one to 0 and
  // commits.
  if (depth_++ > 0) return;
  changedInTransaction_ = failedInTransaction_ = false;
  writtenInTransaction_.clear();
  // Immediate: the write lock is taken now, so the commit cannot find the file
  // busy. Where even that fails, the writes go one by one, each committed.
  sqlTransaction_ =
      db_ && sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An inner level returns true without saying whether its writes succeeded; the result of the whole
// comes from the outermost call.
bool SettingsStore::endTransaction() {
  if (depth_ == 0 || --depth_ > 0) return true;
  bool ok = !failedInTransaction_;
  if (sqlTransaction_) {
    sqlTransaction_ = false;
    if (ok) ok = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      const std::string first =
          writtenInTransaction_.empty() ? "a setting" : writtenInTransaction_.front();
      // Keep the message before the rollback replaces it.
      const std::string why = sqlite3_errmsg(db_.get());
      // Some errors make SQLite roll back by itself, and autocommit is then on again; a further
      // ROLLBACK would only fail.
      if (!sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      if (!warnedWriteFailure_) {
        warnedWriteFailure_ = true;
        std::fprintf(stderr,
                     "settings: could not save \"%s\" and the settings changed with it to %s "
                     "(%s); keeping them in memory\n",
                     first.c_str(), path_.c_str(), why.c_str());
      }
    }
    // Until now these were marked as unsaved. After a rollback they stay so, while memory keeps
    // the new values, and setting the same value again writes it.
    for (const std::string& key : writtenInTransaction_) {
      auto it = values_.find(key);
      if (it != values_.end()) it->second.onDisk = ok;
    }
  }
  if (changedInTransaction_) ++commits_;
  changedInTransaction_ = failedInTransaction_ = false;
  writtenInTransaction_.clear();
  return ok;
}

// A value of another type is not converted: a key stored as the string "5" gives the default here.
// The cast loses nothing, as loadAll() and setIntegerForKey() admit only numbers that fit an int.
int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != Type::Int) return defaultValue;
  return static_cast<int>(it->second.number);
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != Type::Bool) return defaultValue;
  return it->second.number != 0;
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != Type::String) return defaultValue;
  return it->second.text;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  write(key, Value{Type::Int, value, {}});
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
  write(key, Value{Type::Bool, value ? 1 : 0, {}});
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
  write(key, Value{Type::String, 0, value});
}

// Shows what the getters would return, including values that never reached the file; rows that
// loadAll() skipped do not appear.
nlohmann::ordered_json SettingsStore::all() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, v] : values_) {
    switch (v.type) {
      case Type::Int:
        out[key] = static_cast<int>(v.number);
        break;
      case Type::Bool:
        out[key] = v.number != 0;
        break;
      case Type::String:
        out[key] = v.text;
        break;
    }
  }
  return out;
}

}  // namespace eng
