#pragma once

#include <windows.h>

#include <string>

// Starts this program once more with `argument`, its standard input, output and error this program's own, and fills
// `started`, whose handles the caller closes. Returns whether it started.
bool startCopyOfSelf(const std::wstring& argument, PROCESS_INFORMATION& started);
