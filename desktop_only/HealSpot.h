// healSpot: the spot heal brush's pixel work on a 16-bit RGBA region around a click.
#pragma once

class IntImage;

// Covers the spot of diameter e (image pixels) centred at (centreX, centreY) of the region
// with sixteen soft discs copied from one e away and pulled in; parts of a source block
// outside the region are left out, so nothing outside it is read.
void healSpot(IntImage& region, int centreX, int centreY, float e);
