#include "app/Unit1.h"
#include "tests/support/ScriptedPlatform.h"

#include <QFile>
#include <QTemporaryDir>

#include "bench/WindowBenchmarks.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kImages = 10000;
constexpr int kOtherFiles = 10000;

void createFiles(const QTemporaryDir& folder, const char* pattern, int count) {
    for (int number = 0; number < count; ++number) {
        QFile file(folder.filePath(QString::asprintf(pattern, number)));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
}

// A rebuild of the firmware list over a folder of 20,000 entries, half of them images: the search and the
// refill of the firmware box.
void BM_FindFirmwareInLargeFolder(benchmark::State& state) {
    QTemporaryDir folder;
    createFiles(folder, "firmware-%05d.bin", kImages);
    createFiles(folder, "notes-%05d.txt", kOtherFiles);
    ScriptedPlatform scripted;
    const PlatformOverride quietDialogs(scripted);
    // The working folder is where the first search looks.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    TForm1 form;
    QDir::setCurrent(before);

    for (auto _ : state)
        form.findFirmware();

    if (form.cbbFirmware->count() != kImages)
        state.SkipWithError("the box does not list every image");
}
BENCHMARK(BM_FindFirmwareInLargeFolder)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
