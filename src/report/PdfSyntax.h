#pragma once

#include <QString>

#include <charconv>
#include <cmath>
#include <string>

// How numbers, references and strings are spelt in a PDF file. Inline: the page content calls these
// for every coordinate it writes.
namespace korva::report::pdf {

inline void appendInt(std::string& s, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// A number with at most three decimals, no exponent, no trailing zeros.
inline void appendNum(std::string& s, double v)
{
    long long m = std::llround(v * 1000.0);
    if (m < 0) {
        s += '-';
        m = -m;
    }
    appendInt(s, m / 1000);
    int frac = int(m % 1000);
    if (frac == 0)
        return;
    char digits[4] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10), 0};
    int len = 3;
    while (digits[len - 1] == '0')
        --len;
    s += '.';
    s.append(digits, size_t(len));
}

inline void appendRef(std::string& s, int obj)
{
    appendInt(s, obj);
    s += " 0 R";
}

inline void appendHex16(std::string& s, unsigned v)
{
    static const char hex[] = "0123456789ABCDEF";
    s += hex[(v >> 12) & 15];
    s += hex[(v >> 8) & 15];
    s += hex[(v >> 4) & 15];
    s += hex[v & 15];
}

// A text string as UTF-16BE with its byte order mark.
inline void appendTextString(std::string& s, const QString& text)
{
    s += "<FEFF";
    for (QChar c : text)
        appendHex16(s, c.unicode());
    s += '>';
}

} // namespace korva::report::pdf
