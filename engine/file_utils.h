// Where content files are found. Every picture, font and sound is loaded by a
// plain relative name under one search root; the language's own folder there
// (locale/CODE/) is searched first.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// How FileUtils::writeFile leaves a file.
struct WriteOptions {
  // On the disk before the write returns: a file that is named or recorded
  // somewhere afterwards is whole after a crash.
  bool durable = false;
  // The owner's alone (0600), and a link found at the path is refused, never
  // written through: for the game's own folders, where a file from elsewhere
  // may have put one.
  bool ownOnly = false;
};

class FileUtils {
 public:
  static FileUtils* getInstance();

  void setSearchRoot(const std::string& dir);
  std::string getSearchRoot() const { return root_; }
  // Changes with every setSearchRoot, so that caches of resolved names know
  // when a name may mean another file.
  unsigned long long searchRootVersion() const { return rootVersion_; }

  // The language whose folder root/locale/CODE/ is searched before the root
  // ("" for none). Changes searchRootVersion, like another root.
  void setLanguage(const std::string& code);
  const std::string& language() const { return language_; }
  // The languages the root ships: the source language and each folder of
  // root/locale/ named as a language code ("de", "pt_BR"), sorted.
  std::vector<std::string> shippedLanguages() const;

  // root/locale/CODE/name or else root/name, or "" when the name is empty,
  // absolute, climbs out with "..", or the file does not exist.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;

  // Reads the whole file; false when it is missing, unreadable or larger than
  // maxBytes (content files are small; a huge one is a fault, not a font).
  bool getContents(const std::string& name, std::string& out,
                   size_t maxBytes = 16u * 1024u * 1024u) const;

  // Reads a file by its full path into out; false (out empty, why set if
  // given) when it cannot be opened or read, or is larger than maxBytes.
  static bool readFile(const std::string& fullPath, std::string& out, size_t maxBytes,
                       std::string* why = nullptr);

  // Writes `bytes` to the file at `fullPath`, created or emptied first; false
  // with `why` set (the system's reason) when any part of it fails: opening,
  // a write (a full disk), syncing, closing. A regular file that could not be
  // written whole is removed rather than left cut short.
  static bool writeFile(const std::string& fullPath, const std::string& bytes,
                        std::string* why = nullptr, const WriteOptions& how = WriteOptions());
  // The same for bytes made as they are written (a file too large to hold
  // whole): `produce` hands them in parts to the sink it is given, which says
  // false once a write failed; it returns false if it could not make them
  // all, and the file is then removed too ("incomplete", unless a write
  // failed first).
  using ByteSink = std::function<bool(const char* data, size_t size)>;
  static bool writeFileFrom(const std::string& fullPath,
                            const std::function<bool(const ByteSink&)>& produce,
                            std::string* why = nullptr, const WriteOptions& how = WriteOptions());

  // Writes all `size` bytes to the open descriptor, again after a signal;
  // 0, or the system's error (EIO where it wrote nothing and said none).
  static int writeAll(int fd, const char* data, size_t size);

  // True for a non-empty relative name none of whose parts is "..".
  static bool isSafeRelativeName(const std::string& name);
  // The folder part of a relative name with its trailing '/', or "".
  static std::string folderOf(const std::string& name);

 private:
  FileUtils() = default;
  std::string root_;
  std::string language_;
  unsigned long long rootVersion_ = 0;
};

}  // namespace eng
