/*
 * Builds twenty filter objects on the heap and hands them out through two lists, seventeen to the
 * first and three to the second. The full class headers are needed here because a pointer converts
 * to ImageMod* only where the derived class is defined.
 */
#include "mods/styles/CameraModList.h"

#include "mods/styles/ImageMod1958.h"
#include "mods/styles/ImageMod1962.h"
#include "mods/styles/ImageMod1974.h"
#include "mods/styles/ImageMod1983.h"
#include "mods/styles/ImageModAutochrome.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModHelga.h"
#include "mods/styles/ImageModHipster.h"
#include "mods/styles/ImageModInstant.h"
#include "mods/styles/ImageModItaliano.h"
#include "mods/styles/ImageModLolo.h"
#include "mods/styles/ImageModMagazine.h"
#include "mods/styles/ImageModMatteLegacy.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModPlastic.h"
#include "mods/styles/ImageModPoolside.h"
#include "mods/styles/ImageModSaloon.h"
#include "mods/styles/ImageModSilver.h"
#include "mods/styles/ImageModSkater.h"
#include "mods/styles/ImageModWedding.h"

void cameraModList(GrowArray<ImageMod*>& cameraList, GrowArray<ImageMod*>& moreList)
{
    // Nothing is cleared or looked up first, so a second call appends another full set behind the
    // first.
    cameraList.push(new ImageMod1958(2));
    cameraList.push(new ImageMod1962(4));
    cameraList.push(new ImageMod1974(3));
    cameraList.push(new ImageMod1983(3));
    cameraList.push(new ImageModAutochrome(3));
    // Two floats come before the whole number here and in Mono; swapped arguments would still
    // compile, since C++ converts between them silently.
    cameraList.push(new ImageModColorcross(1.0f, 0.0f, 2));
    cameraList.push(new ImageModHelga(2));
    cameraList.push(new ImageModInstant(2));
    cameraList.push(new ImageModItaliano(2));
    cameraList.push(new ImageModLolo());
    cameraList.push(new ImageModMagazine(3));
    cameraList.push(new ImageModMatteLegacy(4));
    cameraList.push(new ImageModMono(1.0f, 0.0f, 2));
    cameraList.push(new ImageModPoolside(2));
    cameraList.push(new ImageModSilver(2));
    cameraList.push(new ImageModSkater(3));
    cameraList.push(new ImageModWedding());
    // These three take no argument, like Lolo and Wedding above, so their constructors alone
    // settle the starting state.
    moreList.push(new ImageModHipster());
    moreList.push(new ImageModPlastic());
    moreList.push(new ImageModSaloon());
}
