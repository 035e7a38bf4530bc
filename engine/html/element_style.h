// What a page's CSS does to each of its elements, in the terms the scan
// asks in: by the element's name, its CLASS and ID attributes and its STYLE
// attribute.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/css/whitespace_style.h"
#include "engine/elements.h"

namespace skarvel::html {

class ElementStyle {
 public:
  // `style` must outlive it.
  explicit ElementStyle(const css::WhitespaceStyle& style);

  // Whether the CSS may make any element inline-level, or make it keep its whitespace.
  bool EveryElementInline() const { return every_inline_; }
  bool EveryElementKeeps() const { return every_keeps_; }

  // By the element's name, as the scan knows it.
  bool InlineByName(const ElementInfo& element) const { return inline_ids_[element.id]; }
  bool KeepsById(const ElementInfo& element) const { return keeping_ids_[element.id]; }
  // For the names the scan gives no id, by the name in lower case.
  bool KeepsPlainNames() const { return !keeping_plain_.empty(); }
  bool KeepsPlainName(std::string_view name) const { return keeping_plain_.contains(name); }

  // The classes and IDs that may make an element inline-level, or keep its whitespace.
  const css::Subjects& InlineSubjects() const { return *inline_level_; }
  const css::Subjects& KeepingSubjects() const { return *keeping_; }
  // By the values of its CLASS and ID attributes, as they stand in the page.
  bool InlineByAttributes(std::string_view class_value, std::string_view id_value) const;
  bool KeepsByAttributes(std::string_view class_value, std::string_view id_value) const;

 private:
  static bool Matches(const css::Subjects& subjects, std::string_view class_value,
                      std::string_view id_value);

  bool every_inline_ = false;
  bool every_keeps_ = false;
  // By the scan's id of an element's name; names it gives no id are inline
  // elements already, and are looked up by name only for keeping whitespace.
  std::array<bool, 256> inline_ids_{};
  std::array<bool, 256> keeping_ids_{};
  std::set<std::string, std::less<>> keeping_plain_;
  // The style's own, which outlives this.
  const css::Subjects* inline_level_ = nullptr;
  const css::Subjects* keeping_ = nullptr;
};

}  // namespace skarvel::html
