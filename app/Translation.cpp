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

Translation::Translation(const QLocale& locale, QObject* parent) : QObject(parent) {
    // Id-based texts show their ids without a catalogue, so the default texts come from one as well.
    if (loadFromAnyFolder(defaults_, nullptr))
        QCoreApplication::installTranslator(&defaults_);
    if (loadFromAnyFolder(language_, &locale))
        QCoreApplication::installTranslator(&language_);
}

void installStartupTranslation(QCoreApplication& application) {
    new Translation(QLocale::system(), &application);
}
