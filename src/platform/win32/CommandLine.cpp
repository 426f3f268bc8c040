#include "CommandLine.h"

#include <cstddef>

namespace dotwander {
namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads the token that starts at or after `position` and moves `position`
// past it.
std::string NextToken(std::string_view line, std::size_t& position) {
  for (;;) {
    while (position < line.size() && IsSeparator(line[position])) ++position;
    if (line.substr(position, 2) != "\"\"") break;
    position += 2;
  }
  std::string token;
  while (position < line.size() && !IsSeparator(line[position])) {
    if (line[position] != '"') {
      token += line[position++];
      continue;
    }
    ++position;
    while (position < line.size() && line[position] != '"') token += line[position++];
    if (position < line.size()) ++position;
  }
  return token;
}

}  // namespace

std::string FirstCommandLineArgument(std::string_view commandLine) {
  std::size_t position = 0;
  NextToken(commandLine, position);  // the program's own name
  return NextToken(commandLine, position);
}

}  // namespace dotwander
