#pragma once

#include <string_view>
#include <vector>

// The text cut at every CR, LF or CR LF, as the window numbers the tool's lines: each piece before a break is a
// line, even an empty one; the piece after the last break counts only if it is not empty. The lines are views
// into the text.
std::vector<std::string_view> cutAtLineBreaks(std::string_view text);
