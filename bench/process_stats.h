// What the soaks and the window benches read of the process itself.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace bench {

// CPU time the process has used so far, in seconds.
inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The resident size now, in bytes; -1 if /proc does not say.
inline long residentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The largest resident size so far, in bytes, as /proc keeps it (getrusage's
// figure lags behind); -1 if it does not say.
inline long peakResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib < 0 ? -1 : kib * 1024;
}

// Whether a mapping belongs to the GL driver: Mesa's drivers and the LLVM they
// compile shaders with, the GL dispatch libraries and the shader cache. Their
// size is the same for any program that draws with them, so the comparison
// with another game leaves them out.
inline bool isGlDriverMapping(const char* path) {
  static const char* const kParts[] = {
      "/dri/",    "libLLVM", "libgallium", "libGLX", "libGL.so",          "libGLdispatch",
      "libglapi", "libEGL",  "libz3.so",   "libdrm", "mesa_shader_cache", "libvulkan"};
  for (const char* part : kParts)
    if (std::strstr(path, part)) return true;
  return false;
}

// The resident size now outside the GL driver's mappings, in bytes; -1 if
// /proc does not say.
inline long residentOutsideGlDriverBytes() {
  std::FILE* f = std::fopen("/proc/self/smaps", "r");
  if (!f) return -1;
  long kib = 0;
  bool driver = false;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long lo = 0, hi = 0;
    char rest[4096] = "";
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %4095[^\n]", &lo, &hi, rest) >= 2) {
      driver = isGlDriverMapping(rest);
      continue;
    }
    long rss = 0;
    if (!driver && std::sscanf(line, "Rss: %ld kB", &rss) == 1) kib += rss;
  }
  std::fclose(f);
  return kib * 1024;
}

}  // namespace bench
