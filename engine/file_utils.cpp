/*
 * Finds content files by relative name under one search root, taking the current language's own
 * copy before the shared one, and reads and writes files whole. Lookups by name refuse absolute
 * names and names with a ".." part before touching the disk; readFile() and the write functions
 * take a full path as it is. A failed read leaves the output empty, and a failed write removes the
 * regular file it was writing.
 */
#include "engine/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/locale.h"

namespace eng {

namespace {

// Deleters for unique_ptr, so that the handle is closed on every way out, an exception included.
struct CloseDir {
  void operator()(DIR* d) const { ::closedir(d); }
};
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

FileUtils* FileUtils::getInstance() {
  static FileUtils instance;
  return &instance;
}

void FileUtils::setSearchRoot(const std::string& dir) {
  root_ = dir;
  // Raised even if the folder is the same, unlike in setLanguage().
  ++rootVersion_;
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // "C:..." never names our content
  // c_str() would end the path at the NUL, so the file opened would not be the name checked here.
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // Takes the parts between separators one by one: "a/../b" fails at its second part, while "a..b"
  // is a single part and passes. With <=, the empty part after a trailing slash is still a valid
  // start; the last part moves start past the size and ends the loop.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Keeps the slash, so a file name can be appended directly: "ui/a.png" gives "ui/", "a.png" gives
// an empty string.
std::string FileUtils::folderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

void FileUtils::setLanguage(const std::string& code) {
  if (code == language_) return;
  language_ = code;
  ++rootVersion_;
}

std::vector<std::string> FileUtils::shippedLanguages() const {
  // The source language is listed even without a locale folder, so the result is never empty.
  std::vector<std::string> out{kSourceLanguage};
  const std::string dir = (root_.empty() ? "." : root_) + "/locale";
  if (std::unique_ptr<DIR, CloseDir> d{::opendir(dir.c_str())}) {
    while (const dirent* e = ::readdir(d.get())) {
      const std::string name = e->d_name;
      // Only a folder named exactly as a language code is one; anything else
      // there is not ours to offer.
      const std::vector<std::string> codes = languageCandidates(name);
      struct stat st;
      if (codes.empty() || codes.front() != name || name == kSourceLanguage ||
          ::stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        continue;
      out.push_back(name);
    }
  }
  // Leaves the source language in front and sorts the rest, as readdir promises no order.
  std::sort(out.begin() + 1, out.end());
  return out;
}

// With root "data" and language "de", "ui/a.png" is looked for as "data/locale/de/ui/a.png", then
// as "data/ui/a.png". Empty if the name is refused or neither is a regular file.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!isSafeRelativeName(name)) return "";
  auto under = [&](const std::string& rel) {
    return root_.empty() ? rel : (root_ == "/" ? "/" + rel : root_ + "/" + rel);
  };
  struct stat st;
  if (!language_.empty()) {
    const std::string local = under("locale/" + language_ + "/" + name);
    if (::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return local;
  }
  const std::string full = under(name);
  if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return full;
}

bool FileUtils::isFileExist(const std::string& name) const {
  return !fullPathForFilename(name).empty();
}

bool FileUtils::getContents(const std::string& name, std::string& out, size_t maxBytes) const {
  out.clear();
  const std::string full = fullPathForFilename(name);
  return !full.empty() && readFile(full, out, maxBytes);
}

bool FileUtils::readFile(const std::string& fullPath, std::string& out, size_t maxBytes,
                         std::string* why) {
  out.clear();
  // Owned: the append below may throw.
  const std::unique_ptr<std::FILE, CloseFile> f{std::fopen(fullPath.c_str(), "rb")};
  if (!f) {
    if (why) *why = "cannot open";
    return false;
  }
  char buf[16384];
  const char* fault = nullptr;
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof(buf), f.get());
    // fread gives 0 both at the end and on an error; only ferror tells them apart.
    if (n == 0) {
      if (std::ferror(f.get())) fault = "read error";
      break;
    }
    // Checked before appending, so out never exceeds the limit. With a limit of 20000, a file of
    // exactly that size passes as 16384 + 3616 bytes; one byte more fails.
    if (out.size() + n > maxBytes) {
      fault = "file too large";
      break;
    }
    out.append(buf, n);
  }
  if (!fault) return true;
  out.clear();
  if (why) *why = fault;
  return false;
}

// Returns 0 or an errno value. write() may take only part of the data, so the loop goes on from
// what is done; a signal just means another try, and a write of 0 bytes counts as EIO so that the
// loop cannot spin.
int FileUtils::writeAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

bool FileUtils::writeFile(const std::string& fullPath, const std::string& bytes, std::string* why,
                          const WriteOptions& how) {
  return writeFileFrom(
      fullPath, [&bytes](const ByteSink& sink) { return sink(bytes.data(), bytes.size()); }, why,
      how);
}

bool FileUtils::writeFileFrom(const std::string& fullPath,
                              const std::function<bool(const ByteSink&)>& produce, std::string* why,
                              const WriteOptions& how) {
  // With ownOnly, a symbolic link as the last part of the path makes the open fail.
  const int flags =
      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | (how.ownOnly ? O_NOFOLLOW : 0);
  const int fd = ::open(fullPath.c_str(), flags, how.ownOnly ? 0600 : 0644);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Decides whether a failure may delete the path: a device or pipe is left in place.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int error = 0;
  // After the first error the sink writes nothing more and keeps returning false, so the first
  // cause is the one reported. It is valid only while produce runs, as the descriptor is closed
  // afterwards.
  const ByteSink sink = [fd, &error](const char* data, size_t size) {
    if (error == 0) error = writeAll(fd, data, size);
    return error == 0;
  };
  bool made = true;
  try {
    made = produce(sink);
  } catch (...) {
    // The file goes, as for any write that failed, before the error travels on.
    ::close(fd);
    if (regular) ::unlink(fullPath.c_str());
    throw;
  }
  // The producer gave up by itself. If a write had failed, that error is reported instead.
  const bool incomplete = !made && error == 0;
  // Only a complete file is worth syncing, and it must happen while the descriptor is open.
  if (error == 0 && !incomplete && how.durable && ::fsync(fd) != 0) error = errno;
  // A network or full file system may report the failure only here.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && !incomplete) return true;
  if (regular) ::unlink(fullPath.c_str());
  if (why) *why = incomplete ? "incomplete" : std::strerror(error);
  return false;
}

}  // namespace eng
