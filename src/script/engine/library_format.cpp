// Number formatting: Format, FormatFloat and FloatToStrF.
//
// No locale takes part: the decimal separator is always '.', the thousands separator ','. Decimal
// rounding is half away from zero on the decimal expansion of the value (Format('%.1f', [0.25]) is
// '0.3'). %m (currency) is formatted as %n, without a currency symbol. Exponents of %e and ffExponent
// have a sign and at least three (Format) or Digits (FloatToStrF) digits: 1.5E+003.
#include "script/engine/library.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kivo::script {

namespace {

// The decimal digits of |d| (15 significant, as FloatToStr shows the value) and the position of the
// decimal point relative to them: d = 0.digits * 10^point.
struct Decimal
{
    // Without a leading zero unless the value is zero, which is held as "0" with point 1. After
    // rounding the string may be shorter or longer than 15.
    std::string digits;
    // 1500 has digits "15..." and point 4, while 0.05 has digits "5..." and point -1.
    int point = 0;
    // Taken from the sign bit, so -0.0 sets it too; callers test isZero after rounding before they
    // print a minus.
    bool negative = false;
};

// The value must be finite: the parsing below relies on finding an 'e' in the printed text, so
// callers send infinities and NaN to special() first.
Decimal decimalOf(double d)
{
    Decimal r;
    r.negative = std::signbit(d);
    d = std::fabs(d);
    if (d == 0) {
        r.digits = "0";
        r.point = 1;
        return r;
    }
    char buf[64];
    // Printing 15 significant digits hides binary noise: 0.15, stored slightly below its decimal
    // value, gives exactly 15 followed by zeros, so later rounding sees a true half.
    std::snprintf(buf, sizeof buf, "%.14e", d); // d.dddddddddddddde+XX: the value as FloatToStr shows it
    std::string s = buf;
    size_t e = s.find('e');
    // Index 1 holds the decimal separator and is skipped without being looked at.
    r.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // The printed form has one digit before the point and Decimal has none, hence the + 1: 1.5e+03
    // becomes 0.15 * 10^4.
    r.point = std::atoi(s.c_str() + e + 1) + 1;
    return r;
}

// Rounds to n digits (half away from zero); n may be <= 0 (the value becomes 0 or a carried 1).
void roundDigits(Decimal &x, int n)
{
    // The first significant digit lies at least one place beyond the first dropped one, so nothing
    // can round up: 0.004 to one decimal has point -2 and n -1.
    if (n < 0) {
        x.digits = "0";
        x.point = 1;
        return;
    }
    // Short digit strings are left unpadded; callers supply the missing zeros themselves.
    if (n >= static_cast<int>(x.digits.size()))
        return;
    // Only the first dropped digit decides. With n = 0 that is the leading digit: 0.06 to one
    // decimal ends as digits "1" and point 0, which is 0.1.
    bool up = x.digits[static_cast<size_t>(n)] >= '5';
    x.digits.resize(static_cast<size_t>(n));
    if (up) {
        int k = n - 1;
        // The carry runs left through nines. If it leaves the front, a 1 is inserted and the point
        // moves: 9.96 to two digits becomes "100" with point 2, one digit more than asked for.
        while (k >= 0 && x.digits[static_cast<size_t>(k)] == '9')
            x.digits[static_cast<size_t>(k--)] = '0';
        if (k < 0) {
            x.digits.insert(x.digits.begin(), '1');
            ++x.point;
        } else {
            ++x.digits[static_cast<size_t>(k)];
        }
    }
    // Rounding down with n = 0 leaves no digits at all (0.04 to one decimal), so zero gets its
    // standard form back.
    if (x.digits.empty() || x.digits.find_first_not_of('0') == std::string::npos) {
        x.digits = "0";
        x.point = 1;
    }
}

bool isZero(const Decimal &x)
{
    return x.digits.find_first_not_of('0') == std::string::npos;
}

std::string special(double d)
{
    if (std::isnan(d))
        return "NAN";
    return d > 0 ? "INF" : "-INF";
}

// Expects bare digits, since a sign would be counted as a digit. A comma goes in wherever a
// multiple of three digits remains: 1234567 gets one with six left and one with three left.
void groupThousands(std::string &intPart)
{
    size_t n = intPart.size();
    std::string out;
    out.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += intPart[i];
    }
    intPart = std::move(out);
}

// Integer and fraction digits of |d| rounded to `decimals` places.
void fixedParts(double d, int decimals, std::string &intPart, std::string &frac, bool &negative)
{
    Decimal x = decimalOf(d);
    // The number of digits kept is those before the point plus the decimals: 1234.567 to two
    // places keeps 4 + 2 = 6.
    roundDigits(x, x.point + decimals);
    // Decided after rounding, so -0.001 to two places gives 0.00 without a minus.
    negative = x.negative && !isZero(x);
    intPart.clear();
    frac.clear();
    // Places past the stored digits are filled with zeros: 1e20 has point 21 but 15 digits, so six
    // zeros are added here.
    for (int i = 0; i < x.point; ++i)
        intPart += i < static_cast<int>(x.digits.size()) ? x.digits[static_cast<size_t>(i)] : '0';
    if (intPart.empty())
        intPart = "0";
    // A negative k stands for a zero between the point and the first digit: 0.05 has point -1, so
    // i = 0 gives '0' and i = 1 gives the '5'.
    for (int i = 0; i < decimals; ++i) {
        int k = x.point + i;
        frac += k >= 0 && k < static_cast<int>(x.digits.size()) ? x.digits[static_cast<size_t>(k)] : '0';
    }
}

std::string fixedText(double d, int decimals, bool thousands)
{
    if (!std::isfinite(d))
        return special(d);
    std::string intPart, frac;
    bool neg;
    fixedParts(d, decimals, intPart, frac, neg);
    // Grouping comes before the sign is attached because groupThousands counts every character.
    if (thousands)
        groupThousands(intPart);
    return (neg ? "-" : "") + intPart + (decimals > 0 ? "." + frac : std::string());
}

std::string exponentText(int e, int minDigits, bool alwaysSign)
{
    std::string digits = std::to_string(std::abs(e));
    // Pads only: a longer exponent is kept whole, and the sign does not count towards minDigits.
    while (static_cast<int>(digits.size()) < minDigits)
        digits.insert(digits.begin(), '0');
    return std::string(e < 0 ? "-" : alwaysSign ? "+" : "") + digits;
}

// d.ddddE+xxx with `precision` significant digits.
std::string exponentFormat(double d, int precision, int expDigits)
{
    if (!std::isfinite(d))
        return special(d);
    // At least one digit is needed for the leading place. Digits beyond the 15 that decimalOf
    // delivers come out as zeros.
    precision = std::clamp(precision, 1, 18);
    Decimal x = decimalOf(d);
    roundDigits(x, precision);
    int e = isZero(x) ? 0 : x.point - 1;
    // Pads short values and also cuts the extra digit a carry leaves: 9.96 with precision 2 holds
    // "100" here, is cut to "10" and prints as 1.0E+001.
    x.digits.resize(static_cast<size_t>(precision), '0');
    std::string out = x.negative && !isZero(x) ? "-" : "";
    out += x.digits[0];
    if (precision > 1)
        out += "." + x.digits.substr(1);
    return out + "E" + exponentText(e, expDigits, true);
}

// General format: the shortest of fixed and scientific, trailing zeros removed.
std::string generalFormat(double d, int precision, int expDigits)
{
    if (!std::isfinite(d))
        return special(d);
    precision = std::clamp(precision, 1, 18);
    Decimal x = decimalOf(d);
    roundDigits(x, precision);
    if (isZero(x))
        return "0";
    // Dropping trailing zeros does not change the value, because point keeps the magnitude; zero
    // itself has already returned.
    while (x.digits.size() > 1 && x.digits.back() == '0')
        x.digits.pop_back();
    std::string sign = x.negative ? "-" : "";
    int n = static_cast<int>(x.digits.size());
    // The position of the point selects the form. With precision 3, 123456 has point 6 and becomes
    // 1.23E5; 0.0001 has point -3 and stays fixed, while 0.00001 becomes 1E-5.
    if (x.point > precision || x.point < -3) {
        std::string out = sign + x.digits.substr(0, 1);
        if (n > 1)
            out += "." + x.digits.substr(1);
        return out + "E" + exponentText(x.point - 1, expDigits, false);
    }
    std::string out = sign;
    // Three layouts: zeros after "0." for small values (0.00012 has point -3), zeros appended to
    // whole numbers (digits "15" with point 4 give 1500), or a point inside the digits.
    if (x.point <= 0) {
        out += "0." + std::string(static_cast<size_t>(-x.point), '0') + x.digits;
    } else if (x.point >= n) {
        out += x.digits + std::string(static_cast<size_t>(x.point - n), '0');
    } else {
        out += x.digits.substr(0, static_cast<size_t>(x.point)) + "." +
               x.digits.substr(static_cast<size_t>(x.point));
    }
    return out;
}

// FormatFloat: sections "positive;negative;zero" of '0' '#' '.' ',' 'E+00' and literals.
std::string formatFloat(const std::string &format, double value)
{
    if (!std::isfinite(value))
        return special(value);
    // split into sections, keeping quoted text whole
    std::vector<std::string> sections(1);
    // A ';' inside quotes does not end a section. The quotes are copied along because the picture
    // scan below still needs them to recognise literals.
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"' || c == '\'') {
            size_t j = format.find(c, i + 1);
            if (j == std::string::npos)
                j = format.size() - 1;
            sections.back() += format.substr(i, j - i + 1);
            i = j;
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    // An empty first section selects general format with 15 digits, even when later sections have
    // text.
    if (format.empty() || sections[0].empty())
        return generalFormat(value, 15, 0);
    std::string sec = sections[0];
    // The minus is added automatically unless a negative section is used, which must show the sign
    // itself: "0.00;(0.00)" turns -1.5 into (1.50).
    bool addMinus = value < 0;
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        sec = sections[1];
        addMinus = false;
    }
    // The section is chosen on the unrounded value, so 0.001 with "0.00" still uses the first
    // section.
    if (value == 0 && sections.size() > 2 && !sections[2].empty())
        sec = sections[2];
    // read the picture
    int intZeros = 0, intHashes = 0, fracZeros = 0, fracHashes = 0, expZeros = 0;
    bool thousands = false, point = false, sci = false, expSign = false;
    std::string prefix, suffix;
    bool seenDigit = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        // Literals before the first digit place go to the prefix, later ones to the suffix.
        std::string &lit = seenDigit ? suffix : prefix;
        if (c == '"' || c == '\'') {
            size_t j = sec.find(c, i + 1);
            if (j == std::string::npos)
                j = sec.size();
            lit += sec.substr(i + 1, j - i - 1);
            i = j;
        } else if (sci) {
            if (c == '0')
                ++expZeros;
            else
                suffix += c;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            // Literal text between two digit places is dropped; only what follows the last place
            // remains as suffix.
            suffix.clear();
            if (point)
                (c == '0' ? fracZeros : fracHashes)++;
            else
                (c == '0' ? intZeros : intHashes)++;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ',') {
            // A comma anywhere in the picture switches grouping on; its position does not matter.
            thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-') &&
                   seenDigit) {
            sci = true;
            // "E+" shows a sign on every exponent, "E-" only on negative ones. An E without a
            // preceding digit place or a following sign is a literal.
            expSign = sec[i + 1] == '+';
            ++i;
        } else {
            lit += c;
        }
    }
    int decimals = std::min(fracZeros + fracHashes, 18);
    std::string number;
    if (!seenDigit) {
        number.clear();
    } else if (sci) {
        // The number of integer places fixes the digits before the point: 12345 with "00.0E+00"
        // keeps three digits, gets exponent 5 - 2 = 3 and prints 12.3E+03.
        int lead = std::max(1, intZeros + intHashes);
        double a = std::fabs(value);
        int e = 0;
        std::string mant;
        if (a != 0) {
            Decimal x = decimalOf(a);
            roundDigits(x, lead + decimals);
            e = x.point - lead;
            x.digits.resize(static_cast<size_t>(lead + decimals), '0');
            mant = x.digits.substr(0, static_cast<size_t>(lead));
            std::string frac = x.digits.substr(static_cast<size_t>(lead));
            // Zeros in '#' places are removed, those in '0' places stay; the point disappears with
            // the last fraction digit.
            while (static_cast<int>(frac.size()) > fracZeros && !frac.empty() && frac.back() == '0')
                frac.pop_back();
            if (!frac.empty())
                mant += "." + frac;
        } else {
            mant = std::string(static_cast<size_t>(std::max(1, intZeros)), '0');
            if (fracZeros > 0)
                mant += "." + std::string(static_cast<size_t>(fracZeros), '0');
        }
        number = mant + "E" + exponentText(e, std::max(expZeros, 1), expSign);
    } else {
        std::string intPart, frac;
        bool neg;
        // If the value rounds to zero, neg is false and the pending minus is withdrawn.
        fixedParts(value, decimals, intPart, frac, neg);
        if (!neg)
            addMinus = false;
        // Without a '0' before the point a zero integer part is not shown: 0.5 with "#.##" gives
        // .5.
        if (intPart == "0" && intZeros == 0)
            intPart.clear();
        while (static_cast<int>(intPart.size()) < intZeros)
            intPart.insert(intPart.begin(), '0');
        // Grouping follows the padding so that added zeros are grouped too: 12 with "00,000" gives
        // 00,012.
        if (thousands)
            groupThousands(intPart);
        while (static_cast<int>(frac.size()) > fracZeros && frac.back() == '0')
            frac.pop_back();
        number = intPart + (frac.empty() ? std::string() : "." + frac);
    }
    // The minus stands before the literal prefix, so -1.5 with "$0.0" gives -$1.5.
    return (addMinus ? "-" : "") + prefix + number + suffix;
}

} // namespace

std::string formatText(const std::string &fmt, const std::vector<Value> &args)
{
    std::string out;
    size_t argi = 0;
    // The lines after each bad() index the string or the arguments without another check, so they
    // depend on this call not returning.
    auto bad = [&]() { convertError("Format '" + fmt + "' invalid or incompatible with argument"); };
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size())
            bad();
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        // [index ':'] ['-'] [width] ['.' precision] type; width and precision may be '*'
        auto number = [&](int64_t &v) {
            bool any = false;
            v = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                if (argi >= args.size() || args[argi].tag != Tag::Int)
                    bad();
                v = std::clamp<int64_t>(args[argi++].i, -100000, 100000);
                ++i;
                return true;
            }
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
                v = v * 10 + (fmt[i] - '0');
                // Checking after each digit keeps v far from overflow however long the digit run
                // is.
                if (v > 100000)
                    bad();
                ++i;
                any = true;
            }
            return any;
        };
        // Digits may be an index or a width, and only a following ':' tells them apart, hence the
        // look ahead without moving i.
        size_t digitsEnd = i;
        while (digitsEnd < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[digitsEnd])))
            ++digitsEnd;
        if (digitsEnd > i && digitsEnd < fmt.size() && fmt[digitsEnd] == ':') {
            int64_t n = 0;
            number(n);
            // Indexes count from 0, and later specifiers without one continue after this argument.
            argi = static_cast<size_t>(n);
            ++i;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        // A precision of -1 means none was given, and each type then applies its own default.
        int64_t width = 0, prec = -1;
        number(width);
        // Only '*' can supply a negative width; it asks for left alignment.
        if (width < 0) {
            left = true;
            width = -width;
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            number(prec);
        }
        if (i >= fmt.size())
            bad();
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        if (argi >= args.size())
            bad();
        const Value &v = args[argi++];
        std::string piece;
        char buf[64];
        switch (type) {
        case 'd':
        case 'u': {
            if (v.tag != Tag::Int)
                bad();
            // %u keeps the low 32 bits, so -1 prints as 4294967295.
            piece = type == 'u' ? std::to_string(static_cast<uint32_t>(v.i)) : std::to_string(v.i);
            if (prec > 0) {
                bool neg = !piece.empty() && piece[0] == '-';
                std::string digits = neg ? piece.substr(1) : piece;
                // Precision is a minimum digit count that excludes the sign: -42 with "%.5d" gives
                // -00042. At most 1000 digits are padded.
                while (static_cast<int64_t>(digits.size()) < std::min<int64_t>(prec, 1000))
                    digits.insert(digits.begin(), '0');
                piece = (neg ? "-" : "") + digits;
            }
            break;
        }
        case 'x': {
            if (v.tag != Tag::Int)
                bad();
            // Negative numbers show their 64-bit two's complement form, so -1 gives sixteen F
            // digits.
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v.i));
            piece = buf;
            while (prec > 0 && static_cast<int64_t>(piece.size()) < std::min<int64_t>(prec, 1000))
                piece.insert(piece.begin(), '0');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            // Integers are not converted: an Int argument for a floating-point type is an error.
            if (v.tag != Tag::Float)
                bad();
            double d = v.d;
            if (type == 'e')
                piece = exponentFormat(d, prec < 0 ? 15 : static_cast<int>(std::min<int64_t>(prec, 18)), 3);
            else if (type == 'g')
                piece = generalFormat(d, prec < 0 ? 15 : static_cast<int>(std::min<int64_t>(prec, 18)), 0);
            else
                piece =
                    fixedText(d, prec < 0 ? 2 : static_cast<int>(std::min<int64_t>(prec, 60)), type != 'f');
            break;
        }
        case 's':
            if (v.tag == Tag::Str || v.tag == Tag::Empty)
                piece = v.str();
            else
                bad();
            // For strings the precision is a maximum length in bytes: "%.3s" cuts abcdef to abc.
            if (prec >= 0 && static_cast<int64_t>(piece.size()) > prec)
                piece.resize(static_cast<size_t>(prec));
            break;
        case 'p':
            std::snprintf(buf, sizeof buf, "%08llX",
                          static_cast<unsigned long long>(v.tag == Tag::Int ? v.i : 0));
            piece = buf;
            break;
        default:
            bad();
        }
        // Width only pads and never cuts; the test also keeps the unsigned subtraction from
        // wrapping.
        if (static_cast<int64_t>(piece.size()) < width)
            piece = left ? piece + std::string(static_cast<size_t>(width) - piece.size(), ' ')
                         : std::string(static_cast<size_t>(width) - piece.size(), ' ') + piece;
        out += piece;
        // Caps the result at 64 MiB, tested after every piece because many wide fields can add up
        // quickly.
        if (out.size() > (size_t(1) << 26))
            rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
    }
    return out;
}

const std::vector<LibraryRoutine> &formatRoutines()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each entry pairs a script declaration with its implementation, which finds the
    // parameters in a[] in declared order.
    static const std::vector<LibraryRoutine> list = {
        {"function FormatFloat(const Format: string; Value: Extended): string;",
         [](Ctx &, Value *a, int) { return str(formatFloat(a[0].str(), a[1].d)); }},
        {"function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string;",
         [](Ctx &, Value *a, int) {
             double d = a[0].d;
             // Clamping happens in 64 bits before the cast, so huge script values cannot wrap into
             // the valid range.
             int precision = static_cast<int>(std::clamp<int64_t>(a[2].i, 1, 18));
             int digits = static_cast<int>(std::clamp<int64_t>(a[3].i, 0, 18));
             switch (a[1].i) {
             case 1: // ffExponent
                 return str(exponentFormat(d, precision, std::min(digits, 4)));
             case 2: // ffFixed
             case 3: // ffNumber
             case 4: // ffCurrency
                 // A value with more integer digits than the precision falls back to general
                 // format: 123456 with precision 3 gives 1.23E5. The finite test must come first
                 // because decimalOf cannot parse infinities.
                 if (std::isfinite(d) && decimalOf(d).point > precision)
                     return str(generalFormat(d, precision, 0));
                 return str(fixedText(d, digits, a[1].i != 2));
             default: // ffGeneral
                 return str(generalFormat(d, precision, std::min(digits, 4)));
             }
         }},
    };
    return list;
}

} // namespace kivo::script
