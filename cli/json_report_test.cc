#include "cli/json_report.h"

#include <gtest/gtest.h>

namespace skarvel {
namespace {

TEST(JsonReportTest, PathsBecomeJsonStrings) {
  const struct {
    const char* text;
    const char* json;
  } kCases[] = {
      {"a.html", "\"a.html\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"tab\there\n", "\"tab\\u0009here\\u000a\""},
      {"страница.html", "\"страница.html\""},
      // Bytes that are no UTF-8: a Latin-1 name, a cut sequence, an overlong one.
      {"caf\xE9.html", "\"caf\\ufffd.html\""},
      {"\xD1", "\"\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace
}  // namespace skarvel
