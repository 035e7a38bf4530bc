// libFuzzer over the engine: any bytes compact without a crash, never grow,
// compacting the result again changes nothing, and compacting in place gives
// the same. The best level never writes more than the default, settles in
// one run too, and gives the same from the default level's output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "skarvel/skarvel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string once = skarvel::CompactPage(page);
  if (once.size() > page.size()) {
    std::fprintf(stderr, "the page grew: %zu -> %zu bytes\n", page.size(), once.size());
    std::abort();
  }
  if (skarvel::CompactPage(once) != once) {
    std::fprintf(stderr, "a second pass changed the page\n");
    std::abort();
  }
  std::string in_place(page);
  skarvel::CompactPageInPlace(in_place);
  if (in_place != once) {
    std::fprintf(stderr, "compacting in place gave another page\n");
    std::abort();
  }
  const std::string best = skarvel::CompactPage(page, skarvel::Level::kBest);
  if (best.size() > once.size()) {
    std::fprintf(stderr, "the best level wrote more than the default\n");
    std::abort();
  }
  if (skarvel::CompactPage(best, skarvel::Level::kBest) != best) {
    std::fprintf(stderr, "a second pass at the best level changed the page\n");
    std::abort();
  }
  if (skarvel::CompactPage(once, skarvel::Level::kBest) != best) {
    std::fprintf(stderr, "the best level gave another page from the default level's output\n");
    std::abort();
  }
  return 0;
}
