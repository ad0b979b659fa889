// Linked into every child program the Windows tests start. The runtime opens the standard streams in text
// mode, which would write each "\n" as "\r\n"; in binary mode the children write exactly the bytes the
// tests expect, as on Linux.
#include <fcntl.h>
#include <io.h>

#include <initializer_list>

namespace {
const bool binary = [] {
    for (const int stream : {0, 1, 2})
        _setmode(stream, _O_BINARY);
    return true;
}();
} // namespace
