// Readers for the generators' text sources. Every error names the file (and line).
#pragma once

#include "art.h"

#include <map>
#include <string>
#include <vector>

namespace art {

// The whole of s as a number; false (v untouched) for anything else, out of range included.
bool toNumber(const std::string& s, double& v);

// One non-empty, non-comment line split on whitespace; "quoted text" is one token.
struct Row {
  std::string file;
  int line = 0;
  std::vector<std::string> cells;

  size_t size() const { return cells.size(); }
  const std::string& at(size_t i) const;  // throws Error naming file:line
  double num(size_t i) const;             // throws if not a number
  int integer(size_t i) const;
  // Throws unless the row has at least n cells.
  void need(size_t n) const;
  // The cells from `first` on as key=value options; a cell without a key or a key given twice
  // throws.
  std::map<std::string, std::string> options(size_t first) const;
  [[noreturn]] void fail(const std::string& why) const;
};

// Reads a table file. A '#' that starts a field and is followed by a space, a tab, another '#'
// or the end of the line starts a comment, so "#rrggbb" colours are plain values; blank lines
// are skipped.
// Throws Error if the file is missing or unreadable, or holds no rows.
std::vector<Row> readTable(const std::string& path);

// Palette file: rows "name #rrggbb[aa]". Duplicate or malformed entries throw.
class Palette {
 public:
  static Palette load(const std::string& path);
  Rgba operator[](const std::string& name) const;  // throws Error naming file and colour
  bool has(const std::string& name) const;
  // Resolves either a palette name or a literal "#hex".
  Rgba resolve(const std::string& nameOrHex) const;

 private:
  std::string file_;
  std::map<std::string, Rgba> colours_;
};

// Table keyed by the first cell; duplicates throw.
class Params {
 public:
  static Params load(const std::string& path);
  bool has(const std::string& key) const;
  const Row& row(const std::string& key) const;  // throws Error naming file and key
  const std::vector<Row>& rows() const { return rows_; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::vector<Row> rows_;
  std::map<std::string, size_t> index_;
};

}  // namespace art
