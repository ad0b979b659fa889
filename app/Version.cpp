#include "app/Unit1.h"

void TForm1::versionSoft() {}
void TForm1::btnAboutClick() {}
