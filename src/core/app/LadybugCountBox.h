// The editing rules of the number box countBox: which keys it takes, what
// its arrows make of its text and when its text is clamped. The platforms'
// boxes report keys, steps and focus losses; the settings form answers with
// these rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace dotwander {

// Whether the box takes a key whose text is `typed` (empty for a key that
// types nothing). Digits, signs and the decimal separator may be typed, as
// may one control character below 0x20 (Backspace, Ctrl+C, ...), which the
// edit handles as editing; everything else, DEL included, is refused.
// `decimalSeparator` is in the same encoding as `typed`.
bool LadybugCountBoxTakes(std::string_view typed, std::string_view decimalSeparator);

// The text after `steps` arrow steps: the value as read, not clamped, plus
// the steps, then clamped; so a typed -5 steps up to 1 rather than to -4.
std::string LadybugCountTextAfterSteps(std::string_view text, int steps);

// The text the box shows once it has lost the focus, or nothing when the
// text stays. Only a move to another control of the dialog clamps (a popup
// menu or another window does not leave the box), and only a value outside
// the limits is rewritten: "007" or an empty box stay as they are.
std::optional<std::string> LadybugCountTextOnLeaving(std::string_view text,
                                                     NumberBoxFocusDestination destination);

}  // namespace dotwander
