/*
 * Keeps the best runs in a table of the settings database and their recordings as files in a
 * folder beside it; while there is no database, memory_ holds both. Rows are read as they are and
 * judged afterwards by validEntry, so entries() hides a damaged row and the next record() that
 * commits deletes it. record() writes a recording to a temporary file first, then changes the rows
 * and renames the file inside one transaction. sweep() clears up what an interrupted record() left
 * behind.
 */
#include "shell/score_board.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/file_utils.h"
#include "engine/settings_store.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIncoming = ".incoming.replay";

struct StatementDeleter {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

sqlite3* database() { return eng::SettingsStore::getInstance()->database(); }

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
  return Statement(st);
}

bool exec(sqlite3* db, const char* sql, std::string* error) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  if (error) *error = err ? err : sqlite3_errmsg(db);
  sqlite3_free(err);
  return false;
}

bool ensureTable(sqlite3* db, std::string* error) {
  return exec(db,
              "CREATE TABLE IF NOT EXISTS scoreBoard ("
              "id INTEGER PRIMARY KEY AUTOINCREMENT, score INTEGER NOT NULL, "
              "pilot INTEGER NOT NULL, level INTEGER NOT NULL, date TEXT NOT NULL, "
              "recording TEXT NOT NULL DEFAULT '')",
              error);
}

// The names the game gives its recordings, and nothing else: a row edited to
// name "../../somewhere" must not make the game read or delete there.
bool isRecordingName(const std::string& name) {
  const std::string head = "run-", tail = ".replay";
  // Leaves 1 to 19 digits between the 4-character head and the 7-character tail, so a name has 12
  // to 30 characters; the largest 64-bit id has 19 digits. The length test also keeps head and
  // tail from overlapping in the compares below.
  if (name.size() <= head.size() + tail.size() || name.size() > head.size() + tail.size() + 19)
    return false;
  if (name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The one test of a whole row, for listing and for pruning alike. The id is not checked, and an
// empty recording is fine, since a run may have none.
bool validEntry(const ScoreEntry& e) {
  return e.score >= 0 && e.pilot >= 1 && e.pilot <= 3 && e.level >= 1 && e.level <= 99 &&
         isBoardDate(e.date) && (e.recording.empty() || isRecordingName(e.recording));
}

// On a tie the smaller id wins, so the earlier run stays ahead: 500 with id 3 comes before 500
// with id 8.
bool better(const ScoreEntry& a, const ScoreEntry& b) {
  return a.score != b.score ? a.score > b.score : a.id < b.id;
}

std::string text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Every row, damaged ones too; false if the table cannot be read.
bool readRows(sqlite3* db, std::vector<ScoreEntry>& rows) {
  rows.clear();
  Statement st =
      prepare(db, "SELECT id, score, pilot, level, date, recording FROM scoreBoard ORDER BY id");
  if (!st) return false;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    ScoreEntry e;
    e.id = sqlite3_column_int64(st.get(), 0);
    const sqlite3_int64 score = sqlite3_column_int64(st.get(), 1);
    // Checked as 64 bits before narrowing: 4294967301 would otherwise wrap to a believable 5.
    // Out-of-range values become -1 here, or 0 for pilot and level, which validEntry refuses.
    e.score = score < 0 || score > INT32_MAX ? -1 : static_cast<int>(score);
    const sqlite3_int64 pilot = sqlite3_column_int64(st.get(), 2);
    e.pilot = pilot < 1 || pilot > 3 ? 0 : static_cast<int>(pilot);
    const sqlite3_int64 level = sqlite3_column_int64(st.get(), 3);
    e.level = level < 1 || level > 99 ? 0 : static_cast<int>(level);
    e.date = text(st.get(), 4);
    e.recording = text(st.get(), 5);
    rows.push_back(std::move(e));
  }
  return rc == SQLITE_DONE;
}

// The folder the recordings go in, made if needed; empty (with `error`) if
// it is not a real folder of ours (a link to somewhere else is not).
std::string runsFolderMade(const std::string& folder, std::string* error) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    // Only a missing path is made, and only its last level. After any other lstat error mkdir is
    // not tried, so errno still holds the reason for the message.
    if (errno != ENOENT || mkdir(folder.c_str(), 0700) != 0) {
      if (error) *error = "cannot make " + folder + " (" + std::strerror(errno) + ")";
      return "";
    }
    return folder;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (error) *error = folder + " is not a folder";
    return "";
  }
  return folder;
}

}  // namespace

// Checks the shape first, so that stoi below meets only digits and cannot throw. The day is not
// matched to the month: month 02 with day 31 passes.
bool isBoardDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
  const int month = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

ScoreBoard& ScoreBoard::shared() {
  static ScoreBoard board;
  return board;
}

std::string ScoreBoard::runsFolder() const {
  if (!database()) return "";
  const std::string& path = eng::SettingsStore::getInstance()->path();
  return (fs::path(path).parent_path() / kRunsFolder).string();
}

std::string ScoreBoard::runsFolderForRecording() const {
  const std::string folder = runsFolder();
  return folder.empty() ? "" : runsFolderMade(folder, nullptr);
}

std::vector<ScoreEntry> ScoreBoard::entries() const {
  std::vector<ScoreEntry> out;
  if (sqlite3* db = database()) {
    std::vector<ScoreEntry> rows;
    if (!ensureTable(db, nullptr) || !readRows(db, rows)) return out;
    for (ScoreEntry& e : rows)
      if (validEntry(e)) out.push_back(std::move(e));
  } else {
    for (const Kept& k : memory_) out.push_back(k.entry);
  }
  std::stable_sort(out.begin(), out.end(), better);
  if (out.size() > static_cast<size_t>(kSize)) out.resize(kSize);
  return out;
}

bool ScoreBoard::wouldEnter(int score) const {
  const std::vector<ScoreEntry> now = entries();
  // back() is the lowest score listed. An equal score does not enter, since its newer id would
  // lose the tie in better().
  return now.size() < static_cast<size_t>(kSize) || score > now.back().score;
}

long long ScoreBoard::record(long long id, const ScoreEntry& entry, const std::string& recording,
                             std::string* error) {
  RecordingWriter write;
  // An empty string leaves write empty, which the other record() takes as no recording, not as a
  // recording of zero bytes.
  if (!recording.empty())
    write = [&recording](const RecordingSink& sink) {
      return sink(recording.data(), recording.size());
    };
  return record(id, entry, write, error);
}

// Id 0 asks for a new entry; an id still on the board raises that entry instead, keeping the
// higher of the two scores. An id no longer found is treated as new and has to earn its place.
// Returns the entry's id, or 0 when it did not enter or a step failed.
long long ScoreBoard::record(long long id, const ScoreEntry& entry, const RecordingWriter& write,
                             std::string* error) {
  ScoreEntry e = entry;
  e.recording.clear();
  if (e.score < 0) return 0;

  // At most the limit the board reads back, counted as it is made.
  std::uintmax_t made = 0;
  bool tooLarge = false;
  auto limited = [&](const RecordingSink& sink) {
    return write([&](const char* data, size_t size) {
      made += size;
      if (made > kMaxRecordingBytes) tooLarge = true;
      return !tooLarge && sink(data, size);
    });
  };
  auto refused = [&](const std::string& why) {
    if (error)
      *error = tooLarge ? "the recording is larger than the board keeps (" +
                              std::to_string(kMaxRecordingBytes) + " bytes)"
                        : why;
    return 0LL;
  };

  sqlite3* db = database();
  if (!db) {
    // In memory: the same rules, nothing on the disk.
    std::string recording;
    if (write && !limited([&recording](const char* data, size_t size) {
          recording.append(data, size);
          return true;
        }))
      return refused("the recording is incomplete");
    for (Kept& k : memory_) {
      // A raise changes only the score and the recording; pilot, level and date stay. The order is
      // not restored here, since entries() sorts on each call.
      if (k.entry.id == id && id != 0) {
        k.entry.score = std::max(k.entry.score, e.score);
        k.recording = recording;
        return id;
      }
    }
    if (!wouldEnter(e.score)) return 0;
    e.id = nextMemoryId_++;
    e.recording = recording.empty() ? "" : "run-" + std::to_string(e.id) + ".replay";
    memory_.push_back(Kept{e, recording});
    std::stable_sort(memory_.begin(), memory_.end(),
                     [](const Kept& a, const Kept& b) { return better(a.entry, b.entry); });
    if (memory_.size() > static_cast<size_t>(kSize)) memory_.resize(kSize);
    return e.id;
  }

  if (!ensureTable(db, error)) return 0;
  std::vector<ScoreEntry> rows;
  if (!readRows(db, rows)) {
    if (error) *error = sqlite3_errmsg(db);
    return 0;
  }
  const auto mine = std::find_if(rows.begin(), rows.end(), [&](const ScoreEntry& r) {
    return id != 0 && r.id == id && validEntry(r);
  });
  // Turned away before any file is written. An entry being raised skips this test, as it already
  // has its place.
  if (mine == rows.end() && !wouldEnter(e.score)) return 0;

  const bool recorded = static_cast<bool>(write);
  const std::string folder = recorded ? runsFolderMade(runsFolder(), error) : "";
  if (recorded && folder.empty()) return 0;
  const std::string incoming = folder + "/" + kIncoming;
  // Whole and on the disk before any row names it.
  eng::WriteOptions durable;
  durable.durable = durable.ownOnly = true;
  std::string why;
  if (recorded && !eng::FileUtils::writeFileFrom(incoming, limited, &why, durable))
    return refused("cannot write " + incoming + " (" + why + ")");

  // The row and the rows it pushes off commit together; the file takes its
  // name inside the same transaction, so a kill leaves at worst a file no row
  // names, which sweep() removes.
  if (!exec(db, "BEGIN IMMEDIATE", error)) {
    if (recorded) unlink(incoming.c_str());
    return 0;
  }
  std::string named;
  // Undoes the whole attempt: the rows by ROLLBACK, a new entry's file by its final name. After
  // the rename the temporary file no longer exists, and unlinking it does nothing.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    exec(db, "ROLLBACK", nullptr);
    if (!named.empty()) unlink(named.c_str());
    if (recorded) unlink(incoming.c_str());
    return 0LL;
  };
  long long rowId = 0;
  if (mine != rows.end()) {
    rowId = mine->id;
    e.score = std::max(e.score, mine->score);
  } else {
    // Inserted without a recording, because the file is named after the id this insert gives; the
    // UPDATE below fills it in.
    Statement ins =
        prepare(db, "INSERT INTO scoreBoard (score, pilot, level, date) VALUES (?, ?, ?, ?)");
    if (!ins) return fail(sqlite3_errmsg(db));
    sqlite3_bind_int(ins.get(), 1, e.score);
    sqlite3_bind_int(ins.get(), 2, e.pilot);
    sqlite3_bind_int(ins.get(), 3, e.level);
    sqlite3_bind_text(ins.get(), 4, e.date.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    rowId = sqlite3_last_insert_rowid(db);
  }
  std::string name = mine != rows.end() ? mine->recording : "";
  if (recorded) {
    if (name.empty()) name = "run-" + std::to_string(rowId) + ".replay";
    const std::string target = folder + "/" + name;
    // Both names are in one folder, so the rename puts the file in place whole and replaces a
    // raised entry's old recording in the same step.
    if (std::rename(incoming.c_str(), target.c_str()) != 0)
      return fail("cannot name " + target + " (" + std::strerror(errno) + ")");
    // A raised entry keeps its file's name: a rollback must not delete it.
    if (mine == rows.end()) named = target;
  }
  Statement up = prepare(db, "UPDATE scoreBoard SET score = ?, recording = ? WHERE id = ?");
  if (!up) return fail(sqlite3_errmsg(db));
  sqlite3_bind_int(up.get(), 1, e.score);
  sqlite3_bind_text(up.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(up.get(), 3, rowId);
  if (sqlite3_step(up.get()) != SQLITE_DONE) return fail(sqlite3_errmsg(db));

  // Keep the ten best whole rows; the rest, damaged rows with them, go.
  if (!readRows(db, rows)) return fail(sqlite3_errmsg(db));
  std::vector<ScoreEntry> valid;
  for (const ScoreEntry& r : rows)
    if (validEntry(r)) valid.push_back(r);
  std::stable_sort(valid.begin(), valid.end(), better);
  std::set<long long> keep;
  for (size_t i = 0; i < valid.size() && i < static_cast<size_t>(kSize); ++i)
    keep.insert(valid[i].id);
  // Only collected inside the transaction: a rollback would bring the rows back, so their files
  // must last until the commit.
  std::vector<std::string> fallen;
  Statement del = prepare(db, "DELETE FROM scoreBoard WHERE id = ?");
  if (!del) return fail(sqlite3_errmsg(db));
  for (const ScoreEntry& r : rows) {
    if (keep.count(r.id)) continue;
    // A stepped statement takes new bindings only after a reset.
    sqlite3_reset(del.get());
    sqlite3_bind_int64(del.get(), 1, r.id);
    if (sqlite3_step(del.get()) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    if (isRecordingName(r.recording)) fallen.push_back(r.recording);
  }
  if (!exec(db, "COMMIT", error)) return fail(error ? *error : sqlite3_errmsg(db));
  named.clear();

  const std::string runs = runsFolder();
  for (const std::string& f : fallen) unlink((runs + "/" + f).c_str());
  // The new row can itself have been pruned, for instance when its date fails isBoardDate; its
  // file then went with the others and the answer is 0.
  return keep.count(rowId) ? rowId : 0;
}

bool ScoreBoard::readRecording(const ScoreEntry& entry, std::string& out,
                               std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!isRecordingName(entry.recording)) return fail("this run has no recording");
  if (!database()) {
    for (const Kept& k : memory_) {
      if (k.entry.id == entry.id) {
        out = k.recording;
        return true;
      }
    }
    return fail("the recording is gone");
  }
  const std::string path = runsFolder() + "/" + entry.recording;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return fail(path + " is gone");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxRecordingBytes) return fail(path + " is too large for a recording");
  std::string why;
  if (!eng::FileUtils::readFile(path, out, kMaxRecordingBytes, &why))
    return fail("cannot read " + path + " (" + why + ")");
  return true;
}

// Must not run while record() is writing, as it also deletes the temporary file.
void ScoreBoard::sweep() {
  sqlite3* db = database();
  if (!db) return;
  std::vector<ScoreEntry> rows;
  // Without the list of rows every recording would look unnamed and be deleted, so a failed read
  // ends the sweep.
  if (!ensureTable(db, nullptr) || !readRows(db, rows)) return;
  std::set<std::string> named;
  // Damaged rows count too: their files stay until record() drops the row.
  for (const ScoreEntry& r : rows) named.insert(r.recording);
  const std::string runs = runsFolder();
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(runs, ec))) return;
  for (const auto& f : fs::directory_iterator(runs, ec)) {
    const std::string name = f.path().filename().string();
    // Only what the game itself writes there; anything else is the player's.
    if ((isRecordingName(name) && !named.count(name)) || name == kIncoming)
      fs::remove(f.path(), ec);
  }
}

// Ids start again at 1, so an id kept from before could match a new entry in record().
void ScoreBoard::clearMemory() {
  memory_.clear();
  nextMemoryId_ = 1;
}
