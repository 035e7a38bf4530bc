// Compacts a page in memory, at the default and the best level, then each
// file named on the command line in place, and prints what each saved or
// what failed.
#include <skarvel/skarvel.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::printf("Skarvel %s\n", skarvel::Version());
  std::printf("%s\n", skarvel::CompactPage("<p>\n  Hello,   world  </p>\n").c_str());
  std::string page = "<ul>\n  <li> one </li>\n  <li> two </li>\n</ul>\n";
  skarvel::CompactPageInPlace(page, skarvel::Level::kBest);
  std::printf("%s\n", page.c_str());
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    skarvel::FileReport report;
    const skarvel::Status status = skarvel::CompactFileInPlace(argv[i], {}, &report);
    if (!status.ok()) {
      std::printf("%s\n", status.ToString().c_str());
      failed = 1;
      continue;
    }
    std::printf("%s: %llu -> %llu bytes, backup %s\n", argv[i],
                static_cast<unsigned long long>(report.size_before),
                static_cast<unsigned long long>(report.size_after), report.backup_path.c_str());
  }
  return failed;
}
