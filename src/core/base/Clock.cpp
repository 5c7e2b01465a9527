/*
 * Answers the real time, or the instant SetNow fixed; a default QDateTime is invalid, so the clock
 * runs live until then.
 */
#include "core/base/Clock.h"

namespace {
QDateTime gFixedNow;
}

namespace Clock {

QDateTime Now() {
    return gFixedNow.isValid() ? gFixedNow : QDateTime::currentDateTime();
}
QDate Today() {
    return Now().date();
}
void SetNow(const QDateTime& now) {
    gFixedNow = now;
}

} // namespace Clock
