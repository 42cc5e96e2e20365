/*
 * Converts between numbers and entry text, dropping the sign of a printed zero and keeping parsed
 * values finite.
 */
#include "desktop_only/ControlNumbers.h"

#include <cfloat>
#include <cmath>

#include "dunmarrow_std_core/data/GrowString.h"

QString formatControlNumber(const char* format, double value)
{
    // QString::asprintf formats in the C locale.
    QString text = QString::asprintf(format, value);
    // With "%.2f", -0.004 prints as "-0.00" and becomes "0.00"; "-0.01" keeps its sign.
    if (text.startsWith(QLatin1Char('-'))) {
        bool onlyZeros = true;
        for (int i = 1; i < text.size() && onlyZeros; ++i)
            onlyZeros = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (onlyZeros)
            text.remove(0, 1);
    }
    return text;
}

float readControlNumber(const QString& text)
{
    const double v = GrowString(text.toUtf8().constData()).toFloat();
    if (std::isnan(v))
        return 0.0f;
    // Limits come before the cast, which is undefined for finite doubles beyond float's range.
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return float(v);
}
