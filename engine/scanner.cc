#include "engine/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "engine/quiet_run.h"

#if defined(__GNUC__)
#define SKARVEL_ALWAYS_INLINE [[gnu::always_inline]] inline
#define SKARVEL_NOINLINE [[gnu::noinline]]
#else
#define SKARVEL_ALWAYS_INLINE inline
#define SKARVEL_NOINLINE
#endif

namespace skarvel {

namespace {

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
        end_(length - kPadTail.size()),
        read_(kPadHead.size()),
        write_(kPadHead.size()),
        frozen_(kPadHead.size()),
        display_(display) {
    for (std::size_t i = end_; i > read_; --i) {
      if (buf_[i - 1] == ' ') {
        last_space_ = i - 1;
        break;
      }
    }
  }

  ScanResult Run() {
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
    std::memcpy(buf_ + write_, kPadTail.data(), kPadTail.size());
    return {write_ + kPadTail.size(), blocks_};
  }

 private:
  // Removes the characters at pos + p through pos + q. As after any
  // deletion the scan position moves back by one, so the next iteration
  // examines the character that now follows the one before pos: the same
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

  // The progress value is floor(11 * pos / L). Rather than divide at every
  // position, keep the value the next step needs: it is reached when the
  // deficit next * (L - pos) - (11 - next) * pos falls to 0 or below.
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
      ProgressStep();
      deficit = StepDeficit();
    }
    const std::size_t safe = static_cast<std::size_t>((deficit - 1) / 11);
    checkpoint_ = std::min({read_ + safe, pump_at_ - 1, end_ - 1});
  }

  void ProgressStep() {
    ++blocks_;
    display_.DrawBlock(blocks_);
    display_.PumpEvents();
  }

  // Whether the space between two tags could go at one of the next two plain bytes.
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
      case kCr:  // a line break outside tags goes
        if (!in_tag_ && buf_[read_ + 1] == '\n') {
          DeleteRange(0, 1);
          // The indentation of the next line goes with it, as tabs do.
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

  // Tabs go, a whole run at once.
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

  // A space or "=" takes the spaces after it, or else the one before it.
  void ApplySpaceRule() {
    if (buf_[read_ + 1] == ' ') {
      DeleteRange(1, 1);
    } else if (SpaceBeforeGoes()) {
      DeleteRange(-1, -1);
    } else {
      Commit();
    }
  }

  // Whether the character before pos is a space that a rule may remove.
  bool SpaceBeforeGoes() const { return buf_[write_ - 1] == ' ' && write_ - 1 >= frozen_; }

  // A comment goes whole; a tag opens.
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

  // A tag ends.
  void ApplyTagEnd() {
    in_tag_ = false;
    in_declaration_ = false;
    if (SpaceBeforeGoes()) {
      DeleteRange(-1, -1);
    } else {
      Commit();
    }
  }

  // The space in "> <" goes once the character after the "<" is passed.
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

  // A double quote inside a tag.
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
  int blocks_ = 0;
  ProgressDisplay& display_;
};

}  // namespace

ScanResult Compact(char* text, std::size_t length, ProgressDisplay& display) {
  return Scanner(text, length, display).Run();
}

std::string CompactText(std::string_view content, ProgressDisplay& display) {
  std::string text;
  text.reserve(kPadHead.size() + content.size() + kPadTail.size());
  text.append(kPadHead).append(content).append(kPadTail);
  const ScanResult result = Compact(text.data(), text.size(), display);
  return text.substr(kPadHead.size(), result.length - kPadHead.size() - kPadTail.size());
}

std::string CompactText(std::string_view content) {
  NoProgress none;
  return CompactText(content, none);
}

}  // namespace skarvel
