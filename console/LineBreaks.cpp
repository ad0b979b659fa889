/*
 * Carries two things between chunks: the unfinished line and whether the last chunk ended in CR.
 * Text must go through feed in order, then finish, which hands over the tail and resets both for
 * another text.
 */
#include "console/LineBreaks.h"

#include <algorithm>
#include <utility>

LineScanner::LineScanner(std::size_t longestKept) : longestKept_(longestKept) {}

void LineScanner::feed(std::string_view chunk, const LineHandler& onLine) {
    if (chunk.empty())
        return;
    // After "a\r", the chunk "\nb" starts at 1, so its LF makes no extra empty line. An empty
    // chunk returns earlier and leaves the flag set.
    std::size_t at = std::exchange(endedWithCR_, false) && chunk.front() == '\n' ? 1 : 0;
    while (at < chunk.size()) {
        std::size_t lineBreak = chunk.find_first_of("\r\n", at);
        keep(chunk.substr(at, lineBreak == std::string_view::npos ? std::string_view::npos : lineBreak - at));
        if (lineBreak == std::string_view::npos)
            return;
        onLine(openLine_);
        openLine_.clear();
        if (chunk[lineBreak] == '\r') {
            if (lineBreak + 1 == chunk.size())
                endedWithCR_ = true;
            else if (chunk[lineBreak + 1] == '\n')
                ++lineBreak;
        }
        at = lineBreak + 1;
    }
}

void LineScanner::finish(const LineHandler& onLine) {
    if (!openLine_.empty())
        onLine(openLine_);
    openLine_.clear();
    endedWithCR_ = false;
}

void LineScanner::keep(std::string_view piece) {
    // Capping the subtrahend keeps the unsigned result from wrapping; with 5 kept and 3 held, room
    // is 2.
    const std::size_t room = longestKept_ - std::min(longestKept_, openLine_.size());
    openLine_.append(piece.substr(0, room));
}

std::vector<std::string> cutAtLineBreaks(std::string_view text) {
    std::vector<std::string> lines;
    LineScanner scanner;
    const LineScanner::LineHandler collect = [&lines](std::string_view line) { lines.emplace_back(line); };
    scanner.feed(text, collect);
    scanner.finish(collect);
    return lines;
}
