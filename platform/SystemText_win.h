#pragma once

#include <string>

// The program's byte strings are in the system code page; the system's wide functions take UTF-16.

std::wstring wideText(const std::string& systemBytes);

std::string systemBytes(const std::wstring& text);
