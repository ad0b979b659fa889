#pragma once

#include <QObject>
#include <QTranslator>

class QCoreApplication;
class QLocale;

// The catalogue of a language, when one is found, over the catalogue of default texts, installed for as long
// as the object lives (a translator removes itself when it goes).
class Translation : public QObject {
public:
    explicit Translation(const QLocale& locale, QObject* parent = nullptr);

private:
    QTranslator defaults_;
    QTranslator language_;
};

// The user's language for the whole run. Runs before any window exists, so nothing needs refreshing.
void installStartupTranslation(QCoreApplication& application);
