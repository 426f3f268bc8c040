/*
 * Writes a text to either standard stream and empties stdio's buffer straight away, through one
 * shared helper.
 */
#include "process/Console.h"

#include <cstdio>

namespace dotwander {
namespace {

void WriteNow(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteToStandardOutputNow(const std::string& text) { WriteNow(stdout, text); }
void WriteToStandardErrorNow(const std::string& text) { WriteNow(stderr, text); }

}  // namespace dotwander
