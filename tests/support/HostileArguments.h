#pragma once

#include <string>
#include <vector>

// Arguments a shell would take apart or a careless quoting would change.
inline const std::vector<std::string> kHostileArguments = {
    "",
    " ",
    "two words",
    "tab\there",
    "\t",
    "\"",
    "\"\"",
    "say \"hi\"",
    "trailing\\",
    "trailing space\\",
    "two trailing\\\\",
    "odd run \\\\\\",
    "\\\\\"",
    "back\\\"quote",
    "back\\\\\"quotes",
    "C:\\Program Files\\esptool\\",
    "\\\\server\\share",
    "$(touch pwned)",
    "a;b",
    "a|b",
    "a&b",
    "`id`",
    "*.bin",
    "'single'",
    "caf\xc3\xa9 \xe2\x9c\x93",
    "--port",
};
