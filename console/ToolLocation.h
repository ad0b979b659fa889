#pragma once

#include <QByteArray>

#include <optional>

// Where the flashing tool is: the file named as the tool in the current working folder, else the tool the user
// installed on the search path. What to start it by: the file's name in the working folder, or the full path of
// the installed tool. Nothing when there is neither.
std::optional<QByteArray> locateTool(const QByteArray& toolName);
