/*
 * Turns the text of a gettext PO file into a catalog that is searched by context and id, and
 * compiles the header's plural expression into a tree that picks a form for a count. Catalog::load
 * hands the file's text to parse, which first gathers the entries line by line, then takes the
 * header out, indexes the rest and checks their plural forms. RuleParser builds the Node tree that
 * PluralRule owns and evaluates. Failures are thrown as Error, and those found while parsing carry
 * file and line through Cursor.
 */
#include "po.h"

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "art.h"

namespace art {

// ---------------------------------------------------------------- Plural rule

struct PluralRule::Node {
  enum Kind { Number, N, Not, Binary, Choice } kind = Number;
  std::string op;
  unsigned long value = 0;
  // Not uses a, Binary uses a and b, and Choice takes a as condition, b for true and c for false.
  // Unused children stay null, so eval must look at kind before following them.
  std::unique_ptr<Node> a, b, c;

  // Works in unsigned long, so a subtraction below zero wraps. For "n%10==1 && n%100!=11 ? 0 : 1",
  // n=21 leaves 1 and 21, both tests hold and the result is 0; n=11 leaves 1 and 11, the second
  // test fails and the result is 1.
  unsigned long eval(unsigned long n) const {
    switch (kind) {
      case Number:
        return value;
      case N:
        return n;
      case Not:
        return !a->eval(n);
      case Choice:
        return a->eval(n) ? b->eval(n) : c->eval(n);
      case Binary:
        break;
    }
    const unsigned long x = a->eval(n);
    // Handled before y is computed, so that the right side is skipped when the left one settles
    // the result, as in C.
    if (op == "&&") return x && b->eval(n);
    if (op == "||") return x || b->eval(n);
    const unsigned long y = b->eval(n);
    if (op == "==") return x == y;
    if (op == "!=") return x != y;
    if (op == "<") return x < y;
    if (op == ">") return x > y;
    if (op == "<=") return x <= y;
    if (op == ">=") return x >= y;
    if (op == "+") return x + y;
    if (op == "-") return x - y;
    if (op == "*") return x * y;
    if (op == "/") return y ? x / y : 0;
    return y ? x % y : 0;  // "%"
  }
};

namespace {

using Node = PluralRule::Node;

// Recursive descent over C's precedence: ?: || && ==,!= <,>,<=,>= +,- *,/,% ! ().
class RuleParser {
 public:
  explicit RuleParser(const std::string& s) : s_(s) {}

  std::unique_ptr<Node> all() {
    auto e = choice();
    skip();
    // Leftover text is an error, so "n != 1 2" is refused instead of being read as "n != 1".
    if (i_ != s_.size()) bad("unexpected '" + s_.substr(i_, 1) + "'");
    return e;
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Consumes tok if it comes next after blanks. Otherwise the position stays in front of the
  // token, so callers can try one operator after another.
  bool take(const std::string& tok) {
    skip();
    if (s_.compare(i_, tok.size(), tok) != 0) return false;
    // "<" must not take the first half of "<=", nor "!" of "!=".
    if (tok.size() == 1 && i_ + 1 < s_.size() && s_[i_ + 1] == '=' &&
        (tok == "<" || tok == ">" || tok == "!" || tok == "="))
      return false;
    i_ += tok.size();
    return true;
  }
  [[noreturn]] void bad(const std::string& why) const {
    throw Error("plural rule '" + s_ + "': " + why);
  }
  static std::unique_ptr<Node> binary(std::string op, std::unique_ptr<Node> a,
                                      std::unique_ptr<Node> b) {
    auto n = std::make_unique<Node>();
    n->kind = Node::Binary;
    n->op = std::move(op);
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  // The branches recurse into choice, so a chain groups to the right: "n==1 ? 0 : n==2 ? 1 : 2"
  // puts the second test into the false branch of the first. Without a '?' the condition is passed
  // up unchanged.
  std::unique_ptr<Node> choice() {
    auto cond = orExpr();
    if (!take("?")) return cond;
    auto n = std::make_unique<Node>();
    n->kind = Node::Choice;
    n->a = std::move(cond);
    n->b = choice();
    if (!take(":")) bad("'?' without ':'");
    n->c = choice();
    return n;
  }
  using Level = std::unique_ptr<Node> (RuleParser::*)();
  // One precedence level: left-associative operators over the tighter level `next`.
  std::unique_ptr<Node> level(std::initializer_list<const char*> ops, Level next) {
    // The tree grows on the left, so "n-2-1" means (n-2)-1 and gives 2 for n=5. When no operator
    // of this level matches, the looser level above goes on from there.
    auto a = (this->*next)();
    for (;;) {
      const char* op = nullptr;
      for (const char* o : ops)
        if (take(o)) {
          op = o;
          break;
        }
      if (!op) return a;
      a = binary(op, std::move(a), (this->*next)());
    }
  }
  std::unique_ptr<Node> orExpr() { return level({"||"}, &RuleParser::andExpr); }
  std::unique_ptr<Node> andExpr() { return level({"&&"}, &RuleParser::equality); }
  std::unique_ptr<Node> equality() { return level({"==", "!="}, &RuleParser::relation); }
  std::unique_ptr<Node> relation() { return level({"<=", ">=", "<", ">"}, &RuleParser::sum); }
  std::unique_ptr<Node> sum() { return level({"+", "-"}, &RuleParser::product); }
  std::unique_ptr<Node> product() { return level({"*", "/", "%"}, &RuleParser::unary); }
  // '!' takes just the next unary, so "!n%2" reads as (!n)%2. A parenthesis starts again at
  // choice, the loosest level.
  std::unique_ptr<Node> unary() {
    if (take("!")) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      n->a = unary();
      return n;
    }
    if (take("(")) {
      auto e = choice();
      if (!take(")")) bad("'(' without ')'");
      return e;
    }
    skip();
    auto n = std::make_unique<Node>();
    if (i_ < s_.size() && s_[i_] == 'n') {
      ++i_;
      n->kind = Node::N;
      return n;
    }
    if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_])))
      bad(i_ >= s_.size() ? "ends too soon" : "unexpected '" + s_.substr(i_, 1) + "'");
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      // Tested before the next digit is added: a value of at most 100000000 grows to at most
      // 1000000009, which fits even a 32-bit unsigned long.
      if (n->value > 100000000) bad("number too large");
      n->value = n->value * 10 + static_cast<unsigned long>(s_[i_++] - '0');
    }
    return n;
  }

  const std::string& s_;
  size_t i_ = 0;
};

}  // namespace

PluralRule::PluralRule(const std::string& expression) : root_(RuleParser(expression).all()) {}
// Defaulted here, where Node is complete, because unique_ptr needs the full type to delete it and
// the header only declares it.
PluralRule::~PluralRule() = default;
PluralRule::PluralRule(PluralRule&&) noexcept = default;
PluralRule& PluralRule::operator=(PluralRule&&) noexcept = default;
unsigned long PluralRule::evaluate(unsigned long n) const { return root_->eval(n); }

// ---------------------------------------------------------------- PO files

namespace {

// Position for error messages. parse advances the line as it reads, and sets it back to an entry's
// own line when a check comes later. name is a reference and must outlive the cursor.
struct Cursor {
  const std::string& name;
  int line = 0;
  [[noreturn]] void fail(const std::string& why) const {
    throw Error(name + ":" + std::to_string(line) + ": " + why);
  }
};

// The string literal starting at s[i] (a '"'), unescaped.
std::string unquote(const std::string& s, size_t i, const Cursor& at) {
  std::string out;
  if (i >= s.size() || s[i] != '"') at.fail("expected a quoted string");
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t rest = s.find_first_not_of(" \t\r", i + 1);
      if (rest != std::string::npos) at.fail("text after the closing quote");
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end escapes nothing and is reported as an unterminated string.
    if (++i >= s.size()) break;
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
      case '\\':
        out += s[i];
        break;
      default:
        at.fail(std::string("unknown escape \\") + s[i]);
    }
  }
  at.fail("unterminated string");
}

// "Name: value" of the header's lines.
std::string headerField(const std::string& header, const std::string& name) {
  std::istringstream in(header);
  std::string line;
  while (std::getline(in, line)) {
    // The colon is part of the comparison, so "Language" does not match a "Language-Team:" line.
    // The first match wins; a missing or blank field gives an empty string.
    if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
    size_t v = line.find_first_not_of(' ', name.size() + 1);
    return v == std::string::npos ? "" : line.substr(v);
  }
  return "";
}

}  // namespace

Catalog Catalog::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Error(path + ": read error");
  return parse(text.str(), path);
}

// A keyword line stores its string in cur and points target at it, quoted lines append through
// target, and finish moves the complete entry to all. The header and duplicates are dealt with in
// a second pass.
Catalog Catalog::parse(const std::string& text, const std::string& name) {
  Catalog cat;
  cat.file_ = name;
  Cursor at{name};
  std::vector<Message> all;
  Message cur;
  bool fuzzyNext = false;
  bool open = false;              // an entry has begun
  std::string* target = nullptr;  // where a continuation line goes
  std::string last;               // the keyword the target belongs to
  // Closes the open entry, if there is one. target is cleared because it points into cur, which is
  // replaced here. An entry that passes has at least one form, which the header code relies on
  // when it reads forms[0].
  auto finish = [&]() {
    if (!open) return;
    if (cur.forms.empty()) {
      at.line = cur.line;
      at.fail("msgid without msgstr");
    }
    if (cur.idPlural.empty() && cur.forms.size() != 1) {
      at.line = cur.line;
      at.fail("msgstr[N] without msgid_plural");
    }
    all.push_back(std::move(cur));
    cur = Message();
    open = false;
    target = nullptr;
  };
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++at.line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) {
      // A blank line ends the string but not the entry, which stays open until the next msgctxt or
      // msgid or the end of the text.
      target = nullptr;
      continue;
    }
    if (line[i] == '#') {
      // Obsolete entries (#~) are the translators' memory, not texts.
      if (line.compare(i, 2, "#,") == 0 && line.find("fuzzy", i) != std::string::npos)
        fuzzyNext = true;
      target = nullptr;
      continue;
    }
    if (line[i] == '"') {
      if (!target) at.fail("a string that continues nothing");
      *target += unquote(line, i, at);
      continue;
    }
    size_t sp = line.find_first_of(" \t", i);
    if (sp == std::string::npos) at.fail("keyword without a string");
    std::string key = line.substr(i, sp - i);
    size_t q = line.find_first_not_of(" \t", sp);
    // If only blanks follow the keyword, the line's length is passed, which makes unquote report
    // the missing string.
    std::string value = unquote(line, q == std::string::npos ? line.size() : q, at);
    // After msgctxt the entry is already open, so a msgid there joins it instead of starting
    // another.
    if (key == "msgctxt" || (key == "msgid" && last != "msgctxt")) {
      finish();
      open = true;
      cur.fuzzy = fuzzyNext;
      fuzzyNext = false;
    }
    if (!open) at.fail(key + " outside an entry");
    if (key == "msgctxt") {
      cur.context = value;
      target = &cur.context;
    } else if (key == "msgid") {
      if (last == "msgid" || !cur.id.empty()) at.fail("msgid given twice");
      cur.id = value;
      cur.line = at.line;
      target = &cur.id;
    } else if (key == "msgid_plural") {
      if (last != "msgid") at.fail("msgid_plural must follow msgid");
      cur.idPlural = value;
      target = &cur.idPlural;
    } else if (key == "msgstr") {
      if (last != "msgid" && last != "msgid_plural") at.fail("msgstr must follow msgid");
      if (!cur.idPlural.empty()) at.fail("a plural entry needs msgstr[N]");
      cur.forms.push_back(value);
      // Taken after push_back, since a growing vector can move its strings.
      target = &cur.forms.back();
    } else if (key.compare(0, 7, "msgstr[") == 0 && key.back() == ']') {
      const std::string n = key.substr(7, key.size() - 8);
      if (cur.idPlural.empty()) at.fail(key + " without msgid_plural");
      // Forms count up from 0 without gaps: after two forms the next must be msgstr[2]. The
      // comparison is textual, so msgstr[02] is refused.
      if (n != std::to_string(cur.forms.size())) at.fail(key + " out of order");
      cur.forms.push_back(value);
      target = &cur.forms.back();
    } else {
      at.fail("unknown keyword " + key);
    }
    last = key.compare(0, 7, "msgstr[") == 0 ? "msgstr" : key;
  }
  finish();

  bool header = false;
  for (Message& m : all) {
    // The header is the entry with empty context and id. It may stand anywhere in the file and is
    // kept out of messages_.
    if (m.context.empty() && m.id.empty()) {
      if (header) {
        at.line = m.line;
        at.fail("a second header");
      }
      header = true;
      cat.language_ = headerField(m.forms[0], "Language");
      const std::string forms = headerField(m.forms[0], "Plural-Forms");
      if (!forms.empty()) {
        // "nplurals=" has an s before its '=', so the search for "plural=" cannot hit it. If the
        // first search fails, np + 1 wraps to 0 and the test below refuses the field.
        size_t np = forms.find("nplurals="), pl = forms.find("plural=", np + 1);
        if (np == std::string::npos || pl == std::string::npos) {
          at.line = m.line;
          at.fail("Plural-Forms needs nplurals= and plural=");
        }
        // Text that is not a number gives 0, which the 1..6 check refuses.
        cat.nplurals_ = std::strtoul(forms.c_str() + np + 9, nullptr, 10);
        std::string expr = forms.substr(pl + 7);
        if (!expr.empty() && expr.back() == ';') expr.pop_back();
        if (cat.nplurals_ < 1 || cat.nplurals_ > 6) {
          at.line = m.line;
          at.fail("nplurals must be 1..6");
        }
        try {
          cat.plural_ = PluralRule(expr);
        } catch (const Error& e) {
          at.line = m.line;
          at.fail(e.what());
        }
      }
      continue;
    }
    auto key = std::make_pair(m.context, m.id);
    if (cat.index_.count(key)) {
      at.line = m.line;
      at.fail("\"" + m.id + "\" given twice" +
              (m.context.empty() ? "" : " in context \"" + m.context + "\""));
    }
    // A position is stored, not a pointer, because messages_ may reallocate while it grows.
    cat.index_[key] = cat.messages_.size();
    cat.messages_.push_back(std::move(m));
  }
  // Runs after the loop because the header may follow the messages it governs. Without
  // Plural-Forms the defaults hold: two forms and "n != 1".
  for (const Message& m : cat.messages_)
    if (!m.idPlural.empty() && m.forms.size() != cat.nplurals_) {
      at.line = m.line;
      at.fail("\"" + m.id + "\" has " + std::to_string(m.forms.size()) +
              " plural forms, the header says " + std::to_string(cat.nplurals_));
    }
  return cat;
}

unsigned long Catalog::pluralForm(unsigned long n) const {
  // A rule can yield a number beyond the declared count: with nplurals=2, a result of 2 becomes 1.
  unsigned long f = plural_.evaluate(n);
  return f < nplurals_ ? f : nplurals_ - 1;
}

// The result points into messages_, so it must not be used after the catalog is destroyed or
// assigned to.
const Message* Catalog::find(const std::string& context, const std::string& id) const {
  auto it = index_.find({context, id});
  if (it == index_.end()) return nullptr;
  const Message& m = messages_[it->second];
  if (m.fuzzy) return nullptr;
  for (const std::string& f : m.forms)
    if (f.empty()) return nullptr;
  return &m;
}

// Escapes quote, backslash, newline and tab; other bytes are copied as they are.
std::string poQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out + "\"";
}

}  // namespace art
