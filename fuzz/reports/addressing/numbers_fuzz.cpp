// Fuzzes number reading and writing in the module's locales (Brazilian, Spanish, US English, C).
// Invariants:
//  - formatting any finite double and reading it back gives the same double;
//  - reading any text gives either a refusal or a finite number, and writing that number reads back
//    as the same number;
//  - the plain decimal form sent into statements reads back (as C text) as the same double and has
//    no exponent.
#include "FuzzInput.h"

#include "core/Errors.h"
#include "reports/addressing/AddressingSql.h"
#include "session/FormatSettings.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using korva::FormatSettings;

namespace {

void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "invariant broken: %s: '%s' (locale %s)\n", what, text.toUtf8().constData(),
                 QLocale().name().toUtf8().constData());
    std::abort();
}

const QLocale::Language Languages[] = {QLocale::Portuguese, QLocale::Spanish, QLocale::English, QLocale::C};
const QLocale::Territory Territories[] = {QLocale::Brazil, QLocale::Spain, QLocale::UnitedStates,
                                          QLocale::AnyTerritory};

void roundTrip(double value)
{
    const QString text = FormatSettings().formatNumber(value);
    bool ok = false;
    const double back = FormatSettings().parseNumber(text, &ok);
    if (!ok || (back != value && !(std::isnan(value) && std::isnan(back))))
        fail("formatted number does not read back", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t which = in.byte() % 4;
    QLocale::setDefault(QLocale(Languages[which], Territories[which]));

    double value = 0;
    std::uint8_t bytes[sizeof value] = {};
    for (std::uint8_t& b : bytes)
        b = in.byte();
    std::memcpy(&value, bytes, sizeof value);
    if (std::isfinite(value)) {
        roundTrip(value);
        const QString plain = korva::addressing::plainDecimal(value);
        if (plain.contains(QLatin1Char('e')) || plain.contains(QLatin1Char('E')))
            fail("plain decimal has an exponent", plain);
        if (std::strtod(plain.toLatin1().constData(), nullptr) != value)
            fail("plain decimal does not read back", plain);
    } else {
        try {
            (void)korva::addressing::plainDecimal(value);
            fail("plain decimal of a non-finite value", QString::number(value));
        } catch (const korva::ConversionError&) {}
    }

    const QString text = in.rest();
    bool ok = false;
    const double read = FormatSettings().parseNumber(text, &ok);
    if (ok) {
        if (!std::isfinite(read))
            fail("text read as a non-finite number", text);
        roundTrip(read);
    } else if (read != 0.0) {
        fail("refused text gave a number", text);
    }
    return 0;
}
