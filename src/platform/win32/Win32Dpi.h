// The DPI of monitors and windows, through functions that newer systems
// add (Windows 8.1, 10). They are looked up when first used, so the program
// still starts where they are missing and falls back on the system DPI,
// which is all such a system knows.
#pragma once

#include <windows.h>

namespace dotwander {

// The DPI at which everything is laid out: 100 % scaling.
constexpr int kDefaultDpi = 96;

// The DPI the system gave the process at its start.
int SystemDpi();
// The monitor's effective DPI (its scaling times 96).
int MonitorDpi(HMONITOR monitor);
// The DPI of the monitor the window is on (for a window of a per-monitor
// aware process), as the window last heard of it.
int WindowDpi(HWND window);

// AdjustWindowRectEx for a window at `dpi`: caption and borders grow with it.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi);
// GetSystemMetrics for a window at `dpi`.
int SystemMetricForDpi(int index, int dpi);

// Stops the dialog manager of Windows 10 1703 and later from rescaling the
// dialog's fonts and controls by its own rules when the DPI changes: the
// dialog lays itself out.
void KeepDialogLayoutToItself(HWND dialog);

// Scales a length given at 96 DPI to `dpi`, rounding to the nearest pixel.
inline int ScaleForDpi(int length, int dpi) { return MulDiv(length, dpi, kDefaultDpi); }

}  // namespace dotwander
