// Feeds arbitrary text to the INI document: the file's text up to the first
// NUL, then "name=value" edits separated by NULs (the program's own three
// when none is given). Reading and writing back keeps the text; each value
// set reads back, before and after a new parse; an edit changes or adds one
// line above the first section and nothing else (an unfinished last line
// only gets its line end), and the byte-order mark stays first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "settings/IniDocument.h"

namespace {

using dotwander::IniDocument;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of `text`, each with its line end, split here rather than by the
// document, so that the two do not share a mistake.
std::vector<std::string_view> LinesWithEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::string_view WithoutEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool IsSection(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && line[first] == '[';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A name a key line can have: what the store is asked for. Not one that
// starts with the byte-order mark, which put first would be read as the mark.
bool IsKeyName(std::string_view name) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  if (name.starts_with(kByteOrderMark)) return false;
  if (name.front() == ';' || name.front() == '#' || name.front() == '[') return false;
  return name.find_first_of("=\n") == std::string_view::npos;
}

// A value as written: one line, without the blanks a read takes off.
bool IsValue(std::string_view value) {
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) return false;
  return value.find('\n') == std::string_view::npos;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `after` is `before` with one line changed or added above the first
// section, and, when the line was added after an unfinished last line,
// that line finished.
void CheckOneLineChanged(std::string_view before, std::string_view after) {
  const bool mark = before.starts_with(kByteOrderMark);
  FUZZ_CHECK(after.starts_with(kByteOrderMark) == mark);
  if (mark) {
    before.remove_prefix(kByteOrderMark.size());
    after.remove_prefix(kByteOrderMark.size());
  }
  const std::vector<std::string_view> old = LinesWithEnds(before);
  const std::vector<std::string_view> now = LinesWithEnds(after);
  std::size_t firstSection = old.size();
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (IsSection(old[i])) {
      firstSection = i;
      break;
    }
  }
  // The first line that differs is the one edited.
  std::size_t edited = 0;
  while (edited < old.size() && edited < now.size() && old[edited] == now[edited]) ++edited;
  if (now.size() == old.size()) {
    FUZZ_CHECK(edited < firstSection);
    for (std::size_t i = edited + 1; i < old.size(); ++i) FUZZ_CHECK(old[i] == now[i]);
    return;
  }
  FUZZ_CHECK(now.size() == old.size() + 1);
  if (edited + 1 == old.size() && !old.back().ends_with('\n') &&
      WithoutEnd(old.back()) == WithoutEnd(now[edited]) && now[edited].ends_with('\n')) {
    // The unfinished last line got its end, and the new line came after it.
    FUZZ_CHECK(firstSection == old.size());
    return;
  }
  FUZZ_CHECK(edited <= firstSection);
  for (std::size_t i = edited; i < old.size(); ++i) FUZZ_CHECK(old[i] == now[i + 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  std::vector<std::pair<std::string_view, std::string_view>> edits;
  if (nul == std::string_view::npos) {
    edits = {{"OnTop", "1"}, {"Startup", "1"}, {"Flies", "5"}};
  } else {
    std::string_view rest = input.substr(nul + 1);
    while (!rest.empty()) {
      const std::string_view edit = rest.substr(0, rest.find('\0'));
      rest.remove_prefix(std::min(rest.size(), edit.size() + 1));
      const auto equals = edit.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view name = edit.substr(0, equals);
      const std::string_view value = edit.substr(equals + 1);
      if (IsKeyName(name) && IsValue(value)) edits.emplace_back(name, value);
    }
  }

  IniDocument document = IniDocument::Parse(text);
  FUZZ_CHECK(document.Text() == text);
  std::vector<std::pair<std::string_view, std::string_view>> done;
  for (const auto& edit : edits) {
    const auto [name, value] = edit;
    const std::string before = document.Text();
    document.SetValue(name, value);
    const std::string after = document.Text();
    FUZZ_CHECK(document.Value(name) == value);
    if (before != after) CheckOneLineChanged(before, after);
    std::erase_if(done, [&](const auto& old) { return SameIgnoringCase(old.first, edit.first); });
    done.push_back(edit);
    const IniDocument reread = IniDocument::Parse(after);
    FUZZ_CHECK(reread.Text() == after);
    for (const auto& [doneName, doneValue] : done) {
      FUZZ_CHECK(document.Value(doneName) == doneValue);
      FUZZ_CHECK(reread.Value(doneName) == doneValue);
    }
  }
  return 0;
}
