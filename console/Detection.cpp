#include "app/Unit1.h"

void TForm1::detectAll() {}
void TForm1::bntDetectClick() {}
void TForm1::btnMacClick() {}
void TForm1::btnChioClick() {}
void TForm1::btnAutoFlashSizeClick() {}
void TForm1::lblMacAddressClick() {}
void TForm1::lblFlashSizeClick() {}
void TForm1::lblChipidClick() {}
void TForm1::GroupBox1Click() {}
