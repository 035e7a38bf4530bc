/*
 * Checks the exact Russian wording of most failure messages, the reports' numbers and nouns in
 * both languages, and that every English failure message stays ASCII.
 */
#include "front_end/texts.h"

#include <gtest/gtest.h>

namespace skarvel {
namespace {

TEST(TextsTest, EachFailureIsWorded) {
  // Pairs a Status, built from a failure, a path and sometimes a reason, with the message it must
  // give.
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
      {{Failure::kOutOfMemory, "a.htm"},
       "Не хватило памяти, чтобы сжать файл \"a.htm\". Файл не изменён"},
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
  // Every case is checked in Russian; the messages are whole sentences, so a changed word or full
  // stop fails the case.
  const Texts russian(Language::kRussian);
  for (const auto& c : cases) EXPECT_EQ(russian.FailureMessage(c.status), c.message);
}

// The same report in each language, numbers written as the language writes
// them; the English texts stay ASCII.
TEST(TextsTest, ReportsInEachLanguage) {
  const Texts english(Language::kEnglish);
  const Texts russian(Language::kRussian);
  // Going from 12345678 to 10001 saves 99.9% once rounded to tenths, and both numbers group by
  // thousands.
  EXPECT_EQ(english.SizesLine("a.htm", 12345678, 10001),
            "a.htm: 12,345,678 -> 10,001 bytes (-99.9%)");
  EXPECT_EQ(russian.SizesLine("a.htm", 12345678, 10001),
            "a.htm: 12\u00A0345\u00A0678 \u2192 10\u00A0001 байт (\u221299,9\u00A0%)");
  // Equal sizes take the already-compact wording.
  EXPECT_EQ(english.SizesLine("a.htm", 999, 999), "a.htm: 999 bytes, already compact");
  EXPECT_EQ(english.TotalLine(1, 1000, 900), "Total: 1 file, 1,000 -> 900 bytes (-10.0%)");
  // 21 ends in 1 outside 11 to 14, so Russian takes файл.
  EXPECT_EQ(russian.TotalLine(21, 1000, 900),
            "Всего: 21 файл, 1\u00A0000 \u2192 900 байт (\u221210,0\u00A0%)");
  // 12 falls in 11 to 14, so Russian takes файлов. TotalLine does not treat equal sizes as compact
  // and shows a zero saving with a minus.
  EXPECT_EQ(russian.TotalLine(12, 1000, 1000),
            "Всего: 12 файлов, 1\u00A0000 \u2192 1\u00A0000 байт (\u22120,0\u00A0%)");
  // 3 << 20 bytes is exactly 3 MB, shown with one decimal; the noun follows 40, not 3.
  EXPECT_EQ(english.ProgressCounts(3, 40, 3 << 20), "3/40 files, 3.0 MB");
  EXPECT_EQ(russian.ProgressCounts(3, 40, 3 << 20), "3/40 файлов, 3,0 МБ");
  // Saved keeps an ASCII hyphen even in Russian, while 96 saved of 1000 rounds to 9,6.
  EXPECT_EQ(russian.Saved(1000, 904), "Готово: с 1\u00A0000 до 904 байт (-9,6\u00A0%)");
  // Walks every Failure value from 0 up to kEditedSinceCompacted's value with an ASCII path and
  // reason, so any byte at or above 0x80 in a message would come from the English texts.
  for (int failure = 0; failure <= static_cast<int>(Failure::kEditedSinceCompacted); ++failure) {
    const std::string message =
        english.FailureMessage({static_cast<Failure>(failure), "a.htm", "why"});
    for (const char c : message) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << message;
  }
}

}  // namespace
}  // namespace skarvel
