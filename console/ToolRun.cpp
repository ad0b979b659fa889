#include "app/Unit1.h"

void TForm1::Exec(const QByteArray&, const QByteArrayList&) {}
void TForm1::ProcessOutput(const char*, int32_t) {}
