#pragma once

#include <string>
#include <vector>

// One command line from a program and its arguments, and back, by the rules with which the Microsoft C
// runtime splits a command line into arguments. Joining and splitting are exact inverses, so every
// argument reaches the child as one argument with its text unchanged, on Windows and elsewhere alike.

// The argument as written on a command line: unchanged unless it is empty or holds a blank, a tab or a
// double quote; then enclosed in double quotes, with backslash escapes where a quote follows.
std::string quoteArgument(const std::string& argument);

// The program, then one blank and the quoted argument for each argument in order.
std::string joinCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// The program and the arguments a command line holds; none for an empty line.
std::vector<std::string> splitCommandLine(const std::string& commandLine);
