/*
 * Renders a date and time in one left-to-right walk over the format, after a first scan has
 * settled between the 12- and 24-hour clock. Each step takes quoted text, an am/pm marker, a run
 * of one letter whose length picks the form, or a single copied character. The only context
 * carried between steps is afterHour, which lets an m mean minutes.
 */
#include "textview/core/timeformat.h"

#include <cctype>

namespace kivo {

namespace {

const char *const ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const LongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char *const ShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const LongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Compares in lower case, so "Hh" is a run of two. The index must lie inside the format, as f[i]
// is read before any test.
qsizetype runLength(QByteArrayView f, qsizetype i)
{
    const char c = lower(f[i]);
    qsizetype k = i;
    while (k < f.size() && lower(f[k]) == c)
        ++k;
    return k - i;
}

// The width is a minimum: 5 with width 2 gives "05", while 123 with width 1 keeps its three
// digits.
void number(QByteArray &out, int value, int width)
{
    QByteArray s = QByteArray::number(value);
    while (s.size() < width)
        s.prepend('0');
    out.append(s);
}

// Only the format side is lowered, so the word must be given in lower case.
bool startsWithCi(QByteArrayView f, qsizetype i, const char *word)
{
    for (qsizetype k = 0; word[k]; ++k) {
        if (i + k >= f.size() || lower(f[i + k]) != word[k])
            return false;
    }
    return true;
}

// Whether a second field follows the m at i (only blanks and separators between).
bool secondFollows(QByteArrayView f, qsizetype i)
{
    for (qsizetype k = i; k < f.size(); ++k) {
        const char c = lower(f[k]);
        if (c == 's')
            return true;
        if (std::isalpha(static_cast<unsigned char>(c)))
            return false;
    }
    return false;
}

} // namespace

QByteArray FormatDateTime(QByteArrayView f, const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    bool twelveHour = false;
    // The whole format is searched before any output, because the marker usually stands after the
    // hour it affects.
    for (qsizetype k = 0; k < f.size(); ++k) {
        if (startsWithCi(f, k, "am/pm") || startsWithCi(f, k, "a/p")) {
            twelveHour = true;
            break;
        }
    }
    QByteArray out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < f.size()) {
        const char c = lower(f[i]);
        if (f[i] == '"' || f[i] == '\'') {
            const char q = f[i];
            qsizetype k = i + 1;
            while (k < f.size() && f[k] != q)
                out.append(f[k++]);
            // Without a closing quote k stops at the size and i ends one past it, which ends the
            // loop. Quoted text leaves afterHour alone, so in hh'h'mm the mm is still minutes.
            i = k + 1;
            continue;
        }
        if (c == 'a' && startsWithCi(f, i, "am/pm")) {
            out.append(time.hour() < 12 ? "am" : "pm");
            i += 5;
            continue;
        }
        if (c == 'a' && startsWithCi(f, i, "a/p")) {
            out.append(time.hour() < 12 ? 'a' : 'p');
            i += 3;
            continue;
        }
        const qsizetype len = std::isalpha(static_cast<unsigned char>(c)) ? runLength(f, i) : 1;
        switch (c) {
        case 'h': {
            int h = time.hour();
            if (twelveHour) {
                // 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            number(out, h, len >= 2 ? 2 : 1);
            afterHour = true;
            // Two letters at most are consumed, so the rest of a longer run starts another hour
            // field.
            i += len >= 2 ? 2 : 1;
            continue;
        }
        case 'n':
            number(out, time.minute(), len >= 2 ? 2 : 1);
            i += len >= 2 ? 2 : 1;
            break;
        case 'm':
            // In "mm:ss" the look-ahead skips the colon and finds an s, giving minutes; in "mm/dd"
            // it meets the d first, giving the month.
            if (len <= 2 && (afterHour || secondFollows(f, i + len))) {
                number(out, time.minute(), len);
            } else if (len >= 4) {
                // Qt counts months and weekdays from 1, with Monday as day 1, hence the minus one
                // here and for the day names. The date must be valid for the index to be in range.
                out.append(LongMonths[date.month() - 1]);
            } else if (len == 3) {
                out.append(ShortMonths[date.month() - 1]);
            } else {
                number(out, date.month(), len);
            }
            i += len >= 4 ? 4 : len;
            break;
        case 's':
            number(out, time.second(), len >= 2 ? 2 : 1);
            i += len >= 2 ? 2 : 1;
            break;
        case 'z':
            number(out, time.msec(), len >= 3 ? 3 : 1);
            i += len >= 3 ? 3 : 1;
            break;
        case 'd':
            if (len >= 4)
                out.append(LongDays[date.dayOfWeek() - 1]);
            else if (len == 3)
                out.append(ShortDays[date.dayOfWeek() - 1]);
            else
                number(out, date.day(), len);
            i += len >= 4 ? 4 : len;
            break;
        case 'y':
            if (len >= 3)
                number(out, date.year(), 4);
            else
                number(out, date.year() % 100, 2);
            // A run of three adds 4 and takes 1 back, so it consumes just its own letters. Of five
            // letters four are used, and the last is read as a two-digit year.
            i += len >= 3 ? 4 : len;
            if (len == 3)
                i -= 1;
            break;
        default:
            out.append(f[i]);
            ++i;
            continue;
        }
        // Copied characters skip this through their continue, which keeps the hour in force across
        // the colon of "hh:mm". In "hh:mm mm/dd" the first mm clears it, so the second is the
        // month.
        afterHour = false;
    }
    return out;
}

} // namespace kivo
