#pragma once

#include <QHashFunctions>
#include <QString>

namespace korva::report {

// Millimetres in a point (1/72 inch): font sizes and line weights are stated in points.
inline constexpr double kMmPerPt = 25.4 / 72.0;

// A font as a report author states it: family, size in points, weight and slant.
// "Arial" is drawn and measured with Liberation Sans (same metrics) wherever it is used.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

inline size_t qHash(const FontSpec& f, size_t seed = 0)
{
    return qHashMulti(seed, f.family, f.pointSize, f.bold, f.italic);
}

} // namespace korva::report
