// Text for whoever started the program from a terminal. Each text is
// flushed at once, so that it comes before anything the program does next
// (an exit included) and in order with what a child process writes.
#pragma once

#include <string>

namespace dotwander {

void WriteToStandardOutputNow(const std::string& text);
void WriteToStandardErrorNow(const std::string& text);

}  // namespace dotwander
