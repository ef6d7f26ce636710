#pragma once

#include "sim/RecordedOperation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindova {

// The operations the recording substitutes saw, in the order they came; the substitutes of the
// window, of the players and of the random source share one, so the order across them shows.
// A whole game records thousands of operations, so each is kept in a few bytes with its text in
// one shared buffer; a RecordedOperation is made only for a listener or a reader.
class RecordedOperations {
public:
    using Listener = std::function<void(const RecordedOperation&)>;
    using Kind = RecordedOperation::Kind;

    void add(const RecordedOperation& operation);
    void add(Kind kind, int target, std::int32_t number = 0, std::string_view text = {});
    void addPicture(int figureBox, int pictureArray, int element);
    void addReseed(float secondsSinceMidnight);

    // Called with every operation as it is recorded.
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Makes room for `operations` and their texts at once.
    void reserve(std::size_t operations);

    std::size_t size() const { return m_stored.size(); }
    bool empty() const { return m_stored.empty(); }
    RecordedOperation operator[](std::size_t index) const;
    // Every operation recorded so far.
    std::vector<RecordedOperation> operations() const;
    void clear();
    // Every operation recorded so far, and a clean slate.
    std::vector<RecordedOperation> take();

private:
    // Sixteen bytes: a game's record stays small enough to be reused from the heap game after
    // game instead of going back to the system.
    struct Stored {
        Kind kind;
        std::uint8_t target;
        std::uint16_t textLength;
        std::int32_t number;
        std::int32_t elementOrSeconds;  // the element of a picture, the float seconds of a reseed
        std::uint32_t textStart;
    };

    void store(const Stored& stored);

    std::vector<Stored> m_stored;
    std::string m_texts;
    Listener m_listener;
};

} // namespace brindova
