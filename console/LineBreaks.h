#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Cuts text that arrives in chunks into lines at every CR, LF or CR LF, as the window numbers the tool's lines,
// whatever the chunk boundaries: a CR that ends one chunk and the LF that starts the next are one break. Each
// piece before a break is a line, even an empty one; the piece after the last break counts only if it is not
// empty.
class LineScanner {
public:
    // A line, valid only during the call.
    using LineHandler = std::function<void(std::string_view line)>;

    // Of a longer line only its first `longestKept` bytes are kept and handed over.
    explicit LineScanner(std::size_t longestKept = std::numeric_limits<std::size_t>::max());

    // Hands over each line this chunk ends.
    void feed(std::string_view chunk, const LineHandler& onLine);
    // The text has ended: the line still open is handed over, unless it is empty.
    void finish(const LineHandler& onLine);
    // The line begun and not yet ended, as far as it is kept.
    const std::string& openLine() const { return openLine_; }

private:
    void keep(std::string_view piece);

    std::size_t longestKept_;
    std::string openLine_;
    bool endedWithCR_ = false; // an LF at the start of the next chunk belongs to that break
};

// The whole text cut into lines.
std::vector<std::string> cutAtLineBreaks(std::string_view text);
