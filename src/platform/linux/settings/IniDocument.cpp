/*
 * Splits the text into lines, each stored apart from its line end, and joins them again unchanged,
 * so an edit touches just the line it is about. Nothing is indexed: reading and writing a value
 * both scan from the top through the same key search, which stops at the first section header. A
 * write to an unknown key inserts a line instead, at a place and with a line end worked out from
 * the lines already there.
 */
#include "settings/IniDocument.h"

#include <algorithm>

namespace dotwander {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Folds ASCII letters alone, so the result does not depend on the locale and bytes of UTF-8 text
  // must match exactly.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsSectionHeader(std::string_view line) { return Trim(line).starts_with('['); }

// The key of a "key = value" line, or nothing for comments, blanks and
// anything else without an equals sign.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
      trimmed.front() == '[') {
    return std::nullopt;
  }
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // A line such as "=3" yields an empty key, not nothing, and so still counts as a key line.
  return Trim(trimmed.substr(0, equals));
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  if (text.starts_with(kByteOrderMark)) {
    document.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const bool finished = newline != std::string_view::npos;
    // "a=1\r\nb=2" becomes {"a=1", "\r\n"} and {"b=2", ""}. A text that ends in a newline gets no
    // extra empty line, so joining the lines gives back the same bytes.
    std::string_view content = text.substr(0, newline);
    text.remove_prefix(finished ? newline + 1 : text.size());
    std::string end = finished ? "\n" : "";
    if (content.ends_with('\r')) {
      content.remove_suffix(1);
      end.insert(0, "\r");
    }
    document.lines_.push_back({std::string(content), std::move(end)});
  }
  return document;
}

std::optional<std::size_t> IniDocument::FindKeyLine(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i].content;
    if (IsSectionHeader(line)) break;
    const auto key = KeyOf(line);
    if (key && EqualIgnoringCase(*key, name)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view name) const {
  const auto index = FindKeyLine(name);
  if (!index) return std::nullopt;
  const std::string& line = lines_[*index].content;
  // Cuts at the first equals sign, as KeyOf does: "a=b=c" has the value "b=c".
  return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
}

std::size_t IniDocument::InsertionPoint() const {
  std::optional<std::size_t> lastKey;
  std::size_t firstSection = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i].content;
    if (IsSectionHeader(line)) {
      firstSection = i;
      break;
    }
    if (KeyOf(line)) lastKey = i;
  }
  if (lastKey) return *lastKey + 1;
  // No top-level key yet: go above the comments that introduce the first
  // section, since they belong to it.
  std::size_t point = firstSection;
  // With the lines "# top", "", "; about s", "[s]" the point moves from 3 to 2, just below the
  // blank line. Without a section the loop does not run and the new key goes at the end.
  while (point > 0 && firstSection < lines_.size() && !Trim(lines_[point - 1].content).empty()) {
    --point;
  }
  return point;
}

std::string IniDocument::NewLineEnd() const {
  // A file of one unfinished line, "Flies=3\r", has chosen too.
  if (!lines_.empty() && lines_.front().end.starts_with('\r')) return "\r\n";
  return "\n";
}

void IniDocument::SetValue(std::string_view name, std::string_view value) {
  if (const auto index = FindKeyLine(name)) {
    std::string& line = lines_[*index].content;
    // Keep the layout up to the old value: name, equals sign and blanks.
    const auto valueStart = line.find_first_not_of(" \t", line.find('=') + 1);
    // "Flies = 3" is cut to "Flies = " and then gets the new value. After "Flies=" there is
    // nothing to cut, and the value is simply appended.
    if (valueStart != std::string::npos) line.erase(valueStart);
    line.append(value);
    return;
  }
  const std::string end = NewLineEnd();
  const std::size_t point = InsertionPoint();
  // Only the last line can be unfinished; a line after it needs its end.
  if (point == lines_.size() && !lines_.empty() && !lines_.back().end.ends_with('\n')) {
    // A lone "\r" is completed to "\r\n"; an empty end takes the file's own. Without this the new
    // key would run on from the last line's text.
    lines_.back().end = lines_.back().end.empty() ? end : "\r\n";
  }
  Line line{std::string(name), end};
  line.content.append("=").append(value);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(point), std::move(line));
}

std::string IniDocument::Text() const {
  std::string text;
  if (byteOrderMark_) text.append(kByteOrderMark);
  for (const Line& line : lines_) text.append(line.content).append(line.end);
  return text;
}

}  // namespace dotwander
