/*
 * Tags its mods with the output-size role and returns each dimension unchanged unless a subclass
 * overrides it.
 */
#include "mods/utility/ImageModSize2.h"

ImageModSize2::ImageModSize2(const GrowString& name, const GrowString& label)
    : ImageMod(name, label)
{
    roleTags.push(RoleOutputSize);
}

float ImageModSize2::outputHeight(float, float height)
{
    return height;
}

float ImageModSize2::outputWidth(float width, float)
{
    return width;
}
