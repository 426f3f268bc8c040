// The text of a small INI file, of which only the top-level keys (those
// above the first [section]) are read or changed. Every other line, comments
// and keys this program does not know included, is kept exactly as it was,
// so that saving never loses what someone else wrote into the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotwander {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);

  // The value of the first top-level key whose name equals `name` without
  // regard to case, with the blanks around it removed.
  std::optional<std::string> Value(std::string_view name) const;
  // Replaces that value, keeping the stored spelling of the name and the
  // layout of the line, or adds "name=value" after the last top-level key,
  // with the line end of the file's first line.
  void SetValue(std::string_view name, std::string_view value);

  // The text as parsed, with the changes made since: unchanged lines keep
  // their bytes and their line ends, the byte-order mark stays first.
  std::string Text() const;

 private:
  struct Line {
    std::string content;
    std::string end;  // "\n", "\r\n", or, on the last line only, "" or "\r"
  };

  std::optional<std::size_t> FindKeyLine(std::string_view name) const;
  std::size_t InsertionPoint() const;
  std::string NewLineEnd() const;

  // A UTF-8 byte-order mark heads the file (as some Windows editors save
  // it): it belongs to no line, so that a line put first goes after it.
  bool byteOrderMark_ = false;
  std::vector<Line> lines_;
};

}  // namespace dotwander
