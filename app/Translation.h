#pragma once

class QCoreApplication;

// Installs the catalogue of the user's language, when one is found, over the catalogue of default texts.
// Runs before any window exists, so nothing needs refreshing.
void installStartupTranslation(QCoreApplication& application);
