/*
 * Checks that FailureMessage words each failure kind exactly, with the path quoted and the reason
 * added where the kind carries one. A single table pairs one Status per kind with the whole
 * expected sentence, so any change in wording shows up here.
 */
#include "cli/texts.h"

#include <gtest/gtest.h>

namespace skarvel {
namespace {

TEST(TextsTest, EachFailureIsWorded) {
  // A Status built from a Failure, a path and an optional reason, paired with the exact text it
  // must produce.
  struct Case {
    Status status;
    const char* message;
  };
  // The backup case passes the backup's own name, which shows that the path is quoted as given.
  // kNone is left out because it yields an empty string.
  const Case cases[] = {
      {{Failure::kNotFound, "/web/missing.htm"}, "Файл \"/web/missing.htm\" не найден!"},
      {{Failure::kIsFolder, "/web"}, "\"/web\" — это папка, а не файл"},
      {{Failure::kNotRegularFile, "fifo"},
       "Не удалось прочитать файл \"fifo\": это не обычный файл"},
      {{Failure::kCannotRead, "a.htm", "disk trouble"},
       "Не удалось прочитать файл \"a.htm\": disk trouble"},
      {{Failure::kOutOfMemory, "a.htm"}, "Файл \"a.htm\" не помещается в памяти"},
      {{Failure::kCannotWrite, "a.htm", "disk trouble"},
       "Не удалось записать файл \"a.htm\": disk trouble. Файл не изменён"},
      {{Failure::kDanglingLink, "l.htm"}, "\"l.htm\" — ссылка на файл, которого нет"},
      {{Failure::kReadOnly, "a.htm"}, "Файл \"a.htm\" только для чтения. Файл не изменён"},
      {{Failure::kBusy, "a.htm"},
       "Файл \"a.htm\" занят: его сжимает другой запуск программы или держит открытым другая "
       "программа. Файл не изменён"},
      {{Failure::kChangedDuringRun, "a.htm"},
       "Файл \"a.htm\" изменился, пока его сжимали, и оставлен таким, каким его сделала другая "
       "программа"},
      {{Failure::kCannotBackUp, "BackUp - a.htm", "disk trouble"},
       "Не удалось создать резервную копию \"BackUp - a.htm\": disk trouble. Файл не изменён"},
      {{Failure::kCannotReplace, "a.htm", "disk trouble"},
       "Не удалось заменить файл \"a.htm\" сжатым: disk trouble. Файл не изменён"},
  };
  for (const auto& c : cases) EXPECT_EQ(texts::FailureMessage(c.status), c.message);
}

}  // namespace
}  // namespace skarvel
