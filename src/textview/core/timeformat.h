#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

namespace kivo {

// A date-time format of the time stamp setting, letters read without regard to case:
//   h hh      hour (single digit when possible / two digits)
//   n nn      minute; m mm right after an hour field (or before a second field) is the minute too
//   m mm      month number, mmm mmmm month name (short / long)
//   s ss      second            z zzz   milliseconds
//   d dd      day, ddd dddd day name (short / long)
//   yy yyyy   year
//   am/pm a/p 12-hour clock with the marker
//   "..." '...' literal text; every other character is copied.
// Names are English. The result is bytes (ASCII).
QByteArray FormatDateTime(QByteArrayView format, const QDateTime &when);

} // namespace kivo
