#pragma once
// Procedural 2-D value noise: a lattice hash with cosine interpolation over one shared
// cosine table, and its octave sum. The legacy grain (Noise) and Discolor read it; the same
// inputs give the same values on every thread and every call, so tiles of a picture agree.

// The 1000 cosines cos(i x 0.001 x pi) of the interpolation, built once on the first call
// (thread-safe); renders that run rows in parallel call it before their loop.
const float* cosineTable();

// Noise in -1..1 for inputs of 0 or more: lattice values at integer points, cosine-blended
// in between.
float valueNoise2D(float x, float y);

// The fractal value noise (fractalValueNoise2D, its gain also called persistence): the
// weighted mean of octaves of valueNoise2D at |x|, |y| (frequency lacunarity^k, weight
// gain^k), raised to the power 1.35 keeping its sign. No octaves give 0.
float fractalNoise2D(float x, float y, int octaves, float lacunarity, float gain);
