/*
 * Hands the time struct to Qt's meta-type registry by name.
 */
#include "media/VideoLoaderSaverTime.h"

int registerVideoLoaderSaverTimeType()
{
    return qRegisterMetaType<VideoLoaderSaverTime>("VideoLoaderSaverTime");
}
