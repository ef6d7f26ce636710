#pragma once

namespace brindova {

// A figure is one of four shapes in one of four colours: code = shape + 4 * colour.
using FigureCode = int;

inline constexpr int shapeCount = 4;  // 0 circle, 1 square, 2 star, 3 triangle
inline constexpr int colorCount = 4;  // 0 blue, 1 green, 2 red, 3 yellow
inline constexpr int figureCodeCount = shapeCount * colorCount;
inline constexpr int slotCount = 6;   // the figure boxes figure(0..5)
inline constexpr int frameCount = 6;  // frame 0 all black .. frame 5 full brightness

constexpr FigureCode figureCode(int shape, int color) { return shape + shapeCount * color; }
constexpr int shapeOf(FigureCode code) { return code % shapeCount; }
constexpr int colorOf(FigureCode code) { return code / shapeCount; }

// The picture-store array that holds the frames of a code: Picture1 for code 0 .. Picture16.
constexpr int pictureArrayOf(FigureCode code) { return code + 1; }

} // namespace brindova
