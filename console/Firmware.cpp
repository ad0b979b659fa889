#include "app/Unit1.h"

void TForm1::findFirmware() {}
void TForm1::btnBrowseClick() {}
void TForm1::btnChangeClick() {}
