#include "app/Unit1.h"

void TForm1::fillPortBox() {}
void TForm1::bntComRefreshClick() {}
