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

bool isDamageCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// The outcome of trying one database file.
enum class Opened { Ok, Damaged, Unusable };

}  // namespace

SettingsStore* SettingsStore::getInstance() {
  static SettingsStore instance;
  return &instance;
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { closeDb(); }

void SettingsStore::closeDb() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SettingsStore::close() {
  closeDb();
  values_.clear();
  path_.clear();
  warnedWriteFailure_ = false;
}

bool SettingsStore::loadAll(std::string* error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (!k || !t) continue;
    std::string key(k, sqlite3_column_bytes(st, 0));
    std::string type(t);
    int col = sqlite3_column_type(st, 2);
    // Rows we do not understand are left in the file untouched and read as absent.
    if ((type == "int" || type == "bool") && col == SQLITE_INTEGER) {
      long long n = sqlite3_column_int64(st, 2);
      if (type == "int") {
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) continue;
        values_[key] = Value{Type::Int, n, {}};
      } else {
        values_[key] = Value{Type::Bool, n != 0 ? 1 : 0, {}};
      }
    } else if (type == "string" && col == SQLITE_TEXT) {
      const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      values_[key] = Value{Type::String, 0, std::string(v, sqlite3_column_bytes(st, 2))};
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool SettingsStore::open(const std::string& path, std::string* warning) {
  close();
  std::string note;
  auto inMemory = [&](const std::string& why) {
    closeDb();
    path_ = path;
    note = "settings: " + why + "; this run keeps its settings in memory only";
  };

  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    inMemory("cannot create folder " + parent.string() + " (" + ec.message() + ")");
    if (warning) *warning = note;
    return false;
  }

  // Returns how the file at `path` fared; on Ok db_ is open and values_ loaded.
  auto tryOpen = [&](std::string* why) -> Opened {
    values_.clear();
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      *why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      closeDb();
      return Opened::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);

    // A file that is not a database, or a damaged one, shows up here.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* txt = sqlite3_column_text(st, 0);
        if (verdict.empty() && txt) verdict = reinterpret_cast<const char*>(txt);
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
      *why = sqlite3_errmsg(db_);
      closeDb();
      return isDamageCode(rc) ? Opened::Damaged : Opened::Unusable;
    }
    if (verdict != "ok") {
      *why = "integrity check failed: " + verdict;
      closeDb();
      return Opened::Damaged;
    }

    // Our one table, with exactly our columns.
    std::vector<std::string> columns;
    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(settings)", -1, &st, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(st, 1);
      columns.push_back(name ? reinterpret_cast<const char*>(name) : "");
    }
    sqlite3_finalize(st);
    if (columns.empty()) {
      char* err = nullptr;
      rc = sqlite3_exec(db_,
                        "CREATE TABLE IF NOT EXISTS settings ("
                        "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                        nullptr, nullptr, &err);
      if (rc != SQLITE_OK) {
        *why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        closeDb();
        return isDamageCode(rc) ? Opened::Damaged : Opened::Unusable;
      }
    } else if (columns != std::vector<std::string>{"key", "type", "value"}) {
      *why = "the settings table has unexpected columns";
      closeDb();
      return Opened::Damaged;
    }

    std::string err;
    if (!loadAll(&err)) {
      *why = err;
      int code = sqlite3_extended_errcode(db_);
      closeDb();
      return isDamageCode(code) ? Opened::Damaged : Opened::Unusable;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
      *why = "the file is read-only";
      closeDb();
      return Opened::Unusable;
    }
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                            "value = excluded.value",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
      *why = sqlite3_errmsg(db_);
      closeDb();
      return Opened::Unusable;
    }
    return Opened::Ok;
  };

  std::string why;
  Opened result = tryOpen(&why);
  if (result == Opened::Damaged) {
    // Keep the damaged file (and any journal beside it) for whoever wants to
    // look at it; never delete it.
    std::string aside;
    for (int n = 1;; ++n) {
      aside = path + ".damaged-" + std::to_string(n);
      if (!fs::exists(aside, ec) && !fs::exists(aside + "-journal", ec) &&
          !fs::exists(aside + "-wal", ec))
        break;
    }
    fs::rename(path, aside, ec);
    if (ec) {
      values_.clear();
      inMemory(path + " is damaged (" + why + ") and could not be moved aside (" + ec.message() +
               ")");
      if (warning) *warning = note;
      return false;
    }
    for (const char* side : {"-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      if (fs::exists(path + side, ignored)) fs::rename(path + side, aside + side, ignored);
    }
    note = "settings: " + path + " was damaged (" + why + "); moved it to " + aside +
           " and started with empty settings";
    std::string again;
    result = tryOpen(&again);
    if (result != Opened::Ok) {
      std::string first = note;
      values_.clear();
      inMemory("cannot open " + path + " (" + again + ")");
      note = first + "; " + note;
      if (warning) *warning = note;
      return false;
    }
  } else if (result == Opened::Unusable) {
    // Whatever could be read stays available for this run.
    inMemory("cannot use " + path + " (" + why + ")");
    if (warning) *warning = note;
    return false;
  }
  path_ = path;
  if (warning) *warning = note;
  return true;
}

void SettingsStore::write(const std::string& key, Value v) {
  values_[key] = v;
  if (!upsert_) return;
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(upsert_, 2, typeName(static_cast<int>(v.type)), -1, SQLITE_STATIC);
  if (v.type == Type::String)
    sqlite3_bind_text(upsert_, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_int64(upsert_, 3, v.number);
  // Autocommit: the row is on disk when step returns.
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE && !warnedWriteFailure_) {
    warnedWriteFailure_ = true;
    std::fprintf(stderr, "settings: could not save \"%s\" to %s (%s); keeping it in memory\n",
                 key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
  }
}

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
