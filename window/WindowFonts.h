#pragma once

#include <QFont>

namespace brindova {

// The window's typefaces. "Arial" and "MS Sans Serif" are both drawn with the Liberation Sans
// that the program carries (metric-compatible with Arial, with Cyrillic), so every machine draws
// the window alike. Sizes are pixels: a point at 96 dots per inch is 4/3 px, so 13.5 pt is 18 px.
namespace WindowFonts {

// Registers the carried typeface; safe to call more than once.
void load();

// The carried Liberation Sans at a size and weight: the one face drawn for both names below.
QFont sansSerif(int pixelSize, QFont::Weight weight);
// The two typefaces the layout names, both drawn as sansSerif.
inline constexpr auto& arial = sansSerif;
inline constexpr auto& msSansSerif = sansSerif;
// The default dialog font, for controls without a font of their own: 8 pt, 11 px.
QFont dialog();

} // namespace WindowFonts

} // namespace brindova
