#pragma once

#include "core/FigureCode.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brindova::layout {

// The window's layout in one table, read by both windows, the desktop's and the page's: where
// each control sits in its container, in logical pixels of the window at its own size, the pixel
// size and weight of its text, its colours, and how the controls stack. Nothing else holds these
// numbers.

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// An RGB colour; `none` where the control takes the platform's own colours.
struct Color {
    int red = -1;
    int green = -1;
    int blue = -1;
    constexpr bool isNone() const { return red < 0; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color none{};
inline constexpr Color black{0, 0, 0};
inline constexpr Color white{255, 255, 255};
inline constexpr Color grey{128, 128, 128};
inline constexpr Color darkGrey{64, 64, 64};
inline constexpr Color navy{0, 0, 128};
inline constexpr Color cyan{0, 255, 255};

// The client area, and the window's own background.
inline constexpr Size clientArea{741, 597};
inline constexpr Color windowBackground = black;

// Every typeface is drawn with the Liberation Sans the game carries; the names say which font
// each control was designed with.
enum class Typeface { none, arial, msSansSerif, dialog };

// The pixel size of the platform's dialog font, for controls without a font of their own.
inline constexpr int dialogFontPixels = 11;

enum class Kind { panel, button, label, textBox, circle, rectangle, video };

struct Place {
    std::string_view name;      // the control's object name
    std::string_view container; // "Form1", or the panel it lies in
    Rect geometry;
    Kind kind = Kind::panel;
    Typeface typeface = Typeface::none;
    int fontPixels = 0;         // a point at 96 dots per inch is 4/3 px: 13.5 pt is 18 px
    bool bold = false;
    Color ink = none;           // the text, or a shape's outline
    Color fill = none;          // the background, or a shape's inside
    std::string_view caption{}; // a fixed caption, which the game never changes
};

// Every single control; the figure boxes and the answer images follow from figureBox() and
// answerImage().
inline constexpr std::array<Place, 13> places{{
    {"Frame3", "Form1", {-21, 0, 764, 617}, Kind::panel, Typeface::none, 0, false, none, black}, // reaches 21 px past the window's left edge
    {"Command1", "Form1", {14, 238, 715, 71}, Kind::button, Typeface::dialog, dialogFontPixels, false, none, none, "Вопрос"},
    {"Frame2", "Form1", {602, 588, 463, 428}, Kind::panel},
    {"Frame1", "Form1", {14, 336, 302, 232}, Kind::panel, Typeface::none, 0, false, none, black},
    {"MediaPlayer1", "Form1", {0, 0, 743, 575}, Kind::video},
    {"Label2", "Form1", {609, 448, 71, 29}, Kind::label, Typeface::msSansSerif, 18, true, white},
    {"Shape2", "Form1", {616, 434, 57, 50}, Kind::circle, Typeface::none, 0, false, black, darkGrey},
    {"trueans", "Form1", {588, 518, 120, 36}, Kind::label, Typeface::msSansSerif, 32, true, white},
    {"Shape1", "Form1", {588, 511, 120, 50}, Kind::rectangle, Typeface::none, 0, false, cyan, navy},
    {"Label3", "Form1", {175, 203, 421, 169}, Kind::label, Typeface::arial, 160, false, white},
    {"Label1", "Form1", {14, 252, 624, 71}, Kind::label, Typeface::arial, 24, true, white},
    {"Text1", "Frame3", {84, 252, 603, 37}, Kind::textBox, Typeface::arial, 24, true, black, white},
    {"Label4", "Frame3", {658, 574, 85, 22}, Kind::label, Typeface::msSansSerif, 13, true, grey, none, "SKIP"},
}};

// The controls of the window itself from the lowest to the highest: the shapes and labels, then
// the figure boxes ("figure"), the button, the answer grid, the store's panel, and the intro
// panel with the video over everything. Within a panel the controls stack in the order of
// `places`, the answer images in the order of their codes.
inline constexpr std::array<std::string_view, 12> stacking{
    "Shape2", "Label2", "Shape1", "trueans", "Label3", "Label1", "figure", "Command1", "Frame1", "Frame2", "Frame3",
    "MediaPlayer1",
};

// The keyboard's white frame around an answer image, at the image's own size: its gap from the
// image and its thickness, both scaled with the image.
inline constexpr int focusFrameGap = 3;
inline constexpr int focusFrameThickness = 2;
inline constexpr Color focusFrameColor = white;

// The place of a control of `places` by name; throws std::out_of_range for another name.
inline const Place& place(std::string_view name)
{
    const auto found = std::find_if(places.begin(), places.end(), [name](const Place& entry) { return entry.name == name; });
    if (found == places.end())
        throw std::out_of_range("the layout has no control " + std::string(name));
    return *found;
}

// figure(slot), in the window: consecutive boxes overlap by one pixel column.
inline constexpr int figureBoxSide = 120;
constexpr Rect figureBox(int slot)
{
    return {14 + 119 * slot, 105, figureBoxSide, figureBoxSide};
}

// Image1(code), in the answer grid Frame1: each column holds one colour, each row one shape.
inline constexpr int answerImageSide = 36;
constexpr Rect answerImage(FigureCode code)
{
    return {35 + 63 * colorOf(code), 28 + 49 * shapeOf(code), answerImageSide, answerImageSide};
}

} // namespace brindova::layout
