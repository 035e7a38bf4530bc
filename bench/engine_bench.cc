// Engine throughput, the library's CompactPage and whole-run time on
// generated pages of 1, 10 and 100 MB, beside memcpy of the same bytes and
// the time it takes to copy the same file twice.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "bench/page_generator.h"
#include "engine/compact_file.h"
#include "engine/css/minifier.h"
#include "engine/css/tokenizer.h"
#include "engine/css/whitespace_style.h"
#include "engine/scanner.h"
#include "platform/posix_file_system.h"

namespace fs = std::filesystem;

namespace {

// Caches one page per size and line ending, so every benchmark with the same arguments reads the
// same bytes. The first lookup finds an empty entry and generates the page; later lookups return
// it as it is. A benchmark calls this before its timed loop, so generation stays out of the
// timings.
const std::string& Page(std::int64_t megabytes, bool crlf) {
  static std::map<std::pair<std::int64_t, bool>, std::string> pages;
  auto& page = pages[{megabytes, crlf}];
  // Shifting the megabyte count left by 20 gives bytes: 10 becomes 10485760.
  if (page.empty()) page = skarvel::GeneratePage(static_cast<std::size_t>(megabytes) << 20, crlf);
  return page;
}

// One folder per process, named by the process ID, so two benchmark processes running at once
// don't write over each other's files. The folder is created on first use and removed at the end
// of main.
fs::path BenchFolder() {
  static const fs::path folder = [] {
    // The process ID makes the name differ between processes: for example skarvel-bench-4242 under
    // the system's temporary folder.
    fs::path path = fs::temp_directory_path() / ("skarvel-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Writes the bytes in binary mode, so no line ending is translated and a CRLF page stays CRLF. The
// temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Runs the program on files for the benchmark and reports its peak memory. It
// is a process forked while the benchmark was still small, since a process
// started from a large one counts the large one's pages in its own peak.
class PeakMeter {
 public:
  // Makes two pipes and forks the server. The child keeps the read end of requests and the write
  // end of replies, and the parent keeps the other two. If a pipe can't be made, both descriptors
  // stay -1 and every Measure gives -1.
  PeakMeter() {
    int requests[2], replies[2];
    if (::pipe(requests) != 0 || ::pipe(replies) != 0) return;
    if (::fork() == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      // The child serves until the request pipe reaches end of file. It then leaves with _exit,
      // which skips atexit handlers and the destructors of the statics it copied from the parent.
      Serve(requests[0], replies[1]);
      ::_exit(0);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    to_meter_ = requests[1];
    from_meter_ = replies[0];
  }

  // Sends the path as one line, then blocks for one double in reply. If the request isn't written
  // whole, the read is skipped and megabytes stays -1; if the reply is short, it is set back to
  // -1. The caller reports that -1 as the peak.
  double Measure(const fs::path& file) const {
    const std::string request = file.string() + "\n";
    double megabytes = -1;
    if (::write(to_meter_, request.data(), request.size()) ==
            static_cast<ssize_t>(request.size()) &&
        ::read(from_meter_, &megabytes, sizeof megabytes) != sizeof megabytes) {
      megabytes = -1;
    }
    return megabytes;
  }

 private:
  // Collects bytes into a path up to each newline, so a path with a newline in it can't be
  // requested. Each complete path is handed to a fresh child running the program.
  static void Serve(int requests, int replies) {
    std::string path;
    char c;
    while (::read(requests, &c, 1) == 1) {
      if (c != '\n') {
        path += c;
        continue;
      }
      // A grandchild runs SKARVEL_BINARY with the path as its only argument. If exec fails, the
      // grandchild leaves with status 127.
      const pid_t child = ::fork();
      if (child == 0) {
        ::execl(SKARVEL_BINARY, SKARVEL_BINARY, path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      rusage usage{};
      ::wait4(child, &status, 0, &usage);
      // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes: 51200 becomes
      // 50.0.
      const double megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
      // A reply that can't be written whole ends the loop, and with it the server.
      if (::write(replies, &megabytes, sizeof megabytes) != sizeof megabytes) return;
      // Clears the path so the next request starts from an empty one.
      path.clear();
    }
  }

  int to_meter_ = -1;
  int from_meter_ = -1;
};

// A function-local static, so the fork happens on the first call. main makes that call before any
// benchmark grows the process.
const PeakMeter& Meter() {
  static const PeakMeter meter;
  return meter;
}

double PeakMegabytesOfRun(const fs::path& file) {
  return Meter().Measure(file);
}

std::string Label(bool crlf) {
  return crlf ? "CRLF" : "LF";
}

// Declared ahead of the benchmarks that call it; the level is kDefault unless a caller passes
// another.
void CompactEach(benchmark::State& state, const std::string& page,
                 skarvel::Level level = skarvel::Level::kDefault);

void BM_Engine(benchmark::State& state) {
  // Sizes supplies the arguments: range(0) is megabytes and range(1) is 0 for LF or 1 for CRLF.
  const bool crlf = state.range(1) != 0;
  CompactEach(state, Page(state.range(0), crlf));
  state.SetLabel(Label(crlf));
}

// The same at the best level.
void BM_EngineBest(benchmark::State& state) {
  const bool crlf = state.range(1) != 0;
  CompactEach(state, Page(state.range(0), crlf), skarvel::Level::kBest);
  state.SetLabel(Label(crlf));
}

// Compact rewrites its string in place, so each iteration gets a fresh copy of the page, made
// while timing is paused. Only the compaction is timed.
void CompactEach(benchmark::State& state, const std::string& page, skarvel::Level level) {
  std::string work;
  // Reserved once, outside the loop, with at least the page's size, so assign inside the loop
  // reuses this buffer rather than allocating again.
  work.reserve(page.size() + skarvel::PaddedPage::kTail.size());
  skarvel::NoProgress progress;
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work.assign(page);
    state.ResumeTiming();
    const skarvel::ScanResult result =
        skarvel::Compact(work, progress, skarvel::Syntax::kByContent, level);
    benchmark::DoNotOptimize(work.data());
    // The share of the page kept by the last iteration: a 1048576-byte page compacted to 819200
    // bytes gives 0.78125, shown as kept_% 78.125.
    kept = static_cast<double>(result.length) / static_cast<double>(page.size());
  }
  // Iterations times page size, so the report shows throughput in bytes per second.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.counters["kept_%"] = 100 * kept;
}

// The corpus's concatenated real pages, where SKARVEL_CORPUS names the corpus.
void BM_EngineOnCorpus(benchmark::State& state, const char* name, skarvel::Level level) {
  // Reads the named file under SKARVEL_CORPUS whole. A file that can't be opened reads as empty
  // and is reported as skipped, not timed.
  const char* corpus = std::getenv("SKARVEL_CORPUS");
  if (!corpus) {
    state.SkipWithError("SKARVEL_CORPUS is not set");
    return;
  }
  std::ifstream in(fs::path(corpus) / name, std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(in), {}};
  if (page.empty()) {
    state.SkipWithError("no such page in the corpus");
    return;
  }
  CompactEach(state, page, level);
  state.SetLabel(name);
}

// What the library's CompactPage does: the page copied into a buffer of its
// own, which is then compacted in place and returned.
void BM_CompactPage(benchmark::State& state) {
  const bool crlf = state.range(1) != 0;
  const std::string& page = Page(state.range(0), crlf);
  for (auto _ : state) {
    // Unlike CompactEach, the copy into a new string is inside the timed loop, along with its
    // allocation.
    std::string compacted = skarvel::CompactText(page);
    benchmark::DoNotOptimize(compacted.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.SetLabel(Label(crlf));
}

// The same bytes copied once, into memory already there: the yardstick.
void BM_Memcpy(benchmark::State& state) {
  const bool crlf = state.range(1) != 0;
  const std::string& page = Page(state.range(0), crlf);
  // The destination is allocated once, outside the loop, so only the memcpy is timed.
  std::string copy(page.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), page.data(), page.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.SetLabel(Label(crlf));
}

void BM_WholeRun(benchmark::State& state) {
  const bool crlf = state.range(1) != 0;
  const std::string& page = Page(state.range(0), crlf);
  const fs::path file = BenchFolder() / "page.html";
  skarvel::TempFiles temp_files;
  skarvel::PosixFileSystem disk(temp_files);
  skarvel::NoProgress progress;
  for (auto _ : state) {
    state.PauseTiming();
    // CompactFile replaces the page, so the original is written back before each iteration,
    // untimed.
    WriteFile(file, page);
    state.ResumeTiming();
    // A failed run stops the loop and marks the benchmark with an error rather than timing
    // anything further.
    if (!skarvel::CompactFile(file.string(), disk, progress).ok()) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.SetLabel(Label(crlf));

  // Peak memory of the program compacting the file.
  WriteFile(file, page);
  // The original is written back just above, so the metered run compacts the uncompacted page. The
  // meter runs the built program in a separate process, so this peak doesn't include the
  // benchmark's own cached pages.
  state.counters["peak_MB"] = PeakMegabytesOfRun(file);
  // Bytes over 1 << 20: a 104857600-byte page gives 100.
  state.counters["file_MB"] = static_cast<double>(page.size()) / (1 << 20);
}

void BM_CopyTwice(benchmark::State& state) {
  const bool crlf = state.range(1) != 0;
  const std::string& page = Page(state.range(0), crlf);
  const fs::path file = BenchFolder() / "copy.html";
  WriteFile(file, page);
  // overwrite_existing lets each iteration replace the copies the previous one left. Without it,
  // the second iteration would fail because the targets exist.
  for (auto _ : state) {
    fs::copy_file(file, BenchFolder() / "copy1.html", fs::copy_options::overwrite_existing);
    fs::copy_file(file, BenchFolder() / "copy2.html", fs::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.SetLabel(Label(crlf));
}

// Registers six argument pairs: 1, 10 and 100 MB, each with LF and then CRLF. Times are reported
// in wall-clock milliseconds.
void Sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"MB", "crlf"});
  for (std::int64_t megabytes : {1, 10, 100}) {
    for (std::int64_t crlf : {0, 1}) bench->Args({megabytes, crlf});
  }
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A stylesheet as sites write them: selectors of classes, IDs and
// attributes, media queries, nesting, comments and long values.
std::string GenerateStyleSheet(std::size_t size) {
  std::string css;
  // Appends whole numbered sections until the size is reached, so the sheet is never shorter than
  // size and may exceed it by up to one section.
  for (int n = 0; css.size() < size; ++n) {
    const std::string i = std::to_string(n);
    css += "/* Section " + i + ": the menu and its cards */\n";
    css += ".nav-" + i + " > li.item:hover, #menu-" + i +
           " a[href^=\"http\"] {\n  display: inline-block;\n  margin: 0 4px 0 0;\n"
           "  color: #333333;\n  font: 14px/1.5 \"Helvetica Neue\", Arial, sans-serif;\n}\n";
    css += "@media (max-width: 600px) {\n  .col-" + i + " { float: none; width: 100%; }\n  .hide-" +
           i + " { display: none !important }\n}\n";
    css += ".card-" + i + " {\n  padding: 1em 2em;\n  background: url(img/bg-" + i +
           ".png) no-repeat 0 0;\n  & .title { font-weight: bold; white-space: nowrap }\n}\n";
  }
  return css;
}

// The stylesheet the CSS benchmarks read: the file SKARVEL_CSS names (real
// sheets put together), or a generated one of 4 MB.
const std::string& StyleSheet() {
  // Built once per process. A SKARVEL_CSS path that can't be opened yields an empty string, and
  // the CSS benchmarks then run on that.
  static const std::string css = [] {
    if (const char* path = std::getenv("SKARVEL_CSS")) {
      std::ifstream in(path, std::ios::binary);
      return std::string{std::istreambuf_iterator<char>(in), {}};
    }
    return GenerateStyleSheet(std::size_t{4} << 20);
  }();
  return css;
}

// Reading a stylesheet for what it does to whitespace: tokens, rules, selectors.
void BM_ReadStyleSheet(benchmark::State& state) {
  const std::string& css = StyleSheet();
  for (auto _ : state) {
    // A fresh style each iteration, so nothing read in one pass carries over into the next.
    skarvel::css::WhitespaceStyle style;
    skarvel::css::ReadStyleSheet(css, style);
    // Reading the class count of the result keeps the optimiser from dropping the read.
    benchmark::DoNotOptimize(style.inline_level.classes.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(css.size()));
}

// The tokenizer alone, over the same sheet.
void BM_TokenizeStyleSheet(benchmark::State& state) {
  const std::string& css = StyleSheet();
  for (auto _ : state) {
    // Counts tokens until kEof. The count goes to DoNotOptimize so the loop can't be removed.
    skarvel::css::Tokenizer tokenizer(css);
    std::size_t tokens = 0;
    while (tokenizer.Next().type != skarvel::css::TokenType::kEof) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(css.size()));
}

// The best level's minifier, over the same sheet.
void BM_MinifyStyleSheet(benchmark::State& state) {
  const std::string& css = StyleSheet();
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::string minified = skarvel::css::MinifyStyleSheet(css);
    kept = minified.size();
    benchmark::DoNotOptimize(minified.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(css.size()));
  // Size after minifying over size before: a 4194304-byte sheet minified to 3145728 gives 75.
  state.counters["kept_%"] = 100.0 * static_cast<double>(kept) / static_cast<double>(css.size());
}

// The CSS benchmarks take no arguments; all three run on the single sheet that StyleSheet returns.
BENCHMARK(BM_ReadStyleSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MinifyStyleSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TokenizeStyleSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Apply(Sizes);
BENCHMARK(BM_EngineBest)->Apply(Sizes);
// Each capture passes a file name and a level to BM_EngineOnCorpus. The second macro argument
// becomes the suffix of the benchmark's name.
BENCHMARK_CAPTURE(BM_EngineOnCorpus, big, "big.html", skarvel::Level::kDefault)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EngineOnCorpus, big_crlf, "big-crlf.html", skarvel::Level::kDefault)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EngineOnCorpus, big_best, "big.html", skarvel::Level::kBest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompactPage)->Apply(Sizes);
BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_WholeRun)->Apply(Sizes);
BENCHMARK(BM_CopyTwice)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  // Forks the meter first, while the process is still small, as PeakMeter requires; pages are
  // generated only later, as the benchmarks run.
  Meter();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removes the per-process folder along with every file the benchmarks left in it.
  fs::remove_all(BenchFolder());
  return 0;
}
