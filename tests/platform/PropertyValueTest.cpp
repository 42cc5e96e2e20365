/*
 * Checks how a tagged value holding one kind of data converts to text, to a list of unsigned
 * numbers and to a date. Each conversion reports success by its return value and delivers the
 * result through an out parameter, so the tests look at both. The factories set the kind, and the
 * kind decides which conversions work and takes part in equality.
 */
#include "platform/PropertyValue.h"

#include <gtest/gtest.h>

using platform::PropertyDate;
using platform::PropertyValue;

TEST(PropertyValue, DefaultIsEmptyAndReadsAsEmptyText)
{
    PropertyValue v;
    EXPECT_TRUE(v.isEmpty());
    // Starts non-empty so that the check below proves toText overwrites the target with empty text
    // rather than leaving it alone.
    std::string text = "x";
    EXPECT_TRUE(v.toText(text));
    EXPECT_EQ(text, "");
    std::vector<uint32_t> numbers;
    EXPECT_FALSE(v.toUInt32Vector(numbers));
    PropertyDate date;
    EXPECT_FALSE(v.toDate(date));
}

TEST(PropertyValue, ToTextOfEveryKind)
{
    const struct {
        PropertyValue value;
        const char* text;
    } rows[] = {
        {PropertyValue::fromDouble(2.8), "2.8"},
        {PropertyValue::fromDouble(0.004), "0.004"},
        {PropertyValue::fromUInt16(6), "6"},
        {PropertyValue::fromUInt32(4294967295u), "4294967295"},
        {PropertyValue::fromInt32(-3), "-3"},
        {PropertyValue::fromUInt32Vector({48, 51, 296}), "48; 51; 296"},
        {PropertyValue::fromText("Maker"), "Maker"},
        {PropertyValue::fromDate({2021, 3, 7, 9, 5, 2}), "2021/03/07 09:05:02"},
    };
    for (const auto& row : rows) {
        std::string text;
        EXPECT_TRUE(row.value.toText(text)) << row.text;
        EXPECT_EQ(text, row.text);
    }
    std::string text;
    // Raw bytes are the one kind tried here that has no text form.
    EXPECT_FALSE(PropertyValue::fromBytes({1, 2}).toText(text));
}

TEST(PropertyValue, UnsignedVectorFromSingleNumbersAndListsUpToTheLimit)
{
    std::vector<uint32_t> out;
    EXPECT_TRUE(PropertyValue::fromUInt32(7).toUInt32Vector(out));
    EXPECT_EQ(out, std::vector<uint32_t>({7}));
    EXPECT_TRUE(PropertyValue::fromUInt16(9).toUInt32Vector(out));
    EXPECT_EQ(out, std::vector<uint32_t>({9}));
    EXPECT_TRUE(PropertyValue::fromUInt32Vector({1, 2, 3}).toUInt32Vector(out));
    EXPECT_EQ(out, std::vector<uint32_t>({1, 2, 3}));
    // The second argument caps the list length: three numbers against a limit of 2 fail, though
    // the same list converts without it.
    EXPECT_FALSE(PropertyValue::fromUInt32Vector({1, 2, 3}).toUInt32Vector(out, 2));
    EXPECT_FALSE(PropertyValue::fromDouble(1.0).toUInt32Vector(out));
    // Signed values are refused by kind, even when the number would fit.
    EXPECT_FALSE(PropertyValue::fromInt32(1).toUInt32Vector(out));

    EXPECT_EQ(PropertyValue::fromUInt32Vector(std::vector<uint32_t>(10, 1)).kind(), PropertyValue::UInt32Vector);
    // Ten numbers are kept, but eleven give an empty value, not a list cut to ten. An empty list
    // also gives an empty value.
    EXPECT_TRUE(PropertyValue::fromUInt32Vector(std::vector<uint32_t>(11, 1)).isEmpty());
    EXPECT_TRUE(PropertyValue::fromUInt32Vector({}).isEmpty());
}

TEST(PropertyValue, CopiesAreIndependentAndClearEmpties)
{
    PropertyValue a = PropertyValue::fromText("Cam 1");
    PropertyValue b = a;
    a.clear();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b.text(), "Cam 1");
    EXPECT_NE(a, b);
    EXPECT_EQ(b, PropertyValue::fromText("Cam 1"));
    // Kinds differ even when the numbers agree.
    EXPECT_NE(PropertyValue::fromUInt16(6), PropertyValue::fromUInt32(6));
}

TEST(PropertyValue, DateOnlyFromADate)
{
    PropertyDate d;
    EXPECT_TRUE(PropertyValue::fromDate({2021, 3, 7, 9, 5, 2}).toDate(d));
    EXPECT_EQ(d.year, 2021);
    EXPECT_EQ(d.second, 2);
    // Text that spells out a date is not parsed.
    EXPECT_FALSE(PropertyValue::fromText("2021:03:07 09:05:02").toDate(d));
}

TEST(PropertyValue, ValidDates)
{
    // The February rows cover the leap year rule: 2020 divides by 4, 1900 by 100 but not 400, and
    // 2000 by 400. The others step just past a limit, such as hour 24, second 60 or year 0.
    const struct {
        PropertyDate date;
        bool valid;
    } rows[] = {
        {{2021, 3, 7, 9, 5, 2}, true},   {{2020, 2, 29, 0, 0, 0}, true},  {{2021, 2, 29, 0, 0, 0}, false},
        {{1900, 2, 29, 0, 0, 0}, false}, {{2000, 2, 29, 0, 0, 0}, true},  {{2021, 13, 1, 0, 0, 0}, false},
        {{2021, 4, 31, 0, 0, 0}, false}, {{2021, 1, 1, 24, 0, 0}, false}, {{0, 1, 1, 0, 0, 0}, false},
        {{2021, 1, 1, 23, 59, 60}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::isValidPropertyDate(row.date), row.valid)
            << row.date.year << "-" << row.date.month << "-" << row.date.day << " " << row.date.hour;
}
