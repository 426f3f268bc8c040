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
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A line as the parser sees it: the BOM of the file's first line is not part
// of its key.
std::string_view Content(const std::string& line, std::size_t index) {
  std::string_view view = line;
  if (index == 0 && view.starts_with(kByteOrderMark)) view.remove_prefix(kByteOrderMark.size());
  return view;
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
  return Trim(trimmed.substr(0, equals));
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  while (!text.empty()) {
    const auto end = text.find('\n');
    document.lines_.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  if (!document.lines_.empty() && document.lines_.front().ends_with('\r')) {
    document.windowsLineEnds_ = true;
  }
  return document;
}

std::optional<std::size_t> IniDocument::FindKeyLine(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = Content(lines_[i], i);
    if (IsSectionHeader(line)) break;
    const auto key = KeyOf(line);
    if (key && EqualIgnoringCase(*key, name)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view name) const {
  const auto index = FindKeyLine(name);
  if (!index) return std::nullopt;
  const std::string& line = lines_[*index];
  return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
}

std::size_t IniDocument::InsertionPoint() const {
  std::optional<std::size_t> lastKey;
  std::size_t firstSection = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = Content(lines_[i], i);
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
  while (point > 0 && firstSection < lines_.size() && !Trim(lines_[point - 1]).empty()) --point;
  return point;
}

void IniDocument::SetValue(std::string_view name, std::string_view value) {
  if (const auto index = FindKeyLine(name)) {
    std::string& line = lines_[*index];
    const bool hadCarriageReturn = line.ends_with('\r');
    // Keep the layout up to the old value: name, equals sign and blanks.
    const auto valueStart = line.find_first_not_of(" \t", line.find('=') + 1);
    if (valueStart != std::string::npos) line.erase(valueStart);
    if (hadCarriageReturn && line.ends_with('\r')) line.pop_back();
    line.append(value);
    if (hadCarriageReturn) line.push_back('\r');
    return;
  }
  std::string line(name);
  line.append("=").append(value);
  if (windowsLineEnds_) line.push_back('\r');
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(InsertionPoint()), std::move(line));
}

std::string IniDocument::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\n");
  return text;
}

}  // namespace dotwander
