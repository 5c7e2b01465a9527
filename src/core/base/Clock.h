// The program's one source of "now", so that tests can fix the date.
#pragma once

#include <QDate>
#include <QDateTime>

namespace Clock {

QDateTime Now();
QDate Today();
// Tests only: freeze the clock at this instant; an invalid value unfreezes it.
void SetNow(const QDateTime& now);

} // namespace Clock
