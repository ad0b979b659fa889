// Prints what Flashdock says before a tool run on the port given as its argument: the message that takes
// the place of the run, or "may start". Started as another user, it checks that user's access for real.
#include "app/Translation.h"
#include "console/PortAccess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: port_access PORT\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    installStartupTranslation(application);
    const std::optional<QString> refusal = portAccessRefusal({"--port", QByteArray(argv[1])});
    std::printf("%s\n", refusal ? refusal->toLocal8Bit().constData() : "may start");
    return 0;
}
