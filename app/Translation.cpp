#include "app/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace {
const QString kCatalogueName = QStringLiteral("flashdock");

// Embedded catalogues first; then those installed beside the program, which can add languages.
QStringList catalogueFolders() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {QStringLiteral(":/i18n"), programFolder + QStringLiteral("/translations"),
            programFolder + QStringLiteral("/../share/flashdock/translations")};
}

bool loadFromAnyFolder(QTranslator& translator, const QLocale* locale) {
    for (const QString& folder : catalogueFolders()) {
        const bool loaded = locale != nullptr ? translator.load(*locale, kCatalogueName, QStringLiteral("_"), folder)
                                              : translator.load(kCatalogueName + QStringLiteral("_en"), folder);
        if (loaded)
            return true;
    }
    return false;
}
} // namespace

void installStartupTranslation(QCoreApplication& application) {
    // Id-based texts show their ids without a catalogue, so the default texts come from one as well.
    auto* defaults = new QTranslator(&application);
    if (loadFromAnyFolder(*defaults, nullptr))
        QCoreApplication::installTranslator(defaults);
    const QLocale userLocale = QLocale::system();
    auto* translation = new QTranslator(&application);
    if (loadFromAnyFolder(*translation, &userLocale))
        QCoreApplication::installTranslator(translation);
}
