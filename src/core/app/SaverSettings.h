// The three settings, kept between runs in the platform's settings store
// and, while the program runs, in the settings dialog's controls.
#pragma once

#include "platform.h"

namespace dotwander {

// The settings before any are stored: on top, loaded on start-up, five
// ladybugs.
inline constexpr bool kDefaultOnTop = true;
inline constexpr bool kDefaultStartup = true;
inline constexpr int kDefaultLadybugCount = 5;

// Puts the default settings into the dialog's controls.
void ShowDefaultSettings(SettingsDialog& dialog);

// Reads "StartUp", "OnTop" and "Flies", in this order, into the dialog's
// controls; an absent value leaves its control as it is, and so does a
// store that cannot be opened. A value of the wrong type or too long throws
// SettingsError naming it, after the values before it have been applied.
void LoadSettings(Platform& platform, SettingsDialog& dialog);

// Writes "OnTop", "Startup" and "Flies" from the controls, in this order,
// then commits. Throws SettingsError naming the value that could not be
// written, or "OnTop" when the store cannot be opened or committed.
void SaveSettings(Platform& platform, const SettingsDialog& dialog);

// The same with a store already open.
void LoadSettings(SettingsStore& store, SettingsDialog& dialog);
void SaveSettings(SettingsStore& store, const SettingsDialog& dialog);

}  // namespace dotwander
