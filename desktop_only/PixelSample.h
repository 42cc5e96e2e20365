// PixelSample: the viewer's sample of one displayed pixel, taken before the display
// colour transform.
#pragma once

struct PixelSample {
    bool valid = false;
    int x = 0;  // output pixels
    int y = 0;
    float red = 0;  // 0..255
    float green = 0;
    float blue = 0;
    float alpha = 255;  // 255 when the picture has none
};
