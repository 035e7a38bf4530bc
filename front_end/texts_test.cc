#include "front_end/texts.h"

#include <gtest/gtest.h>

namespace skarvel {
namespace {

TEST(TextsTest, EachFailureIsWorded) {
  struct Case {
    Status status;
    const char* message;
  };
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
      {{Failure::kLeftAside, "a.htm", "a.htm.skarvel-1.tmp"},
       "Не удалось заменить файл \"a.htm\", и под его именем сейчас ничего нет: текст файла "
       "сохранён как \"a.htm.skarvel-1.tmp\""},
      {{Failure::kBackupLost, "a.htm", "disk trouble"},
       "Файл \"a.htm\" сжат, но сохранить его исходный текст в резервной копии не удалось: "
       "disk trouble"},
      {{Failure::kCannotCreate, "out/a.htm", "no such folder"},
       "Не удалось создать файл \"out/a.htm\": no such folder"},
      {{Failure::kCannotListFolder, "site", "denied"},
       "Не удалось прочитать папку \"site\": denied"},
      {{Failure::kWideEncoding, "a.htm", "UTF-16LE"},
       "Файл \"a.htm\" в кодировке UTF-16LE, которую программа не сжимает: её символы "
       "занимают несколько байтов. Файл не изменён"},
      {{Failure::kNotAPage, "robots.txt"},
       "Файл \"robots.txt\" не похож на HTML-страницу: ни расширение, ни начало файла не "
       "говорят, что это страница. Файл не изменён"},
      {{Failure::kBinaryContent, "logo.png"},
       "Файл \"logo.png\" содержит двоичные данные, как рисунок или архив, а не HTML-страница. "
       "Файл не изменён"},
  };
  for (const auto& c : cases) EXPECT_EQ(texts::FailureMessage(c.status), c.message);
}

}  // namespace
}  // namespace skarvel
