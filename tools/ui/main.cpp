// pelvaro_ui_gen <source dir> <output dir> [picture ...]
// Draws every picture listed in <source dir>/pictures.txt (or only the named ones).
#include <cstdio>
#include <set>

#include "ui.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <source dir> <output dir> [picture ...]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> written;
  try {
    ui::Sources src = ui::loadSources(argv[1]);
    std::set<std::string> only(argv + 3, argv + argc);
    for (const std::string& n : only) src.picture(n);
    for (const ui::Picture& p : src.pictures) {
      if (!only.empty() && !only.count(p.name)) continue;
      art::Canvas c(p.w, p.h);
      try {
        ui::drawer(p.kind)(c, p, src);
      } catch (const art::Error& e) {
        p.row.fail(p.name + ": " + e.what());
      }
      std::string out = std::string(argv[2]) + "/" + p.name;
      written.push_back(out);
      if (p.jpg())
        c.saveJpg(out, 90, src.col("outline"));
      else
        c.savePng(out);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_ui_gen: %s\n", e.what());
    // Leave no half-made set behind, so the next build draws them all again.
    for (const std::string& f : written) std::remove(f.c_str());
    return 1;
  }
  return 0;
}
