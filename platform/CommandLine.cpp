#include "platform/CommandLine.h"

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool needsQuotes(const std::string& argument) {
    return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
}

// The program name follows a rule of its own: quotes only group, backslashes are plain characters (a
// file name holds no double quote).
std::string quoteProgram(const std::string& program) {
    return program.find_first_of(" \t") == std::string::npos ? program : '"' + program + '"';
}

std::string readProgram(const std::string& line, size_t& at) {
    std::string program;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isBlank(c))
            break;
        else
            program += c;
    }
    return program;
}

// Backslashes are plain characters unless a double quote follows them: then each pair stands for one
// backslash, and an odd one out makes the quote a plain character instead of a start or end of quoting.
std::string readArgument(const std::string& line, size_t& at) {
    std::string argument;
    bool quoted = false;
    while (at < line.size()) {
        size_t backslashes = 0;
        for (; at < line.size() && line[at] == '\\'; ++at)
            ++backslashes;
        if (at < line.size() && line[at] == '"') {
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                argument += '"';
            } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                // Two quotes inside quoting are one plain quote; quoteArgument never writes them.
                argument += '"';
                ++at;
            } else {
                quoted = !quoted;
            }
            ++at;
            continue;
        }
        argument.append(backslashes, '\\');
        if (at == line.size() || (!quoted && isBlank(line[at])))
            break;
        argument += line[at++];
    }
    return argument;
}
} // namespace

std::string quoteArgument(const std::string& argument) {
    if (!needsQuotes(argument))
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // Doubled, so that the closing quote stays a closing quote.
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

std::string joinCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = quoteProgram(program);
    for (const std::string& argument : arguments)
        line += ' ' + quoteArgument(argument);
    return line;
}

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    if (commandLine.empty())
        return words;
    size_t at = 0;
    words.push_back(readProgram(commandLine, at));
    for (;;) {
        while (at < commandLine.size() && isBlank(commandLine[at]))
            ++at;
        if (at == commandLine.size())
            return words;
        words.push_back(readArgument(commandLine, at));
    }
}
