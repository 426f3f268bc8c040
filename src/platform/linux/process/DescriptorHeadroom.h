// Whether the process may open the file descriptors it will need later.
// Checked at the start so that a low limit (ulimit -n) ends the program
// there, rather than leaving it running without its settings, without a way
// to save them, or without its key watch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace dotwander {

// What the program opens after its start: the two X connections, Qt's
// wake-ups and threads, fonts, plug-ins, the settings file and the save.
// Under Xvfb it runs fully with 7 free; twice that leaves room for what a
// desktop session adds (D-Bus, input methods).
inline constexpr std::size_t kDescriptorsNeeded = 16;

// Nothing when kDescriptorsNeeded more can be opened (tried by duplicating
// `anyOpenDescriptor`, and closed again), else the reason for the user.
std::optional<std::string> DescriptorShortage(int anyOpenDescriptor);

}  // namespace dotwander
