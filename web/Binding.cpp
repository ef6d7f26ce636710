// The page's binding: the game core behind a window, players, clock and timers supplied from
// JavaScript, and the result coder as the game uses it: codes made and keys checked. The game
// never reads a code, so its module holds no decoder: the one binding of the batch decoder is the
// collector's (web/collector/CollectorSession.cpp). Kept thin: it translates names and values,
// and every fault comes back as { error: message } (brindova-web-api.js turns it into a
// BrindovaError), never as an exception the page cannot read.
#include "core/Controls.h"
#include "core/GameEvents.h"
#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "core/QuestionTexts.h"
#include "core/QuestionType.h"
#include "core/ResultCoder.h"
#include "core/WindowStartState.h"
#include "layout/KeyRules.h"
#include "layout/MediaLevels.h"
#include "layout/PlayerTexts.h"
#include "layout/WindowLayout.h"
#include "replay/GameLogJson.h"
#include "replay/GameRecorder.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"
#include "KeyNames.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindova::web {

using emscripten::val;

namespace {

val fault(const std::string& message)
{
    val result = val::object();
    result.set("error", message);
    return result;
}

val success(val value)
{
    val result = val::object();
    result.set("value", value);
    return result;
}

// Runs `work`, and hands any fault over as its message. A JavaScript exception thrown by the
// page's own host comes through as an empty message: the page's side keeps the error itself.
template <class Work>
val guarded(Work&& work)
{
    try {
        return success(work());
    } catch (const std::exception& error) {
        return fault(error.what());
    } catch (...) {
        return fault("");
    }
}

// ---- The result coder ----

std::optional<resultcoder::Key> keyOf(const std::string& keyHex)
{
    if (keyHex.empty())
        return std::nullopt;
    return resultcoder::Key::fromHex(keyHex);
}

std::chrono::sys_days dayOf(const std::string& iso)
{
    if (iso.empty())
        return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char end = 0;
    if (iso.size() != 10 || std::sscanf(iso.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &end) != 3)
        throw resultcoder::Error("a day is written YYYY-MM-DD, not \"" + iso + "\"");
    const std::chrono::year_month_day given{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!given.ok())
        throw resultcoder::Error("there is no day " + iso);
    return std::chrono::sys_days(given);
}

val makeCode(std::string text, std::string keyHex, std::string day)
{
    return guarded([&] {
        resultcoder::Coder coder(keyOf(keyHex), dayOf(day));
        return val(coder.MakeCode(std::move(text)));
    });
}

val newKeyHex()
{
    return guarded([&] {
        // The native tool writes a new key to a file; the page gets the same 64 hex digits.
        return val(resultcoder::hexOf(resultcoder::Key::random()));
    });
}

val checkKey(std::string keyHex)
{
    return guarded([&] {
        resultcoder::Key::fromHex(keyHex);
        return val::undefined();
    });
}

// ---- The game ----

// The page's side of the core: its window, its players and its clock, each call handed to the
// JavaScript host object by name.
class PageHost : public WindowOperations, public MediaPlayers, public TimeOfDay {
public:
    explicit PageHost(val host) : m_host(std::move(host)) {}

    void setVisible(Control control, bool shown) override { m_host.call<void>("setVisible", name(nameOf(control)), shown); }
    std::string caption(Label label) override { return m_host.call<std::string>("caption", name(nameOf(label))); }
    void setCaption(Label label, const std::string& text) override { m_host.call<void>("setCaption", name(nameOf(label)), text); }
    void setText(const std::string& text) override { m_host.call<void>("setText", text); }
    void copyPicture(int figureBox, int pictureArray, int element) override
    {
        m_host.call<void>("copyPicture", figureBox, pictureArray, element);
    }
    void setInterval(Timer timer, int milliseconds) override { m_host.call<void>("setInterval", name(nameOf(timer)), milliseconds); }

    void openAndPlay(Player player, const std::string& fileName) override
    {
        m_host.call<void>("openAndPlay", name(nameOf(player)), fileName);
    }
    void stop(Player player) override { m_host.call<void>("stop", name(nameOf(player))); }
    void setFileName(Player player, const std::string& fileName) override
    {
        m_host.call<void>("setFileName", name(nameOf(player)), fileName);
    }
    void setRepeatCount(Player player, std::int32_t count) override
    {
        m_host.call<void>("setRepeatCount", name(nameOf(player)), count);
    }

    double secondsSinceMidnight() override { return m_host.call<double>("secondsSinceMidnight"); }

private:
    static std::string name(std::string_view text) { return std::string(text); }

    val m_host;
};

// Codes signed with the page's key, if it gave one, and dated with today's date in UTC.
class PageResultCoders : public ResultCoderFactory {
public:
    explicit PageResultCoders(std::optional<resultcoder::Key> key) : m_key(std::move(key)) {}

    std::unique_ptr<ResultCoder> create() override
    {
        class Adapter : public ResultCoder {
        public:
            explicit Adapter(const std::optional<resultcoder::Key>& key)
                : m_coder(key, std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()))
            {
            }
            std::string MakeCode(std::string text) override { return m_coder.MakeCode(std::move(text)); }

        private:
            resultcoder::Coder m_coder;
        };
        return std::make_unique<Adapter>(m_key);
    }

private:
    std::optional<resultcoder::Key> m_key;
};

// The random source of a game: from the session's seed when the page was given one, else from
// the source's own, as the static page has always played.
MixingRandomSource randomSourceFor(const std::string& seedHex)
{
    if (seedHex.empty())
        return MixingRandomSource();
    const std::optional<std::uint64_t> seed = replay::seedFromText(seedHex);
    if (!seed)
        throw std::invalid_argument("a seed is 16 hex digits");
    return MixingRandomSource(*seed);
}

class PageGame {
public:
    // The key is checked by checkKey first: the page's side calls that before it makes a game. A
    // game given a seed (a session's, 16 hex digits) starts its random source from it and records
    // its log for the server to replay; without one it plays as ever and records nothing.
    PageGame(val host, std::string keyHex, std::string seedHex)
        : m_host(host), m_coders(keyOf(keyHex)), m_random(randomSourceFor(seedHex)),
          m_recorder(seedHex.empty() ? nullptr : recorderFor(host, seedHex)),
          m_core({m_host, m_host, m_recorder ? m_recorder->resultCoders() : m_coders,
                  m_recorder ? m_recorder->timeOfDay() : static_cast<TimeOfDay&>(m_host), m_random})
    {
    }

    // A fault of the game comes back with the player's text for it beside its message, as the
    // desktop window's fatal-error message words it.
    val deliver(std::string event, int index)
    {
        try {
            deliverEvent(event, index);
            return success(val::undefined());
        } catch (const std::exception& error) {
            val result = fault(error.what());
            result.set("forPlayer", layout::describedForPlayer(error));
            return result;
        } catch (...) {
            val result = fault("");
            result.set("forPlayer", std::string(layout::unknownFault));
            return result;
        }
    }

    // The page was hidden or shown again (brindova-web-api.js listens for it): a hidden stretch of the log.
    void noteHidden(bool hidden)
    {
        if (m_recorder)
            m_recorder->noteHidden(hidden);
    }

    // The log so far, as the results server reads it.
    val logJson()
    {
        return guarded([&] {
            if (!m_recorder)
                throw std::logic_error("a game made without a seed keeps no log");
            return val(replay::gameLogJson(m_recorder->log()));
        });
    }

    // Where the log stands now, for the clock report the page sends the results server during
    // play: {ms, events, text}, the text being what the report's digest is made of.
    val clockCheckpoint()
    {
        return guarded([&] {
            if (!m_recorder)
                throw std::logic_error("a game made without a seed keeps no log");
            const replay::GameRecorder::Checkpoint checkpoint = m_recorder->checkpoint();
            val result = val::object();
            result.set("ms", checkpoint.milliseconds);
            result.set("events", static_cast<double>(checkpoint.events));
            result.set("text", checkpoint.eventsText);
            return result;
        });
    }

private:
    void deliverEvent(const std::string& event, int index);

    // The log's clock is the page's own: the host's now() when it has one (the clock its timers
    // run on), else performance.now(), which the page's timers read.
    std::unique_ptr<replay::GameRecorder> recorderFor(const val& host, const std::string& seedHex)
    {
        replay::GameRecorder::Clock clock = [] { return emscripten_get_now(); };
        if (host["now"].typeOf().as<std::string>() == "function")
            clock = [host] { return host.call<double>("now"); };
        return std::make_unique<replay::GameRecorder>(*replay::seedFromText(seedHex), m_host, m_coders, std::move(clock));
    }

    PageHost m_host;
    PageResultCoders m_coders;
    MixingRandomSource m_random;
    std::unique_ptr<replay::GameRecorder> m_recorder;
    GameCore m_core;
};

// The event named by its handler in the core's one table of events ("image1Click", index 5),
// handed over through the one entry point every window uses.
void PageGame::deliverEvent(const std::string& name, int index)
{
    for (const EventName& row : eventNames) {
        if (row.handler != name)
            continue;
        const int elements = std::max(row.elements, 1);
        if (index < 0 || index >= elements)
            throw std::invalid_argument("the index of " + name + " must be 0.." + std::to_string(elements - 1) + ", not "
                                        + std::to_string(index));
        const Event delivered{row.kind, index};
        if (m_recorder)
            m_recorder->deliver(m_core, delivered);
        else
            brindova::deliver(m_core, delivered);
        return;
    }
    throw std::invalid_argument("no event is named \"" + name + "\"");
}

// The window as the page must make it before the load event: the one table every window starts from.
val windowStartState()
{
    val shown = val::array();
    for (Control control : controlsShownAtStart)
        shown.call<void>("push", std::string(nameOf(control)));
    val captions = val::object();
    for (Label label : {Label::Label1, Label::Label2, Label::Label3, Label::trueans})
        captions.set(std::string(nameOf(label)), std::string(captionAtStart(label)));
    val state = val::object();
    state.set("shown", shown);
    state.set("captions", captions);
    state.set("text1", std::string(text1AtStart));
    return state;
}

// ---- What both windows share: the layout, the keys' rules, the texts for screen readers ----

val colorText(const layout::Color& color)
{
    if (color.isNone())
        return val::null();
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
    return val(std::string(text));
}

std::string typefaceName(layout::Typeface typeface)
{
    switch (typeface) {
    case layout::Typeface::arial: return "arial";
    case layout::Typeface::msSansSerif: return "msSansSerif";
    case layout::Typeface::dialog: return "dialog";
    case layout::Typeface::none: break;
    }
    return "none";
}

std::string kindName(layout::Kind kind)
{
    switch (kind) {
    case layout::Kind::panel: return "panel";
    case layout::Kind::button: return "button";
    case layout::Kind::label: return "label";
    case layout::Kind::textBox: return "textBox";
    case layout::Kind::circle: return "circle";
    case layout::Kind::rectangle: return "rectangle";
    case layout::Kind::video: return "video";
    }
    return "panel";
}

// A control's place as the page reads it: layout::Place with its names and colours as text.
struct PagePlace {
    std::string name;
    std::string container;
    layout::Rect geometry;
    std::string kind;
    std::string typeface;
    int fontPixels = 0;
    bool bold = false;
    val ink = val::null();  // '#rrggbb', or null for the platform's own
    val fill = val::null(); // '#rrggbb', or null for none
    std::string caption;
};

// The players' level and the intro's limits, as the desktop's players have them.
struct PageMediaLevels {
    int playerVolumeCentibels = 0;
    int introStallLimitMs = 0;
    int introOverrunLimitMs = 0;
    double playerGain = 1;
};

// The one layout table, as the page lays its window out from it.
val windowLayout()
{
    val places = val::array();
    for (const layout::Place& place : layout::places)
        places.call<void>("push", PagePlace{std::string(place.name), std::string(place.container), place.geometry,
                                            kindName(place.kind), typefaceName(place.typeface), place.fontPixels,
                                            place.bold, colorText(place.ink), colorText(place.fill),
                                            std::string(place.caption)});
    val figureBoxes = val::array();
    for (int slot = 0; slot < slotCount; ++slot)
        figureBoxes.call<void>("push", layout::figureBox(slot));
    val answerImages = val::array();
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        answerImages.call<void>("push", layout::answerImage(code));
    val stacking = val::array();
    for (std::string_view name : layout::stacking)
        stacking.call<void>("push", std::string(name));
    val clientArea = val::object();
    clientArea.set("width", layout::clientArea.width);
    clientArea.set("height", layout::clientArea.height);
    val focusFrame = val::object();
    focusFrame.set("gap", layout::focusFrameGap);
    focusFrame.set("thickness", layout::focusFrameThickness);
    focusFrame.set("color", colorText(layout::focusFrameColor));
    val table = val::object();
    table.set("clientArea", clientArea);
    table.set("background", colorText(layout::windowBackground));
    table.set("dialogFontPixels", layout::dialogFontPixels);
    table.set("places", places);
    table.set("figureBoxes", figureBoxes);
    table.set("answerImages", answerImages);
    table.set("stacking", stacking);
    table.set("focusFrame", focusFrame);
    return table;
}

// The names and descriptions a screen reader reads, and the heading of the fault message.
val playerTexts()
{
    val controls = val::array();
    for (const layout::AccessibleText& text : layout::accessibleTexts) {
        val object = val::object();
        object.set("control", std::string(text.control));
        object.set("name", std::string(text.name));
        object.set("description", std::string(text.description));
        controls.call<void>("push", object);
    }
    val figureNames = val::array();
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        figureNames.call<void>("push", layout::figureName(code));
    val texts = val::object();
    texts.set("window", std::string(layout::windowDescription));
    texts.set("controls", controls);
    texts.set("figureNames", figureNames);
    texts.set("answerImageDescription", std::string(layout::answerImageDescription));
    texts.set("faultHeading", std::string(layout::faultHeading));
    return texts;
}

PageMediaLevels mediaLevels()
{
    return {layout::playerVolumeCentibels, layout::introStallLimitMilliseconds, layout::introOverrunLimitMilliseconds,
            layout::linearGain(layout::playerVolumeCentibels)};
}

// Every text a round's question can read: each kind of question with the ordinal words of every
// position it may ask about. The page's build takes the characters of its fonts from these.
val questionTexts()
{
    std::vector<std::string> texts;
    for (int type = 0; type < questionTypeCount; ++type) {
        const QuestionKind& kind = questionKind(static_cast<QuestionType>(type));
        for (int first = 0; first < slotCount; ++first) {
            for (int second = 0; second < slotCount; ++second) {
                std::string text = questionText(kind, ordinalWord(kind.ordinalForm, first), ordinalWord(kind.ordinalForm, second));
                if (std::find(texts.begin(), texts.end(), text) == texts.end())
                    texts.push_back(std::move(text));
            }
        }
    }
    val array = val::array();
    for (const std::string& text : texts)
        array.call<void>("push", text);
    return array;
}

// The keys' rules: what a key does now, by what a click at each control's middle would reach.
std::string keyResponse(std::string key, bool modified, bool repeated, bool skip, bool question, bool focusedImage)
{
    switch (layout::respond(keyNamed(key), modified, repeated, {skip, question, focusedImage}, layout::Host::page)) {
    case layout::KeyResponse::pass: return "pass";
    case layout::KeyResponse::take: return "take";
    case layout::KeyResponse::clickSkip: return "clickSkip";
    case layout::KeyResponse::clickQuestion: return "clickQuestion";
    case layout::KeyResponse::clickFocusedImage: return "clickFocusedImage";
    case layout::KeyResponse::moveFocus: return "moveFocus";
    }
    return "pass";
}

int movedFocus(int focused, std::string key)
{
    if (focused < 0 || focused >= figureCodeCount)
        return layout::firstFocused;
    return layout::movedFocus(focused, keyNamed(key));
}

} // namespace

} // namespace brindova::web

EMSCRIPTEN_BINDINGS(brindova)
{
    using namespace brindova::web;
    emscripten::function("makeCode", &makeCode);
    emscripten::function("newKeyHex", &newKeyHex);
    emscripten::function("checkKey", &checkKey);
    emscripten::function("windowStartState", &windowStartState);
    emscripten::function("windowLayout", &windowLayout);
    emscripten::function("playerTexts", &playerTexts);
    emscripten::function("mediaLevels", &mediaLevels);
    // The objects the module hands over whole, each declared once, here (brindova-web.d.ts
    // declares them for the page, and web_vocabulary checks the two against each other).
    emscripten::value_object<brindova::layout::Rect>("Rect")
        .field("x", &brindova::layout::Rect::x)
        .field("y", &brindova::layout::Rect::y)
        .field("width", &brindova::layout::Rect::width)
        .field("height", &brindova::layout::Rect::height);
    emscripten::value_object<PagePlace>("Place")
        .field("name", &PagePlace::name)
        .field("container", &PagePlace::container)
        .field("geometry", &PagePlace::geometry)
        .field("kind", &PagePlace::kind)
        .field("typeface", &PagePlace::typeface)
        .field("fontPixels", &PagePlace::fontPixels)
        .field("bold", &PagePlace::bold)
        .field("ink", &PagePlace::ink)
        .field("fill", &PagePlace::fill)
        .field("caption", &PagePlace::caption);
    emscripten::value_object<PageMediaLevels>("MediaLevels")
        .field("playerVolumeCentibels", &PageMediaLevels::playerVolumeCentibels)
        .field("introStallLimitMs", &PageMediaLevels::introStallLimitMs)
        .field("introOverrunLimitMs", &PageMediaLevels::introOverrunLimitMs)
        .field("playerGain", &PageMediaLevels::playerGain);
    emscripten::function("questionTexts", &questionTexts);
    emscripten::function("keyResponse", &keyResponse);
    emscripten::function("movedFocus", &movedFocus);
    emscripten::class_<PageGame>("PageGame")
        .constructor<emscripten::val, std::string, std::string>()
        .function("deliver", &PageGame::deliver)
        .function("noteHidden", &PageGame::noteHidden)
        .function("logJson", &PageGame::logJson)
        .function("clockCheckpoint", &PageGame::clockCheckpoint);
}
