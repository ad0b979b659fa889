#include "app/Unit1.h"

void TForm1::btnStartClick() {}
void TForm1::btnEraseClick() {}
void TForm1::btnBackupClick() {}
