#include "engine/mdlMain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "engine/mdlFunctions.h"
#include "engine/texts.h"

namespace skarvel {

std::string BackupPath;
int BlockCount = 0;

void ProgressStep(ProgressDisplay& display) {
  ++BlockCount;
  display.DrawBlock(BlockCount);
  display.PumpEvents();
}

namespace {

// What the scan does with a byte outside protected blocks. kPlain bytes are
// touched by no rule but R7, which only looks two places behind a "<".
enum ByteClass : std::uint8_t {
  kPlain,
  kTab,
  kCr,
  kSpace,
  kEquals,
  kLess,
  kGreater,
  kDoubleQuote,
  kSingleQuote,
};

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> table{};
  table['\t'] = kTab;
  table['\r'] = kCr;
  table[' '] = kSpace;
  table['='] = kEquals;
  table['<'] = kLess;
  table['>'] = kGreater;
  table['"'] = kDoubleQuote;
  table['\''] = kSingleQuote;
  return table;
}();

// Bytes that end the search for the closing quote of an attribute value. All
// but the quote itself make the value keep its quotes: whitespace and ">"
// because a browser would end the value there, "<" because the next run over
// the page would take it for the start of a comment or a protected block.
constexpr std::array<bool, 256> kValueStop = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'"', ' ', '\t', '\r', '\n', '\f', '>', '<'}) table[c] = true;
  return table;
}();

// Elements whose contents are copied unchanged.
constexpr std::array<std::string_view, 5> kProtectedNames = {"STYLE", "SCRIPT", "PRE", "APPLET",
                                                             "TEXTAREA"};

constexpr std::uint8_t FoldToCapital(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

constexpr bool IsHtmlSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Positions handed to the windowing system between two real PumpEvents calls.
constexpr std::int64_t kPumpInterval = 1 << 16;

// One left-to-right pass over the padded text. The text before `write_` is
// the compacted text so far (the scan position is write_ + 1, counted from 1);
// the text from `read_` on is the rest of the file, unchanged but for the byte
// at `read_`, which is the character being examined.
class Scanner {
 public:
  Scanner(std::string& text, ProgressDisplay& display)
      : text_(text),
        buf_(reinterpret_cast<std::uint8_t*>(text.data())),
        total_(text.size()),
        end_(text.size() - PadTail.size()),
        read_(PadHead.size()),
        write_(PadHead.size()),
        frozen_(PadHead.size()),
        display_(display) {
    for (std::size_t i = end_; i > read_; --i) {
      if (buf_[i - 1] == ' ') {
        last_space_ = i - 1;
        break;
      }
    }
  }

  void Run() {
    while (read_ < end_) {
      CheckProgress();
      if (protect_depth_ > 0) {
        ScanProtected();
      } else if (kClass[buf_[read_]] == kPlain && buf_[write_ - 1] != '<' &&
                 buf_[write_ - 2] != '<') {
        CopyPlainRun();
      } else {
        ScanOne();
      }
    }
    std::memcpy(buf_ + write_, PadTail.data(), PadTail.size());
    text_.resize(write_ + PadTail.size());
  }

 private:
  // Removes the characters at ScanPos + p through ScanPos + q. As after any
  // deletion the scan position moves back by one, so the next iteration
  // examines the character that now follows the one before ScanPos: the same
  // character again after a deletion ahead of it, the next one after a
  // deletion behind it.
  void DeleteRange(std::ptrdiff_t p, std::ptrdiff_t q) {
    if (q < 0) {
      // Only single characters are ever removed behind the scan.
      const auto behind = static_cast<std::size_t>(-p);
      std::memmove(buf_ + write_ - behind, buf_ + write_ - behind + 1, behind - 1);
      --write_;
      Commit();
      return;
    }
    const auto count = static_cast<std::size_t>(q - p + 1);
    if (p > 0) std::memmove(buf_ + read_ + count, buf_ + read_, static_cast<std::size_t>(p));
    read_ += count;
  }

  void Commit() { buf_[write_++] = buf_[read_++]; }

  void PumpEvents(std::int64_t positions) {
    pump_budget_ -= positions;
    if (pump_budget_ <= 0) {
      pump_budget_ = kPumpInterval;
      display_.PumpEvents();
    }
  }

  // The progress value is floor(11 * ScanPos / L). Rather than divide at every
  // position, keep the value the next step needs: it is reached when
  // next * rest <= (11 - next) * ScanPos, with rest = L - ScanPos.
  std::int64_t StepDeficit() const {
    const auto scan_pos = static_cast<std::int64_t>(write_ + 1);
    const auto rest = static_cast<std::int64_t>(total_ - read_ - 1);
    return next_step_ * rest - (11 - next_step_) * scan_pos;
  }

  void CheckProgress() {
    if (StepDeficit() > 0) return;
    const auto scan_pos = static_cast<std::int64_t>(write_ + 1);
    const auto length = static_cast<std::int64_t>(write_ + total_ - read_);
    next_step_ = 11 * scan_pos / length + 1;
    ProgressStep(display_);
  }

  // How many of `count` positions ahead can be copied as they are before the
  // progress value changes. Copying leaves L unchanged and moves ScanPos by
  // one, which lowers the deficit by 11 a position.
  std::size_t UntilNextStep(std::size_t count) const {
    const std::int64_t deficit = StepDeficit();
    if (deficit - 11 * static_cast<std::int64_t>(count - 1) > 0) return count;
    return static_cast<std::size_t>((deficit + 10) / 11);
  }

  void CopyRun(std::size_t count) {
    count = UntilNextStep(count);
    if (write_ != read_) std::memmove(buf_ + write_, buf_ + read_, count);
    write_ += count;
    read_ += count;
    PumpEvents(static_cast<std::int64_t>(count));
  }

  // Bytes that no rule changes: plain bytes, and single spaces between them.
  void CopyPlainRun() {
    std::size_t i = read_;
    while (i < end_) {
      const std::uint8_t c = buf_[i];
      if (kClass[c] == kPlain || (c == ' ' && buf_[i + 1] != ' ' && i > read_)) {
        ++i;
      } else {
        break;
      }
    }
    CopyRun(i - read_);
  }

  void ScanProtected() {
    if (buf_[read_] != '<') {
      const void* next = std::memchr(buf_ + read_, '<', end_ - read_);
      const std::size_t stop = next ? static_cast<const std::uint8_t*>(next) - buf_ : end_;
      CopyRun(stop - read_);
      frozen_ = write_;
      return;
    }
    if (OpensProtected()) {
      ++protect_depth_;
    } else if (ClosesProtected()) {
      --protect_depth_;
    }
    if (protect_depth_ > 0) {
      Commit();
      frozen_ = write_;
    } else {
      ApplyRules();
    }
    PumpEvents(1);
  }

  void ScanOne() {
    if (buf_[read_] == '<' && !InValue() && OpensProtected()) {
      ++protect_depth_;
      Commit();
      frozen_ = write_;
    } else {
      ApplyRules();
    }
    PumpEvents(1);
  }

  bool InValue() const { return in_quote_ || in_single_quote_; }

  // True when `name` stands at `at` in any letter case and ends there.
  bool NameAt(std::size_t at, std::string_view name) const {
    if (at + name.size() >= total_) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (FoldToCapital(buf_[at + i]) != static_cast<std::uint8_t>(name[i])) return false;
    }
    const std::uint8_t after = buf_[at + name.size()];
    return IsHtmlSpace(after) || after == '>' || after == '/';
  }

  bool ProtectedNameAt(std::size_t at) const {
    return std::any_of(kProtectedNames.begin(), kProtectedNames.end(),
                       [&](std::string_view name) { return NameAt(at, name); });
  }

  bool OpensProtected() const { return ProtectedNameAt(read_ + 1); }

  bool ClosesProtected() const { return buf_[read_ + 1] == '/' && ProtectedNameAt(read_ + 2); }

  // The rule chain, for the character at read_ outside protected blocks.
  void ApplyRules() {
    const std::uint8_t c = buf_[read_];
    switch (kClass[c]) {
      case kTab:  // R1
        DeleteRange(0, 0);
        return;
      case kCr:  // R2
        if (!in_tag_ && buf_[read_ + 1] == '\n') {
          DeleteRange(0, 1);
          return;
        }
        break;
      case kSpace:
      case kEquals:
        ApplySpaceRule();
        return;
      case kLess:
        ApplyTagOpening();
        return;
      case kGreater:
        if (!InValue()) {
          ApplyTagEnd();
          return;
        }
        break;  // inside a quoted value ">" is text
      case kDoubleQuote:
        if (in_tag_ && !in_single_quote_ && !in_declaration_) {
          ApplyQuoteRules();
        } else {
          Commit();
        }
        return;
      case kSingleQuote:
        if (in_tag_ && !in_quote_ && !in_declaration_) {
          if (in_single_quote_) {
            in_single_quote_ = false;
          } else if (EqualsBefore() != 0) {
            in_single_quote_ = true;
          }
        }
        break;
      default:
        break;
    }
    ApplySpaceBetweenTags();
  }

  // R3: a space or "=" takes the spaces after it, or else the one before it.
  void ApplySpaceRule() {
    if (buf_[read_ + 1] == ' ') {
      DeleteRange(1, 1);
    } else if (buf_[write_ - 1] == ' ' && write_ - 1 >= frozen_) {
      DeleteRange(-1, -1);
    } else {
      Commit();
    }
  }

  // R4 and R5.
  void ApplyTagOpening() {
    if (!InValue() && buf_[read_ + 1] == '!' && buf_[read_ + 2] == '-' && buf_[read_ + 3] == '-') {
      const std::size_t last = CommentEnd();
      if (last != 0) {
        DeleteRange(0, static_cast<std::ptrdiff_t>(last - read_));
        return;
      }
    }
    if (!InValue()) in_declaration_ = buf_[read_ + 1] == '!';
    in_tag_ = true;
    if (buf_[read_ + 1] == ' ') {
      DeleteRange(1, 1);
    } else {
      Commit();
    }
  }

  // The position of the ">" that ends the comment opened at read_, the way a
  // browser ends it, or 0 when it never ends.
  std::size_t CommentEnd() {
    const std::size_t body = read_ + 4;
    if (buf_[body] == '>') return body;
    if (buf_[body] == '-' && buf_[body + 1] == '>') return body + 1;
    if (comment_end_missing_) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(buf_) + body, end_ - body);
    for (std::size_t at = rest.find("--"); at != std::string_view::npos;
         at = rest.find("--", at + 1)) {
      const std::size_t dashes = body + at;
      if (buf_[dashes + 2] == '>') return dashes + 2;
      if (buf_[dashes + 2] == '!' && buf_[dashes + 3] == '>') return dashes + 3;
    }
    // No comment can end after a later "<!--" either.
    comment_end_missing_ = true;
    return 0;
  }

  // R6.
  void ApplyTagEnd() {
    in_tag_ = false;
    in_declaration_ = false;
    if (buf_[write_ - 1] == ' ' && write_ - 1 >= frozen_) {
      DeleteRange(-1, -1);
    } else {
      Commit();
    }
  }

  // R7: the space in "> <" goes once the character after the "<" is passed.
  void ApplySpaceBetweenTags() {
    if (write_ >= frozen_ + 3 && buf_[write_ - 2] == '<' && buf_[write_ - 3] == ' ' &&
        buf_[write_ - 4] == '>') {
      DeleteRange(-3, -3);
    } else {
      Commit();
    }
  }

  // The position of the "=" that the character at read_ follows, whitespace
  // aside, or 0.
  std::size_t EqualsBefore() const {
    std::size_t at = write_;
    while (at > frozen_ && IsHtmlSpace(buf_[at - 1])) --at;
    return (at > frozen_ && buf_[at - 1] == '=') ? at - 1 : 0;
  }

  // R8: a double quote inside a tag.
  void ApplyQuoteRules() {
    if (!in_quote_ && EqualsBefore() == 0) {
      Commit();  // opens no value: plain text
      return;
    }
    in_quote_ = !in_quote_;
    if (keep_next_quote_) {
      keep_next_quote_ = false;
      Commit();
    } else if (in_quote_) {
      if (ValueNeedsQuotes()) {
        keep_next_quote_ = true;
        Commit();
      } else {
        DeleteRange(0, 0);
      }
    } else if (buf_[read_ + 1] == '/') {
      buf_[read_] = ' ';  // examined again, as a space
    } else {
      DeleteRange(0, 0);
    }
  }

  // Whether the value opened by the quote at read_ must keep its quotes.
  bool ValueNeedsQuotes() const {
    const std::uint8_t first = buf_[read_ + 1];
    if (first == '"' || first == '\'') return true;
    std::size_t close = read_ + 1;
    while (close < end_ && !kValueStop[buf_[close]]) ++close;
    if (close == end_ || buf_[close] != '"') return true;
    if (last_space_ <= read_) return true;
    const std::uint8_t after = buf_[close + 1];
    if (!(IsHtmlSpace(after) || after == '>' || after == '/')) return true;
    const std::size_t equals = EqualsBefore();
    return FoldToCapital(buf_[equals - 3]) == 'A' && FoldToCapital(buf_[equals - 2]) == 'L' &&
           FoldToCapital(buf_[equals - 1]) == 'T';
  }

  std::string& text_;
  std::uint8_t* buf_;
  const std::size_t total_;
  const std::size_t end_;
  std::size_t read_;
  std::size_t write_;
  // Bytes below this position were copied from a protected block; no rule removes them.
  std::size_t frozen_;
  // Position of the last space of the file, or 0.
  std::size_t last_space_ = 0;

  std::size_t protect_depth_ = 0;
  bool in_tag_ = false;
  bool in_quote_ = false;
  bool keep_next_quote_ = false;
  bool in_single_quote_ = false;
  bool in_declaration_ = false;
  bool comment_end_missing_ = false;

  std::int64_t next_step_ = 1;
  std::int64_t pump_budget_ = kPumpInterval;
  ProgressDisplay& display_;
};

// Hides the progress display when a run ends, however it ends.
class ShownProgress {
 public:
  explicit ShownProgress(ProgressDisplay& display) : display_(display) { display_.Show(); }
  ~ShownProgress() { display_.Hide(); }
  ShownProgress(const ShownProgress&) = delete;
  ShownProgress& operator=(const ShownProgress&) = delete;

 private:
  ProgressDisplay& display_;
};

#ifdef _WIN32
constexpr std::string_view kPathSeparators[] = {"\\", "/"};
#else
constexpr std::string_view kPathSeparators[] = {"/"};
#endif

}  // namespace

void Compact(std::string& WorkText, ProgressDisplay& display) {
  BlockCount = 0;
  Scanner(WorkText, display).Run();
}

std::string CompactText(std::string_view content, ProgressDisplay& display) {
  std::string text;
  text.reserve(PadHead.size() + content.size() + PadTail.size());
  text.append(PadHead).append(content).append(PadTail);
  Compact(text, display);
  return text.substr(PadHead.size(), text.size() - PadHead.size() - PadTail.size());
}

std::string CompactText(std::string_view content) {
  NoProgress none;
  return CompactText(content, none);
}

std::string MakeBackupPath(const std::string& path) {
  std::int64_t name_start = 0;
  for (std::string_view separator : kPathSeparators) {
    name_start = std::max(name_start, ReverseFind(path, separator, -1.0f));
  }
  const auto folder_length = static_cast<std::size_t>(name_start);
  return path.substr(0, folder_length) + std::string(BackupPrefix) + path.substr(folder_length);
}

bool OptimizeFile(const std::string& path, FileSystem& file_system, ProgressDisplay& display,
                  std::string* error) {
  ShownProgress shown(display);
  try {
    std::string WorkText;
    std::string reason;
    switch (file_system.ReadFile(path, WorkText, PadHead.size(), PadTail.size(), &reason)) {
      case ReadStatus::kOk:
        break;
      case ReadStatus::kNotFound:
        *error = texts::FileNotFound(path);
        return false;
      case ReadStatus::kIsFolder:
        *error = texts::IsFolder(path);
        return false;
      case ReadStatus::kFailed:
        *error = texts::CannotRead(path, reason);
        return false;
    }
    WorkText.replace(0, PadHead.size(), PadHead);
    WorkText.replace(WorkText.size() - PadTail.size(), PadTail.size(), PadTail);
    Compact(WorkText, display);

    BackupPath = MakeBackupPath(path);
    const std::string_view compacted(WorkText.data() + PadHead.size(),
                                     WorkText.size() - PadHead.size() - PadTail.size());
    std::string temp_path;
    if (!file_system.WriteTempBeside(path, compacted, &temp_path, &reason)) {
      *error = texts::CannotWrite(path, reason);
      return false;
    }
    if (!file_system.CopyFile(path, BackupPath, &reason)) {
      file_system.RemoveFile(temp_path);
      *error = texts::CannotBackUp(BackupPath, reason);
      return false;
    }
    if (!file_system.ReplaceFile(temp_path, path, &reason)) {
      file_system.RemoveFile(temp_path);
      *error = texts::CannotReplace(path, reason);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    *error = texts::OutOfMemory(path);
    return false;
  }
}

}  // namespace skarvel
