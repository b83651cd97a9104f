/*
 * Reads whitespace-separated text tables into rows of cells and gives checked access to them.
 * readTable splits a file into Row objects that remember their file and line; Palette::load and
 * Params::load build on it, key the rows by their first cell and refuse duplicates. Row's checks
 * and conversions report through Row::fail with file and line, while lookups in a loaded palette
 * or table name the file alone.
 */
#include "source.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace art {

const std::string& Row::at(size_t i) const {
  if (i >= cells.size()) fail("expected at least " + std::to_string(i + 1) + " fields");
  return cells[i];
}

void Row::need(size_t n) const {
  if (cells.size() < n) fail("expected at least " + std::to_string(n) + " fields");
}

bool toNumber(const std::string& s, double& v) {
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(s.c_str(), &end);
  // For an empty string strtod stops at the start, where *end is already '\0', so emptiness is
  // tested apart. errno is cleared beforehand because a successful call does not reset it.
  if (s.empty() || *end != '\0' || errno != 0) return false;
  v = d;
  return true;
}

double Row::num(size_t i) const {
  const std::string& s = at(i);
  double v;
  if (!toNumber(s, v)) fail("'" + s + "' is not a number");
  return v;
}

int Row::integer(size_t i) const {
  const std::string& s = at(i);
  char* end = nullptr;
  errno = 0;
  // The limits keep the value within int, so the cast loses nothing. "1.5" stops at the dot and is
  // refused.
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000)
    fail("'" + s + "' is not an integer");
  return static_cast<int>(v);
}

std::map<std::string, std::string> Row::options(size_t first) const {
  std::map<std::string, std::string> kv;
  for (size_t i = first; i < cells.size(); ++i) {
    const std::string& c = cells[i];
    // Splits at the first '=', so "a=b=c" gives key a with value b=c, and "a=" gives an empty
    // value.
    size_t eq = c.find('=');
    if (eq == std::string::npos || eq == 0) fail("option '" + c + "' is not key=value");
    if (!kv.emplace(c.substr(0, eq), c.substr(eq + 1)).second)
      fail("'" + c.substr(0, eq) + "' given twice");
  }
  return kv;
}

void Row::fail(const std::string& why) const {
  throw Error(file + ":" + std::to_string(line) + ": " + why);
}

std::vector<Row> readTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Error(path + ": cannot open source file");
  std::vector<Row> rows;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    Row r;
    r.file = path;
    r.line = n;
    std::string cur;
    // have marks that a cell has begun, even an empty one, so "" yields an empty cell. Quotes may
    // also open inside a cell: ab"c d" is the single cell abc d.
    bool quoted = false, have = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (quoted) {
        if (c == '"') {
          quoted = false;
        } else {
          cur += c;
        }
      } else if (c == '"') {
        quoted = true;
        have = true;
      } else if (c == '#' && !have &&
                 (i + 1 >= text.size() || text[i + 1] == ' ' || text[i + 1] == '\t' ||
                  text[i + 1] == '#')) {
        break;  // a comment: '#' followed by a space, or at the end
      } else if (c == ' ' || c == '\t' || c == '\r') {
        if (have) r.cells.push_back(cur);
        cur.clear();
        have = false;
      } else {
        cur += c;
        have = true;
      }
    }
    if (quoted) r.fail("unterminated quote");
    if (have) r.cells.push_back(cur);
    // A kept row has at least one cell, which lets the loaders below read cells[0] unchecked.
    if (!r.cells.empty()) rows.push_back(std::move(r));
  }
  if (in.bad()) throw Error(path + ": read error");
  if (rows.empty()) throw Error(path + ": no entries");
  return rows;
}

Palette Palette::load(const std::string& path) {
  Palette p;
  p.file_ = path;
  for (const Row& r : readTable(path)) {
    if (r.size() != 2) r.fail("expected 'name #rrggbb'");
    if (p.colours_.count(r.cells[0])) r.fail("colour '" + r.cells[0] + "' defined twice");
    try {
      p.colours_[r.cells[0]] = hex(r.cells[1]);
    } catch (const Error& e) {
      r.fail(e.what());
    }
  }
  return p;
}

Rgba Palette::operator[](const std::string& name) const {
  auto it = colours_.find(name);
  if (it == colours_.end()) throw Error(file_ + ": no colour named '" + name + "'");
  return it->second;
}

bool Palette::has(const std::string& name) const { return colours_.count(name) != 0; }

Rgba Palette::resolve(const std::string& s) const {
  // The leading '#' decides: such a string is read as hex and not looked up as a name.
  if (!s.empty() && s[0] == '#') {
    try {
      return hex(s);
    } catch (const Error&) {
      throw Error(file_ + ": bad colour '" + s + "'");
    }
  }
  return (*this)[s];
}

Params Params::load(const std::string& path) {
  Params p;
  p.file_ = path;
  p.rows_ = readTable(path);
  for (size_t i = 0; i < p.rows_.size(); ++i) {
    const Row& r = p.rows_[i];
    if (p.index_.count(r.cells[0])) r.fail("'" + r.cells[0] + "' defined twice");
    // Positions stay right when a Params is copied or moved together with its rows.
    p.index_[r.cells[0]] = i;
  }
  return p;
}

bool Params::has(const std::string& key) const { return index_.count(key) != 0; }

const Row& Params::row(const std::string& key) const {
  auto it = index_.find(key);
  if (it == index_.end()) throw Error(file_ + ": missing entry '" + key + "'");
  return rows_[it->second];
}

}  // namespace art
