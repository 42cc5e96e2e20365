#include "mods/styles/CameraModList.h"

#include "mods/styles/ImageMod1958.h"
#include "mods/styles/ImageMod1962.h"
#include "mods/styles/ImageMod1974.h"
#include "mods/styles/ImageModAutochrome.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLolo.h"
#include "mods/styles/ImageModMagazine.h"
#include "mods/styles/ImageModMatteLegacy.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModSilver.h"

void cameraModList(GrowArray<ImageMod*>& cameraList, GrowArray<ImageMod*>& moreList)
{
    (void)moreList;
    cameraList.push(new ImageMod1958(2));
    cameraList.push(new ImageMod1962(4));
    cameraList.push(new ImageMod1974(3));
    cameraList.push(new ImageModAutochrome(3));
    cameraList.push(new ImageModColorcross(1.0f, 0.0f, 2));
    cameraList.push(new ImageModLolo());
    cameraList.push(new ImageModMagazine(3));
    cameraList.push(new ImageModMatteLegacy(4));
    cameraList.push(new ImageModMono(1.0f, 0.0f, 2));
    cameraList.push(new ImageModSilver(2));
}
