// Date and time utilities. A TDateTime counts days since 1899-12-30; its fraction is the time of day.
//
// No locale takes part. The fixed formats are ISO ones:
//   ShortDateFormat 'yyyy-mm-dd' (date separator '-', written for '/' in formats),
//   LongDateFormat  'dddd, d mmmm yyyy', ShortTimeFormat 'hh:nn', LongTimeFormat 'hh:nn:ss'
//   (time separator ':'), TimeAMString 'AM', TimePMString 'PM', English day and month names.
// DateToStr / TimeToStr / DateTimeToStr write these; StrToDate reads 'yyyy-mm-dd' and also day-first
// 'd/m/yyyy' or 'd.m.yyyy' (any of '-', '/', '.' as separator); StrToTime reads 'h:n[:s[.z]]' with an
// optional AM/PM; StrToDateTime a date, then optionally a space and a time.
#include "script/engine/library.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kivo::script {

namespace {

// formatInto calls itself with these patterns when a format asks for ddddd, dddddd, t, tt or c.
// They hold only plain codes, none of those five, so an expansion ends after one level.
const char *const shortDateFormat = "yyyy-mm-dd";
const char *const longDateFormat = "dddd, d mmmm yyyy";
const char *const shortTimeFormat = "hh:nn";
const char *const longTimeFormat = "hh:nn:ss";
const char dateSeparator = '-';
const char timeSeparator = ':';

// Counts days from 1970-01-01 in the Gregorian calendar, carried back before its adoption. The
// year is treated as starting in March, inside 400-year eras of 146097 days. For 2000-03-01, era
// is 5 and yoe, doy and doe are 0, so the result is 5 * 146097 - 719468 = 11017. The arguments are
// not checked here; callers with outside input use validDate first.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February become months 10 and 11 of the previous year. The leap day then falls
    // at the end of the counted year, so the month formula below needs no leap case.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted by 399 to get the
    // floor: year -1 must land in era -1, not 0. This keeps yoe within 0..399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, with the same March-based eras. For z = 11017 the shifted value is
// 730485, so era is 5 and doe is 0, giving year 2000, mp 0 and the date 2000-03-01.
void civilFromDays(int64_t z, int64_t &y, int64_t &m, int64_t &d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The divisions take out the leap days gathered so far, so that dividing by 365 gives the year
    // of the era. On the era's last day, doe = 146096, the sum is 145999 and yoe is 399; without
    // the corrections it would come out as 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // Must follow the final month: January and February were counted in the year before, so they
    // get their calendar year back here.
    y += m <= 2;
}

const int64_t epochOffset = 25569; // days from 1899-12-30 to 1970-01-01

bool isLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m indexes the table unchecked and must be 1..12. Each caller makes sure of that first, by a test
// of its own or because the month comes from decode.
int64_t daysInMonth(int64_t y, int64_t m)
{
    static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return dim[m - 1] + (m == 2 && isLeap(y));
}

// The order of the tests matters: the month range is checked before daysInMonth is evaluated, and
// && stops at the first failure, so the table is not read out of bounds.
bool validDate(int64_t y, int64_t m, int64_t d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Turns a date that is already known to be good into a TDateTime at midnight; 1970-01-01 gives
// 25569.0. It does no checking, which is why encodeDate, parseDate and TryEncodeDate call
// validDate before it.
double dateValue(int64_t y, int64_t m, int64_t d)
{
    return static_cast<double>(daysFromCivil(y, m, d) + epochOffset);
}

// Raises EConvertError for a date that does not exist, such as 2023-02-29, instead of rolling it
// over into March.
double encodeDate(int64_t y, int64_t m, int64_t d)
{
    if (!validDate(y, m, d))
        convertError("Invalid argument to date encode");
    return dateValue(y, m, d);
}

// Neither 24:00 nor second 60 is accepted, so a valid time gives a fraction below 1 and cannot
// spill into the next day.
bool validTime(int64_t h, int64_t mi, int64_t s, int64_t ms)
{
    return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59 && ms >= 0 && ms <= 999;
}

// The parts are added up as whole milliseconds and divided only once, so there is a single
// rounding. 18:00 is 64800000 / 86400000 = 0.75.
double timeValue(int64_t h, int64_t mi, int64_t s, int64_t ms)
{
    return (static_cast<double>(h) * 3600000.0 + static_cast<double>(mi) * 60000.0 +
            static_cast<double>(s) * 1000.0 + static_cast<double>(ms)) /
           86400000.0;
}

double encodeTime(int64_t h, int64_t mi, int64_t s, int64_t ms)
{
    if (!validTime(h, mi, s, ms))
        convertError("Invalid argument to time encode");
    return timeValue(h, mi, s, ms);
}

// Calendar parts of one TDateTime, filled by decode. dow runs from 1 for Sunday to 7. formatInto
// uses mo - 1 and dow - 1 as indexes into the name tables, so the zero defaults are not a date
// that can be formatted.
struct DateParts
{
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, dow = 0;
};

// Splits a TDateTime into calendar and clock parts, rounded to the nearest millisecond. The
// routines that read parts, format a value or shift by months go through here, so a value out of
// range raises EConvertError in all of them.
DateParts decode(double dt)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. This has to come before the conversions to int64_t, which are undefined for NaN and
    // huge values. Day 2958465 is 9999-12-31.
    if (!(dt > -693594 && dt < 2958466))
        convertError("Invalid date value");
    DateParts p;
    // floor, not truncation, keeps the fraction counting forward before 1899-12-30 too: -1.25 is
    // day -2 plus 0.75, which is 1899-12-28 18:00.
    double days = std::floor(dt);
    int64_t msOfDay = static_cast<int64_t>(std::llround((dt - days) * 86400000.0));
    int64_t di = static_cast<int64_t>(days);
    // Rounding can reach a full day: 45000.9999999999 rounds to 86400000 ms. It is carried to
    // midnight of day 45001, since the hour would otherwise come out as 24.
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        ++di;
    }
    civilFromDays(di - epochOffset, p.y, p.mo, p.d);
    p.h = msOfDay / 3600000;
    p.mi = msOfDay / 60000 % 60;
    p.s = msOfDay / 1000 % 60;
    p.ms = msOfDay % 1000;
    // The remainder is negative for days before 1970, hence the added 7. For 1969-12-31 it is -1,
    // and (-1 + 7 + 4) % 7 + 1 = 4, a Wednesday.
    p.dow = ((di - epochOffset) % 7 + 7 + 4) % 7 + 1; // 1970-01-01 was a Thursday; Sunday = 1
    return p;
}

// Current local time as a TDateTime. The milliseconds come from the same clock reading as the
// broken-down time, so they belong to the same second. tm_year counts from 1900 and tm_mon from 0,
// hence the adjustments.
double nowValue()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return dateValue(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           timeValue(tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// Indexed by dow - 1, so Sunday must stay first.
const char *const dayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const dayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const monShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const monLong[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Fills up with zeros on the left but does not cut: pad(7, 2) is "07" and pad(123, 2) is "123".
std::string pad(int64_t v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

// Only the text is lowered, so word must be given in lower case. Text that ends before the word
// does not match.
bool startsWithNoCase(const std::string &s, size_t at, const char *word)
{
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || std::tolower(static_cast<unsigned char>(s[at + k])) != word[k])
            return false;
    return true;
}

// Whether the format shows a 12-hour clock (an am/pm, a/p or ampm anywhere outside quotes).
bool twelveHour(const std::string &fmt)
{
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '"' || c == '\'') {
            size_t j = fmt.find(c, i + 1);
            // An unclosed quote makes the rest of the format literal, as in formatInto, so no
            // marker can follow it.
            if (j == std::string::npos)
                return false;
            // Moves to the closing quote; the loop's own increment then steps past it.
            i = j;
        } else if (startsWithNoCase(fmt, i, "am/pm") || startsWithNoCase(fmt, i, "a/p") ||
                   startsWithNoCase(fmt, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Appends dt to out by walking the format from left to right. Each turn takes one run of a code
// letter, one quoted text, one am/pm marker or one literal character. Codes that stand for a whole
// format recurse with depth + 1 and expand only while depth is below 2. p must be decode(dt).
void formatInto(std::string &out, const std::string &fmt, const DateParts &p, double dt, int depth)
{
    // Settled before the walk because the marker usually stands after the hour it changes, as in
    // 'h:nn am/pm'.
    bool h12 = twelveHour(fmt);
    bool afterHour = false; // m after h (with only separators between) means minutes
    size_t i = 0;
    // Length of the run of one letter at i, in either case. c must be lower case. The branches
    // call it once the letter has matched, so it returns at least 1 and i always advances.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + n])) == c)
            ++n;
        return n;
    };
    while (i < fmt.size()) {
        char c = fmt[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Checked on each turn against the whole output, nested expansions included. A short
        // format can grow a lot, since each c or dddddd writes many characters.
        if (out.size() > 65536)
            convertError("Date format is too long");
        if (c == '"' || c == '\'') {
            size_t j = fmt.find(c, i + 1);
            // A missing closing quote takes the rest of the format as literal text; i then ends up
            // past the end and the loop stops.
            if (j == std::string::npos)
                j = fmt.size();
            out += fmt.substr(i + 1, j - i - 1);
            i = j + 1;
            // Skips the update of afterHour, so quoted text between hour and minute does not break
            // the link: in hh'h'mm the mm is still minutes.
            continue;
        }
        // Set only by the h branch and copied into afterHour at the end of the turn, so most other
        // codes and literals clear the flag.
        bool hour = false;
        if (lc == 'y') {
            size_t n = count('y');
            // y and yy give the last two digits, yyy and longer the full year: 2024 becomes "24"
            // or "2024".
            out += n <= 2 ? pad(p.y % 100, 2) : pad(p.y, 4);
            i += n;
        } else if (lc == 'm') {
            size_t n = count('m');
            // The meaning depends on what came before: at 14:05 in March, 'hh:mm' gives "14:05"
            // while 'd/mm' gives the month as "03". Runs of three or more are month names even
            // after an hour.
            if (afterHour && n <= 2)
                out += n == 1 ? std::to_string(p.mi) : pad(p.mi, 2);
            else if (n == 1)
                out += std::to_string(p.mo);
            else if (n == 2)
                out += pad(p.mo, 2);
            else if (n == 3)
                out += monShort[p.mo - 1];
            else
                out += monLong[p.mo - 1];
            i += n;
        } else if (lc == 'd') {
            // One and two d's give the day number, three and four the weekday name, five the short
            // date format, six or more the long one.
            size_t n = count('d');
            if (n == 1)
                out += std::to_string(p.d);
            else if (n == 2)
                out += pad(p.d, 2);
            else if (n == 3)
                out += dayShort[p.dow - 1];
            else if (n == 4)
                out += dayLong[p.dow - 1];
            else if (depth < 2)
                formatInto(out, n == 5 ? shortDateFormat : longDateFormat, p, dt, depth + 1);
            i += n;
        } else if (lc == 'h') {
            size_t n = count('h');
            int64_t h = p.h;
            if (h12) {
                // Maps 0..23 onto 12, 1..11, 12, 1..11: midnight and noon both show 12, and 13
                // shows 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : pad(h, 2);
            i += n;
            hour = true;
        } else if (lc == 'n') {
            size_t n = count('n');
            out += n == 1 ? std::to_string(p.mi) : pad(p.mi, 2);
            i += n;
        } else if (lc == 's') {
            size_t n = count('s');
            out += n == 1 ? std::to_string(p.s) : pad(p.s, 2);
            i += n;
        } else if (lc == 'z') {
            size_t n = count('z');
            // Below three z's the number is written unpadded, so 5 ms is "5"; zzz gives "005".
            out += n < 3 ? std::to_string(p.ms) : pad(p.ms, 3);
            i += n;
        } else if (lc == 't') {
            size_t n = count('t');
            if (depth < 2)
                formatInto(out, n == 1 ? shortTimeFormat : longTimeFormat, p, dt, depth + 1);
            i += n;
        } else if (lc == 'c') {
            if (depth < 2) {
                formatInto(out, shortDateFormat, p, dt, depth + 1);
                // Exactly at midnight only the date is written. The milliseconds count as well:
                // half a second after midnight the time appears, as "00:00:00".
                if (p.h || p.mi || p.s || p.ms) {
                    out += ' ';
                    formatInto(out, longTimeFormat, p, dt, depth + 1);
                }
            }
            ++i;
        } else if (startsWithNoCase(fmt, i, "am/pm")) {
            // The marker is copied from the format, so its case is kept: 'am/pm' gives "pm" and
            // 'AM/PM' gives "PM". Offset 3 is where the second half begins.
            std::string word = p.h < 12 ? fmt.substr(i, 2) : fmt.substr(i + 3, 2);
            out += word;
            i += 5;
        } else if (startsWithNoCase(fmt, i, "a/p")) {
            out += p.h < 12 ? fmt[i] : fmt[i + 2];
            i += 3;
        } else if (startsWithNoCase(fmt, i, "ampm")) {
            // This form has fixed upper-case texts, whatever the case in the format.
            out += p.h < 12 ? "AM" : "PM";
            i += 4;
        } else if (c == '/') {
            out += dateSeparator;
            ++i;
        } else if (c == ':') {
            out += timeSeparator;
            ++i;
            continue; // h:m stays a minute
        } else {
            out += c;
            ++i;
            // A space keeps afterHour just as a colon does. Other literals fall through and clear
            // it, so the mm in 'hh-mm' is the month.
            if (c == ' ')
                continue;
        }
        afterHour = hour;
    }
}

// Decodes once, before anything is written, so a value out of range raises an error instead of
// giving partial text. An empty format means 'c', date and time.
std::string formatDateTime(const std::string &fmt, double dt)
{
    DateParts p = decode(dt);
    std::string out;
    formatInto(out, fmt.empty() ? std::string("c") : fmt, p, dt, 0);
    return out;
}

// Drops control characters as well as spaces at both ends. The unsigned cast keeps UTF-8 bytes
// above 127 from counting as negative and being cut. Blank text gives an empty string.
std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Reads an unsigned number of at most maxDigits digits at i.
bool readNumber(const std::string &s, size_t &i, int64_t &v, int maxDigits)
{
    size_t start = i;
    v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) &&
           static_cast<int>(i - start) < maxDigits)
        v = v * 10 + (s[i++] - '0');
    // Fails without a digit, and also when another digit follows the limit, so "12345" with four
    // allowed is refused instead of being split. i may have moved on even when the result is
    // false.
    return i > start && !(i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])));
}

// Needs three numbers, the same separator both times and nothing after them. out is written only
// on success; callers rely on that and read it only then.
bool parseDate(const std::string &text, double &out)
{
    std::string s = trim(text);
    size_t i = 0;
    int64_t a, b, c;
    if (!readNumber(s, i, a, 4) || i >= s.size())
        return false;
    char sep = s[i];
    if (sep != '-' && sep != '/' && sep != '.')
        return false;
    ++i;
    if (!readNumber(s, i, b, 2) || i >= s.size() || s[i] != sep)
        return false;
    ++i;
    if (!readNumber(s, i, c, 4) || i != s.size())
        return false;
    int64_t y, m, d;
    // A first number of 100 or more is a year. From 32 to 99 it cannot be a day, so it is a year
    // too if the last number fits a day: "99-12-31" is 1999-12-31. Otherwise the day comes first:
    // "5/6/2024" is 5 June.
    if (a >= 100 || (a > 31 && c <= 31)) { // year first: yyyy-mm-dd
        y = a;
        m = b;
        d = c;
    } else { // day first: d/m/yyyy
        d = a;
        m = b;
        y = c;
    }
    // Two-digit years fall in 1950..2049: 49 becomes 2049 and 50 becomes 1950. This runs before
    // validDate, so year 0 is read as 2000.
    if (y < 100)
        y += y < 50 ? 2000 : 1900;
    if (!validDate(y, m, d))
        return false;
    out = dateValue(y, m, d);
    return true;
}

// Hour and minute are required; seconds are optional, and a fraction is read only after seconds.
// As in parseDate, out is set only on success.
bool parseTime(const std::string &text, double &out)
{
    std::string s = trim(text);
    size_t i = 0;
    int64_t h, mi = 0, sec = 0, ms = 0;
    if (!readNumber(s, i, h, 2) || i >= s.size() || s[i] != ':')
        return false;
    ++i;
    if (!readNumber(s, i, mi, 2))
        return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readNumber(s, i, sec, 2))
            return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            size_t start = i;
            if (!readNumber(s, i, ms, 3))
                return false;
            // The digits are a decimal fraction, so missing places are filled up: ".5" is read as
            // 5 and becomes 500 ms, ".25" becomes 250.
            for (size_t k = i - start; k < 3; ++k)
                ms *= 10;
        }
    }
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::string rest = lowerStr(s.substr(i));
    if (rest == "am" || rest == "pm" || rest == "a" || rest == "p") {
        // With a marker the hour must be 1..12. Taking it modulo 12 first makes 12 am hour 0 and
        // 12 pm hour 12, and 3 pm becomes 15.
        if (h < 1 || h > 12)
            return false;
        h %= 12;
        if (rest[0] == 'p')
            h += 12;
    } else if (!rest.empty()) {
        return false;
    }
    // readNumber limits only the number of digits, so values such as 24:00 or 10:75 are caught
    // here.
    if (!validTime(h, mi, sec, ms))
        return false;
    out = timeValue(h, mi, sec, ms);
    return true;
}

// Only the first space splits the text, so "2024-05-01 3:15 pm" hands "3:15 pm" to parseTime,
// which trims further blanks itself. Without a space the text must be a date; a time alone fails.
bool parseDateTime(const std::string &text, double &out)
{
    std::string s = trim(text);
    size_t space = s.find(' ');
    if (space == std::string::npos)
        return parseDate(s, out);
    double d, t;
    if (!parseDate(s.substr(0, space), d) || !parseTime(s.substr(space + 1), t))
        return false;
    out = d + t;
    return true;
}

// Moves by calendar months, keeping the time of day. A day the target month lacks is cut to its
// last one: 31 January 2023 plus one month is 28 February.
double incMonths(double dt, int64_t months)
{
    DateParts p = decode(dt);
    // Months are counted from zero in one number so that a year change needs no special case:
    // December 2023 plus 1 is 24288, which splits into year 2024 and month 1.
    int64_t total = p.y * 12 + (p.mo - 1) + months;
    int64_t y = total / 12, m = total % 12 + 1;
    // Must come before daysInMonth: a negative total can give a month below 1, but its year is
    // then below 1 too and is refused here.
    if (y < 1 || y > 9999)
        convertError("Invalid argument to date encode");
    int64_t d = std::min(p.d, daysInMonth(y, m));
    double frac = dt - std::floor(dt);
    return dateValue(y, m, d) + frac;
}

// Counts full units without regard to the order of a and b. 2.9 days apart gives 2 with
// unitsPerDay 1, and 69 with 24.
int64_t wholeBetween(double a, double b, double unitsPerDay)
{
    // a tolerance of half a millisecond keeps exact spans (EncodeTime sums) from losing a unit
    return static_cast<int64_t>(std::floor(std::fabs(a - b) * unitsPerDay + 0.5 / 86400000.0 * unitsPerDay));
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Each entry pairs a declaration with its code, and a[] follows the declared parameters in
// order. Changing a parameter list means changing the indexes in the lambda. var parameters are
// written through ref.
const std::vector<LibraryRoutine> &dateRoutines()
{
    static const std::vector<LibraryRoutine> list = {
        {"function Now: TDateTime;", [](Ctx &, Value *, int) { return flt(nowValue()); }},
        {"function Date: TDateTime;", [](Ctx &, Value *, int) { return flt(std::floor(nowValue())); }},
        {"function Time: TDateTime;",
         [](Ctx &, Value *, int) {
             // One clock reading serves both terms, so the result stays in 0 up to 1 even around
             // midnight.
             double n = nowValue();
             return flt(n - std::floor(n));
         }},
        {"function EncodeDate(Year, Month, Day: Word): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(encodeDate(a[0].i, a[1].i, a[2].i)); }},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(encodeTime(a[0].i, a[1].i, a[2].i, a[3].i)); }},
        {"function EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond: Word): TDateTime;",
         [](Ctx &, Value *a, int) {
             return flt(encodeDate(a[0].i, a[1].i, a[2].i) + encodeTime(a[3].i, a[4].i, a[5].i, a[6].i));
         }},
        {"function TryEncodeDate(Year, Month, Day: Word; var Date: TDateTime): Boolean;",
         [](Ctx &, Value *a, int) {
             // On failure the var argument keeps its old value; bad input gives False here and no
             // exception.
             if (!validDate(a[0].i, a[1].i, a[2].i))
                 return boolean(false);
             *a[3].ref = flt(dateValue(a[0].i, a[1].i, a[2].i));
             return boolean(true);
         }},
        {"function TryEncodeTime(Hour, Min, Sec, MSec: Word; var Time: TDateTime): Boolean;",
         [](Ctx &, Value *a, int) {
             if (!validTime(a[0].i, a[1].i, a[2].i, a[3].i))
                 return boolean(false);
             *a[4].ref = flt(timeValue(a[0].i, a[1].i, a[2].i, a[3].i));
             return boolean(true);
         }},
        {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);",
         [](Ctx &, Value *a, int) {
             // decode finishes before the first write, so a bad date raises an error with the var
             // arguments unchanged.
             DateParts p = decode(a[0].d);
             a[1].ref->i = p.y;
             a[2].ref->i = p.mo;
             a[3].ref->i = p.d;
             return Value();
         }},
        {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);",
         [](Ctx &, Value *a, int) {
             DateParts p = decode(a[0].d);
             a[1].ref->i = p.h;
             a[2].ref->i = p.mi;
             a[3].ref->i = p.s;
             a[4].ref->i = p.ms;
             return Value();
         }},
        {"function DayOfWeek(const DateTime: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).dow); }},
        {"function YearOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).y); }},
        {"function MonthOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).mo); }},
        {"function DayOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).d); }},
        {"function HourOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).h); }},
        {"function MinuteOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).mi); }},
        {"function SecondOf(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) { return integer(decode(a[0].d).s); }},
        {"function IsLeapYear(Year: Word): Boolean;",
         [](Ctx &, Value *a, int) { return boolean(isLeap(a[0].i)); }},
        {"function DaysInAMonth(const AYear, AMonth: Word): Word;",
         [](Ctx &, Value *a, int) {
             // Guards the table index in daysInMonth. The year is not limited, as it only decides
             // the length of February.
             if (a[1].i < 1 || a[1].i > 12)
                 convertError("Invalid argument to date encode");
             return integer(daysInMonth(a[0].i, a[1].i));
         }},
        {"function DaysInMonth(const AValue: TDateTime): Word;",
         [](Ctx &, Value *a, int) {
             DateParts p = decode(a[0].d);
             return integer(daysInMonth(p.y, p.mo));
         }},
        {"function DaysInMonth(const AYear, AMonth: Word): Word;",
         [](Ctx &, Value *a, int) {
             if (a[1].i < 1 || a[1].i > 12)
                 convertError("Invalid argument to date encode");
             return integer(daysInMonth(a[0].i, a[1].i));
         }},
        {"function IncDay(const AValue: TDateTime; ANumberOfDays: Integer): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + static_cast<double>(a[1].i)); }},
        {"function IncDay(const AValue: TDateTime): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + 1); }},
        {"function IncWeek(const AValue: TDateTime; ANumberOfWeeks: Integer): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + 7.0 * static_cast<double>(a[1].i)); }},
        {"function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(incMonths(a[0].d, a[1].i)); }},
        {"function IncMonth(const DateTime: TDateTime): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(incMonths(a[0].d, 1)); }},
        {"function IncYear(const AValue: TDateTime; ANumberOfYears: Integer): TDateTime;",
         [](Ctx &, Value *a, int) {
             // The limit keeps the multiplication by 12 from overflowing. It does not hide bad
             // input: 20000 years either way leaves 1..9999 from any starting year, so incMonths
             // still raises the error.
             return flt(incMonths(a[0].d, 12 * std::clamp<int64_t>(a[1].i, -20000, 20000)));
         }},
        {"function IncHour(const AValue: TDateTime; ANumberOfHours: Int64): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + static_cast<double>(a[1].i) / 24.0); }},
        {"function IncMinute(const AValue: TDateTime; ANumberOfMinutes: Int64): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + static_cast<double>(a[1].i) / 1440.0); }},
        {"function IncSecond(const AValue: TDateTime; ANumberOfSeconds: Int64): TDateTime;",
         [](Ctx &, Value *a, int) { return flt(a[0].d + static_cast<double>(a[1].i) / 86400.0); }},
        {"function DaysBetween(const ANow, AThen: TDateTime): Integer;",
         [](Ctx &, Value *a, int) { return integer(wholeBetween(a[0].d, a[1].d, 1)); }},
        {"function HoursBetween(const ANow, AThen: TDateTime): Int64;",
         [](Ctx &, Value *a, int) { return integer(wholeBetween(a[0].d, a[1].d, 24)); }},
        {"function MinutesBetween(const ANow, AThen: TDateTime): Int64;",
         [](Ctx &, Value *a, int) { return integer(wholeBetween(a[0].d, a[1].d, 1440)); }},
        {"function SecondsBetween(const ANow, AThen: TDateTime): Int64;",
         [](Ctx &, Value *a, int) { return integer(wholeBetween(a[0].d, a[1].d, 86400)); }},
        {"function DateTimeToUnix(const AValue: TDateTime): Int64;",
         [](Ctx &, Value *a, int) {
             // Rounds to the nearest second, because a day fraction is seldom exact in binary and
             // truncation could lose one. No time zone is applied: the value is taken as it
             // stands.
             return integer(
                 static_cast<int64_t>(std::llround((a[0].d - static_cast<double>(epochOffset)) * 86400.0)));
         }},
        {"function UnixToDateTime(const AValue: Int64): TDateTime;",
         [](Ctx &, Value *a, int) {
             // Inverse of DateTimeToUnix, again without a time zone: 0 gives 25569.0 and 43200
             // gives 25569.5, noon on 1970-01-01.
             return flt(static_cast<double>(a[0].i) / 86400.0 + static_cast<double>(epochOffset));
         }},
        {"function FormatDateTime(const Format: string; DateTime: TDateTime): string;",
         [](Ctx &, Value *a, int) { return str(formatDateTime(S(a, 0), a[1].d)); }},
        {"function DateToStr(const DateTime: TDateTime): string;",
         [](Ctx &, Value *a, int) { return str(formatDateTime(shortDateFormat, a[0].d)); }},
        {"function TimeToStr(const DateTime: TDateTime): string;",
         [](Ctx &, Value *a, int) { return str(formatDateTime(longTimeFormat, a[0].d)); }},
        {"function DateTimeToStr(const DateTime: TDateTime): string;",
         [](Ctx &, Value *a, int) { return str(formatDateTime("c", a[0].d)); }},
        {"function StrToDate(const S: string): TDateTime;",
         [](Ctx &, Value *a, int) {
             // Left unset on purpose until parseDate succeeds; convertError does not return, so d
             // is not read after a failure. StrToTime and StrToDateTime work the same way.
             double d;
             if (!parseDate(S(a, 0), d))
                 convertError("'" + S(a, 0) + "' is not a valid date");
             return flt(d);
         }},
        {"function StrToTime(const S: string): TDateTime;",
         [](Ctx &, Value *a, int) {
             double d;
             if (!parseTime(S(a, 0), d))
                 convertError("'" + S(a, 0) + "' is not a valid time");
             return flt(d);
         }},
        {"function StrToDateTime(const S: string): TDateTime;",
         [](Ctx &, Value *a, int) {
             double d;
             if (!parseDateTime(S(a, 0), d))
                 convertError("'" + S(a, 0) + "' is not a valid date and time");
             return flt(d);
         }},
        {"function StrToDateDef(const S: string; const Default: TDateTime): TDateTime;",
         [](Ctx &, Value *a, int) {
             double d;
             // The default is passed back as given, with no range check.
             return flt(parseDate(S(a, 0), d) ? d : a[1].d);
         }},
        {"function StrToTimeDef(const S: string; const Default: TDateTime): TDateTime;",
         [](Ctx &, Value *a, int) {
             double d;
             return flt(parseTime(S(a, 0), d) ? d : a[1].d);
         }},
        {"function StrToDateTimeDef(const S: string; const Default: TDateTime): TDateTime;",
         [](Ctx &, Value *a, int) {
             double d;
             return flt(parseDateTime(S(a, 0), d) ? d : a[1].d);
         }},
        {"function TryStrToDate(const S: string; var Value: TDateTime): Boolean;",
         [](Ctx &, Value *a, int) {
             double d;
             // Failed parsing returns before the assignment, so the caller's variable keeps its
             // value. The two routines below follow the same order.
             if (!parseDate(S(a, 0), d))
                 return boolean(false);
             *a[1].ref = flt(d);
             return boolean(true);
         }},
        {"function TryStrToTime(const S: string; var Value: TDateTime): Boolean;",
         [](Ctx &, Value *a, int) {
             double d;
             if (!parseTime(S(a, 0), d))
                 return boolean(false);
             *a[1].ref = flt(d);
             return boolean(true);
         }},
        {"function TryStrToDateTime(const S: string; var Value: TDateTime): Boolean;",
         [](Ctx &, Value *a, int) {
             double d;
             if (!parseDateTime(S(a, 0), d))
                 return boolean(false);
             *a[1].ref = flt(d);
             return boolean(true);
         }},
    };
    return list;
}

} // namespace kivo::script
