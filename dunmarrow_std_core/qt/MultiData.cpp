/*
 * Each setter replaces the field's whole variant value, which also switches what kind() reports
 * and discards the previous alternative. Indices and limits are stored as given, without clamping,
 * and the returned reference lets calls be chained onto one field.
 */
#include "dunmarrow_std_core/qt/MultiData.h"

#include <utility>

MultiData::MultiData(DMString label_, bool hidden_) : label(std::move(label_)), hidden(hidden_) {}

MultiData& MultiData::setStringArray(std::vector<DMString> choices, int64_t selectedIndex)
{
    value = StringArray{std::move(choices), selectedIndex};
    return *this;
}

MultiData& MultiData::setIntWithLimits(int32_t v, int32_t minimum, int32_t maximum)
{
    value = IntWithLimits{v, minimum, maximum};
    return *this;
}

MultiData& MultiData::setDoubleWithLimits(double v, double minimum, double maximum)
{
    value = DoubleWithLimits{v, minimum, maximum};
    return *this;
}

MultiData& MultiData::setString(DMString text)
{
    value = String{std::move(text)};
    return *this;
}

MultiData& MultiData::setButton(std::function<void()> callback)
{
    value = Button{std::move(callback)};
    return *this;
}
