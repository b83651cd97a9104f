// Reader of gettext PO files, the translators' side of the text table, with the
// plural rule of their header; and the quoting a written PO or POT file needs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace art {

// A Plural-Forms expression ("n != 1", "n%10==1 && n%100!=11 ? 0 : 1"): C's
// operators on the one variable n.
class PluralRule {
 public:
  // "n != 1", English's. Throws Error for an expression it cannot read.
  explicit PluralRule(const std::string& expression = "n != 1");
  ~PluralRule();
  PluralRule(PluralRule&&) noexcept;
  PluralRule& operator=(PluralRule&&) noexcept;
  // The form for n; a division by zero counts as 0, as it harms nothing here.
  unsigned long evaluate(unsigned long n) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

// One entry of a PO file.
struct Message {
  std::string context;  // msgctxt, "" if none
  std::string id;       // msgid
  std::string idPlural;
  std::vector<std::string> forms;  // msgstr, or msgstr[0], msgstr[1], ...
  bool fuzzy = false;
  int line = 0;  // of its msgid
};

class Catalog {
 public:
  // Reads a PO file. Throws Error naming file and line for anything malformed.
  static Catalog load(const std::string& path);
  static Catalog parse(const std::string& text, const std::string& name);

  const std::string& file() const { return file_; }
  // The header's "Language" field.
  const std::string& language() const { return language_; }
  unsigned long pluralCount() const { return nplurals_; }
  // The form of a plural message for n, within 0..pluralCount()-1.
  unsigned long pluralForm(unsigned long n) const;

  // The translated entry, or null where the file has none: missing, fuzzy, or
  // with an empty form.
  const Message* find(const std::string& context, const std::string& id) const;
  const std::vector<Message>& messages() const { return messages_; }

 private:
  std::string file_;
  std::string language_;
  unsigned long nplurals_ = 2;
  PluralRule plural_;
  std::vector<Message> messages_;  // the header left out
  std::map<std::pair<std::string, std::string>, size_t> index_;
};

// `text` as a PO string literal, quotes included, long texts not split.
std::string poQuote(const std::string& text);

}  // namespace art
