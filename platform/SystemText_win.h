#pragma once

#include <string>

// The program's byte strings are in the system code page; the system's wide functions take UTF-16.

std::wstring wideText(const std::string& systemBytes);

std::string systemBytes(const std::wstring& text);

// The system's words for a Win32 error code, such as "Access is denied.", in the system code page and without the
// line break the system ends them with.
std::string systemErrorText(unsigned long error);
