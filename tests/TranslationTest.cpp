/*
 * Runs one test body per language and checks which texts follow the locale. Each LanguageCase
 * supplies a locale and the wording expected from form widgets and from a free function, while the
 * chip captions are compared with fixed English text.
 */
#include "app/Translation.h"
#include "console/ResourceStrings.h"
#include "tests/support/FormFixture.h"
#include "tests/support/NamedCase.h"

#include <QLocale>

namespace {

struct LanguageCase : NamedCase<LanguageCase> {
    QLocale locale;
    QString flashCaption;
    QString eraseHint;
    QString status;
    QString portMessage;
};

class TranslationTest : public FormFixture, public testing::WithParamInterface<LanguageCase> {};

TEST_P(TranslationTest, TranslatesTextsAndLayoutsButNotTheChipCaptions) {
    // Built before the form and alive until the test ends, so form creation and the later
    // choosecomport() call both happen under it.
    const Translation translation(GetParam().locale);
    TForm1& form = createForm();

    EXPECT_EQ(form.btnStart->text(), GetParam().flashCaption);
    // Only the start of the tooltip is compared, up to and including its blank line.
    EXPECT_TRUE(form.btnErase->toolTip().startsWith(GetParam().eraseHint));
    EXPECT_EQ(form.lblStatut->text(), GetParam().status);
    EXPECT_EQ(unit1::choosecomport(), GetParam().portMessage);
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address :");
    EXPECT_EQ(form.lblFlashSize->text(), "Flash Size : ");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID :");
}

// German expects the English wording, which pins the fallback for a locale without a catalogue.
INSTANTIATE_TEST_SUITE_P(Languages, TranslationTest,
                         testing::Values(LanguageCase{"French", QLocale(QLocale::French, QLocale::France), "Flasher",
                                                      "Effacer l'ESP\r\n\r\n", "ARRÊTÉ", "Choisissez un port com"},
                                         LanguageCase{"German, which has no catalogue",
                                                      QLocale(QLocale::German, QLocale::Germany), "Flash",
                                                      "Erase the ESP\r\n\r\n", "STOPPED", "Choose a com port"}));

} // namespace
