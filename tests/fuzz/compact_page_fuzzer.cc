// libFuzzer over the engine: any bytes compact without a crash, never grow,
// compacting the result again changes nothing, and compacting in place gives
// the same.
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
  return 0;
}
