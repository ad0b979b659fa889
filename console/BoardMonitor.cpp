#include "console/BoardMonitor.h"

#include "console/ResourceStrings.h"

QString BoardMonitor::heading() const {
    return unit1::boardoutput().arg(QString::fromLocal8Bit(port()), QString::number(rate()));
}
