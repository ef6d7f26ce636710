#pragma once

#include "core/FigureCode.h"

#include <algorithm>
#include <string_view>

namespace brindova::layout {

// Playing from the keyboard by the very clicks the mouse makes, and only where the mouse could
// make them, in both windows: Escape or Space clicks "SKIP"; Space or Return clicks the Question
// button; in the answer grid the arrows move the focus frame and Space or Return clicks the
// image it rings. In the desktop window Tab is taken and does nothing, so the focus never wanders
// onto controls the player cannot see; a page lies inside its browser, whose own controls Tab must
// reach (a page that keeps Tab traps the keyboard), so there Tab is the browser's: it moves through
// the controls the player can reach and out of the page.

enum class Key { other, left, right, up, down, space, enter, escape, tab };

// What a click at the middle of each control would land on now.
struct Reachable {
    bool skip = false;         // Label4
    bool question = false;     // Command1
    bool focusedImage = false; // the answer image in the focus frame: the grid is up
};

// Where the window lies: a window of its own on the desktop, or a page in a browser.
enum class Host { desktop, page };

enum class KeyResponse {
    pass,             // not the game's key: the window handles it as it would
    take,             // the game's key, with nothing to do now (a key held down clicks once)
    clickSkip,
    clickQuestion,
    clickFocusedImage,
    moveFocus,        // to movedFocus(focused, key)
};

// The controls the keys click, the mouse's own: "SKIP", the Question button, and the answer image
// Image1(code) in the focus frame.
inline constexpr std::string_view skipControl = "Label4";
inline constexpr std::string_view questionControl = "Command1";
inline constexpr std::string_view answerControl = "Image1";

// `modified`: a modifier other than the keypad's is held; `repeated`: the key is held down.
constexpr KeyResponse respond(Key key, bool modified, bool repeated, Reachable reachable, Host host = Host::desktop)
{
    if (key == Key::tab)
        return host == Host::page ? KeyResponse::pass : KeyResponse::take;
    if (modified)
        return KeyResponse::pass;
    switch (key) {
    case Key::left:
    case Key::right:
    case Key::up:
    case Key::down: return reachable.focusedImage ? KeyResponse::moveFocus : KeyResponse::pass;
    default: break;
    }
    const bool space = key == Key::space;
    const bool enter = key == Key::enter;
    if ((space || key == Key::escape) && reachable.skip)
        return repeated ? KeyResponse::take : KeyResponse::clickSkip;
    if ((space || enter) && reachable.question)
        return repeated ? KeyResponse::take : KeyResponse::clickQuestion;
    if ((space || enter) && reachable.focusedImage)
        return repeated ? KeyResponse::take : KeyResponse::clickFocusedImage;
    return KeyResponse::pass;
}

// Columns hold the colours and rows the shapes; the frame stops at the edges of the grid.
constexpr FigureCode movedFocus(FigureCode focused, Key key)
{
    int shape = shapeOf(focused);
    int color = colorOf(focused);
    switch (key) {
    case Key::left: color = std::max(color - 1, 0); break;
    case Key::right: color = std::min(color + 1, colorCount - 1); break;
    case Key::up: shape = std::max(shape - 1, 0); break;
    case Key::down: shape = std::min(shape + 1, shapeCount - 1); break;
    default: break;
    }
    return figureCode(shape, color);
}

// The image the focus frame rings each time the answer grid is shown.
inline constexpr FigureCode firstFocused = 0;

// Where the keyboard focus goes as a control is shown or hidden: to the control the player can act
// on now, and away from a control as it disappears, so that a screen reader never reads a hidden one.
enum class FocusChange {
    none,
    leave,            // hidden: the focus leaves it, if it is in it
    keepInsidePanel,  // the intro or result panel covers the game: the focus stays only on what lies in it
    offerResultCode,  // the result box takes it with the whole code selected, for Ctrl+C
    firstImage,       // the answer grid: the frame rings firstFocused, which takes the focus
    takeIfReachable,  // any other control takes it if a click at its middle would reach it
};

constexpr FocusChange focusChange(std::string_view control, bool shown)
{
    if (control == "Frame3")
        return shown ? FocusChange::keepInsidePanel : FocusChange::none;
    if (!shown)
        return FocusChange::leave;
    if (control == "Text1")
        return FocusChange::offerResultCode;
    if (control == "Frame1")
        return FocusChange::firstImage;
    return FocusChange::takeIfReachable;
}

} // namespace brindova::layout
