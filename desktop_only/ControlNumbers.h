// ControlNumbers: how the controls print and read the numbers in their entries. Both
// use the C locale whatever the user's locale is, so "0.25" means the same in every
// locale and a filter file's values survive a round trip through an entry.
#pragma once

#include <QString>

// The value printed with a printf format such as "%.2f"; a value that prints as
// negative zero ("-0", "-0.00") prints without its sign.
QString formatControlNumber(const char* format, double value);

// The text read as a number; text that is not a number reads as 0, and so does "nan".
// Infinities come back as the largest finite floats of their sign.
float readControlNumber(const QString& text);
