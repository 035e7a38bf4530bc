#include "engine/mdlMain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/mdlFunctions.h"
#include "engine/texts.h"

#if defined(__GNUC__)
#define SKARVEL_ALWAYS_INLINE [[gnu::always_inline]] inline
#define SKARVEL_NOINLINE [[gnu::noinline]]
#else
#define SKARVEL_ALWAYS_INLINE inline
#define SKARVEL_NOINLINE
#endif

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

// First letters of the protected elements' names, in either case.
constexpr std::array<bool, 256> kProtectedInitial = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'S', 'P', 'A', 'T', 's', 'p', 'a', 't'}) table[c] = true;
  return table;
}();

constexpr std::uint8_t FoldToCapital(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

constexpr bool IsHtmlSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether no rule changes the byte `c` between `before` and `after`: a plain
// byte, a space or "=" with no space on either side, and, where `tag_ends` is
// set, a ">" with no space before it (then the tag ends, nothing else).
constexpr bool IsQuiet(std::uint8_t before, std::uint8_t c, std::uint8_t after, bool tag_ends) {
  return kClass[c] == kPlain || ((c == ' ' || c == '=') && after != ' ' && before != ' ') ||
         (c == '>' && tag_ends && before != ' ');
}

struct QuietRun {
  std::size_t length;
  bool ends_tag;  // a ">" is among the bytes
};

// Copies the run of quiet bytes at `read` to `write`, at most `limit` of them.
// The caller has found the first byte quiet. The bytes up to `limit` + 1 are read.
inline QuietRun CopyQuietRun(std::uint8_t* buf, std::size_t read, std::size_t write,
                             std::size_t limit, bool tag_ends) {
  const std::uint8_t* from = buf + read;
  std::uint8_t* to = buf + write;
  to[0] = from[0];
  std::size_t n = 1;
  bool ends_tag = from[0] == '>';
#ifdef __SSE2__
  const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), space = _mm_set1_epi8(' '),
                equals = _mm_set1_epi8('='), less = _mm_set1_epi8('<'),
                greater = _mm_set1_epi8('>'), quote = _mm_set1_epi8('"'),
                apostrophe = _mm_set1_epi8('\'');
  const __m128i greater_loud = _mm_set1_epi8(tag_ends ? 0 : -1);
  // A whole block stored at `to` cannot reach bytes not yet read, since `to`
  // never runs ahead of `from`; what it writes past the run lies in the gap
  // between the two and is written over later.
  const bool gap = read - write >= 16;
  for (; n + 16 <= limit; n += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
    const __m128i space_before =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 1)), space);
    const __m128i space_after =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n + 1)), space);
    const __m128i is_greater = _mm_cmpeq_epi8(x, greater);
    const __m128i loud = _mm_or_si128(
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, cr)),
            _mm_or_si128(_mm_cmpeq_epi8(x, less),
                         _mm_and_si128(is_greater, _mm_or_si128(space_before, greater_loud)))),
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, apostrophe)),
            _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(x, equals)),
                          _mm_or_si128(space_before, space_after))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(loud));
    const auto greaters = static_cast<unsigned>(_mm_movemask_epi8(is_greater));
    if (mask != 0) {
      const auto quiet = static_cast<std::size_t>(__builtin_ctz(mask));
      if (gap) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), x);
      } else {
        for (std::size_t i = 0; i < quiet; ++i) to[n + i] = from[n + i];
      }
      return {n + quiet, ends_tag || (greaters & (mask - 1) & ~mask) != 0};
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), x);
    ends_tag = ends_tag || greaters != 0;
  }
#endif
  for (; n < limit && IsQuiet(from[n - 1], from[n], from[n + 1], tag_ends); ++n) {
    to[n] = from[n];
    ends_tag = ends_tag || from[n] == '>';
  }
  return {n, ends_tag};
}

// Bytes scanned between two calls that let the display catch up.
constexpr std::size_t kPumpInterval = 1 << 16;

// One left-to-right pass over the padded text. The text before `write_` is
// the compacted text so far (the scan position is write_ + 1, counted from 1);
// the text from `read_` on is the rest of the file, unchanged but for the byte
// at `read_`, which is the character being examined.
class Scanner {
 public:
  Scanner(char* text, std::size_t length, ProgressDisplay& display)
      : buf_(reinterpret_cast<std::uint8_t*>(text)),
        total_(length),
        end_(length - PadTail.size()),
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

  // Returns the length of the compacted text, pads included.
  std::size_t Run() {
    for (;;) {
      if (read_ > checkpoint_) {
        if (read_ >= end_) break;
        Housekeeping();
      }
      if (protect_depth_ > 0) {
        ScanProtected();
      } else {
        ApplyRules();
      }
    }
    std::memcpy(buf_ + write_, PadTail.data(), PadTail.size());
    return write_ + PadTail.size();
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
      for (std::size_t at = write_ - static_cast<std::size_t>(-p); at + 1 < write_; ++at) {
        buf_[at] = buf_[at + 1];
      }
      --write_;
      Commit();
      return;
    }
    const auto count = static_cast<std::size_t>(q - p + 1);
    if (p > 0) std::memmove(buf_ + read_ + count, buf_ + read_, static_cast<std::size_t>(p));
    read_ += count;
  }

  void Commit() { buf_[write_++] = buf_[read_++]; }

  // The progress value is floor(11 * ScanPos / L). Rather than divide at every
  // position, keep the value the next step needs: it is reached when the
  // deficit next * (L - ScanPos) - (11 - next) * ScanPos falls to 0 or below.
  // Each byte the scan takes in lowers the deficit by 11 at most, so no step
  // can come before read_ passes the checkpoint. The windowing system's turn
  // comes at a checkpoint too.
  std::int64_t StepDeficit() const {
    const auto scan_pos = static_cast<std::int64_t>(write_ + 1);
    const auto rest = static_cast<std::int64_t>(total_ - read_ - 1);
    return next_step_ * rest - (11 - next_step_) * scan_pos;
  }

  void Housekeeping() {
    if (read_ >= pump_at_) {
      display_.PumpEvents();
      pump_at_ = read_ + kPumpInterval;
    }
    std::int64_t deficit = StepDeficit();
    if (deficit <= 0) {
      const auto scan_pos = static_cast<std::int64_t>(write_ + 1);
      const auto length = static_cast<std::int64_t>(write_ + total_ - read_);
      next_step_ = 11 * scan_pos / length + 1;
      ProgressStep(display_);
      deficit = StepDeficit();
    }
    const std::size_t safe = static_cast<std::size_t>((deficit - 1) / 11);
    checkpoint_ = std::min({read_ + safe, pump_at_ - 1, end_ - 1});
  }

  // Whether R7 could remove a space at one of the next two plain bytes.
  bool SpaceBetweenTagsAhead() const {
    return (buf_[write_ - 1] == '<' && buf_[write_ - 2] == ' ' && buf_[write_ - 3] == '>') ||
           (buf_[write_ - 2] == '<' && buf_[write_ - 3] == ' ' && buf_[write_ - 4] == '>');
  }

  void CopyQuietRun() {
    const QuietRun run =
        skarvel::CopyQuietRun(buf_, read_, write_, checkpoint_ + 1 - read_, !InValue());
    read_ += run.length;
    write_ += run.length;
    if (run.ends_tag) {
      in_tag_ = false;
      in_declaration_ = false;
    }
  }

  void ScanProtected() {
    if (buf_[read_] != '<') {
      const std::size_t stop = checkpoint_ + 1;
      const void* next = std::memchr(buf_ + read_, '<', stop - read_);
      const std::size_t count =
          (next ? static_cast<const std::uint8_t*>(next) - buf_ : stop) - read_;
      if (write_ != read_) std::memmove(buf_ + write_, buf_ + read_, count);
      write_ += count;
      read_ += count;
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

  SKARVEL_NOINLINE bool ProtectedNameAt(std::size_t at) const {
    const std::uint8_t second = FoldToCapital(buf_[at + 1]);
    switch (FoldToCapital(buf_[at])) {
      case 'S':
        return second == 'T' ? NameAt(at, "STYLE") : second == 'C' && NameAt(at, "SCRIPT");
      case 'P':
        return second == 'R' && NameAt(at, "PRE");
      case 'A':
        return second == 'P' && NameAt(at, "APPLET");
      case 'T':
        return second == 'E' && NameAt(at, "TEXTAREA");
      default:
        return false;
    }
  }

  // STYLE, SCRIPT, PRE, APPLET and TEXTAREA elements are copied unchanged.
  bool OpensProtected() const {
    return kProtectedInitial[buf_[read_ + 1]] && ProtectedNameAt(read_ + 1);
  }

  bool ClosesProtected() const {
    return buf_[read_ + 1] == '/' && kProtectedInitial[buf_[read_ + 2]] &&
           ProtectedNameAt(read_ + 2);
  }

  // The rule chain, for the character at read_ outside protected blocks.
  // Where the character starts a run that no rule touches (see IsQuiet), the
  // run is copied in one go; the test is spelled out per class, since it is
  // the hottest branch of the scan.
  SKARVEL_ALWAYS_INLINE void ApplyRules() {
    const std::uint8_t c = buf_[read_];
    switch (kClass[c]) {
      case kPlain:
        if (SpaceBetweenTagsAhead()) break;
        CopyQuietRun();
        return;
      case kTab:
        DeleteTabs();
        return;
      case kCr:  // R2
        if (!in_tag_ && buf_[read_ + 1] == '\n') {
          DeleteRange(0, 1);
          // The indentation of the next line goes under R1 as well.
          if (read_ <= checkpoint_ && buf_[read_] == '\t') DeleteTabs();
          return;
        }
        break;
      case kSpace:
      case kEquals:
        if (buf_[read_ + 1] != ' ' && buf_[write_ - 1] != ' ' && !SpaceBetweenTagsAhead()) {
          CopyQuietRun();
        } else {
          ApplySpaceRule();
        }
        return;
      case kLess:
        if (!InValue() && OpensProtected()) {
          ++protect_depth_;
          Commit();
          frozen_ = write_;
        } else {
          ApplyTagOpening();
        }
        return;
      case kGreater:
        if (!InValue()) {
          if (buf_[write_ - 1] != ' ' && !SpaceBetweenTagsAhead()) {
            CopyQuietRun();
          } else {
            ApplyTagEnd();
          }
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
        if (in_tag_ && !in_quote_ && !in_declaration_) UpdateSingleQuote();
        break;
      default:
        break;
    }
    ApplySpaceBetweenTags();
  }

  // R1, for a whole run of tabs at once.
  void DeleteTabs() {
    std::size_t count = 1;
    while (read_ + count <= checkpoint_ && buf_[read_ + count] == '\t') ++count;
    DeleteRange(0, static_cast<std::ptrdiff_t>(count - 1));
  }

  SKARVEL_NOINLINE void UpdateSingleQuote() {
    if (in_single_quote_) {
      in_single_quote_ = false;
    } else if (EqualsBefore() != 0) {
      in_single_quote_ = true;
    }
  }

  // R3: a space or "=" takes the spaces after it, or else the one before it.
  void ApplySpaceRule() {
    if (buf_[read_ + 1] == ' ') {
      DeleteRange(1, 1);
    } else if (SpaceBeforeGoes()) {
      DeleteRange(-1, -1);
    } else {
      Commit();
    }
  }

  // Whether the character before ScanPos is a space that a rule may remove.
  bool SpaceBeforeGoes() const { return buf_[write_ - 1] == ' ' && write_ - 1 >= frozen_; }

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
  SKARVEL_NOINLINE std::size_t CommentEnd() {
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
    if (SpaceBeforeGoes()) {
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
  SKARVEL_NOINLINE void ApplyQuoteRules() {
    if (!in_quote_ && EqualsBefore() == 0) {
      Commit();  // opens no value: plain text
      return;
    }
    in_quote_ = !in_quote_;
    if (keep_next_quote_) {
      keep_next_quote_ = false;
      Commit();
    } else if (in_quote_) {
      const std::size_t close = ClosingQuoteOfBareValue();
      if (close == 0) {
        keep_next_quote_ = true;
        Commit();
      } else if (close > checkpoint_) {
        DeleteRange(0, 0);
      } else {
        // No rule touches the bytes of such a value, so they are copied here
        // and the closing quote dealt with at once.
        DeleteRange(0, 0);
        const std::size_t length = close - read_;
        std::memmove(buf_ + write_, buf_ + read_, length);
        write_ += length;
        read_ = close;
        in_quote_ = false;
        ApplyClosingQuote();
      }
    } else {
      ApplyClosingQuote();
    }
  }

  // A closing quote whose opening quote was removed goes too.
  void ApplyClosingQuote() {
    if (buf_[read_ + 1] == '/') {
      buf_[read_] = ' ';  // examined again, as a space
    } else {
      DeleteRange(0, 0);
    }
  }

  // The position of the quote that closes the value opened at read_, when
  // the value can do without its quotes; 0 when it must keep them.
  std::size_t ClosingQuoteOfBareValue() const {
    const std::uint8_t first = buf_[read_ + 1];
    if (first == '"' || first == '\'') return 0;
    std::size_t close = read_ + 1;
    while (close < end_ && !kValueStop[buf_[close]]) ++close;
    if (close == end_ || buf_[close] != '"') return 0;
    if (last_space_ <= read_) return 0;
    const std::uint8_t after = buf_[close + 1];
    if (!(IsHtmlSpace(after) || after == '>' || after == '/')) return 0;
    const std::size_t equals = EqualsBefore();
    const bool alt = FoldToCapital(buf_[equals - 3]) == 'A' &&
                     FoldToCapital(buf_[equals - 2]) == 'L' &&
                     FoldToCapital(buf_[equals - 1]) == 'T';
    return alt ? 0 : close;
  }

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
  std::size_t checkpoint_ = 0;
  std::size_t pump_at_ = 0;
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

std::size_t Compact(char* WorkText, std::size_t length, ProgressDisplay& display) {
  BlockCount = 0;
  return Scanner(WorkText, length, display).Run();
}

void Compact(std::string& WorkText, ProgressDisplay& display) {
  WorkText.resize(Compact(WorkText.data(), WorkText.size(), display));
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
    WorkBuffer WorkText;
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
    char* const text = WorkText.data.get();
    std::memcpy(text, PadHead.data(), PadHead.size());
    std::memcpy(text + WorkText.size - PadTail.size(), PadTail.data(), PadTail.size());
    const std::size_t length = Compact(text, WorkText.size, display);

    BackupPath = MakeBackupPath(path);
    const std::string_view compacted(text + PadHead.size(),
                                     length - PadHead.size() - PadTail.size());
    std::string temp_path;
    if (!file_system.WriteTempBeside(path, compacted, &temp_path, &reason)) {
      *error = texts::CannotWrite(path, reason);
      return false;
    }
    if (!file_system.MakeBackup(path, BackupPath, &reason)) {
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
