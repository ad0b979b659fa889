#include "console/LineBreaks.h"

std::vector<std::string_view> cutAtLineBreaks(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines.push_back(text.substr(lineStart, at - lineStart));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        lineStart = at + 1;
    }
    if (lineStart < text.size())
        lines.push_back(text.substr(lineStart));
    return lines;
}
