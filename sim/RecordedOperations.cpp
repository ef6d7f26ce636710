/*
 * Keeps a log of operations compactly: each entry is a small fixed Stored record, and all their
 * texts are joined in one string that entries point into by offset and length. operator[] rebuilds
 * a full RecordedOperation from one entry; operations copies every entry out, and take copies and
 * then clears. Each entry, as it is stored, is rebuilt and handed to the listener when one is set.
 */
#include "sim/RecordedOperations.h"

#include "core/Portable.h"

#include <limits>
#include <stdexcept>

namespace brindova {

namespace {

std::uint16_t textLengthOf(std::string_view text)
{
    // Lengths are kept in 16 bits; a longer text throws before anything is appended, so the log is
    // left as it was.
    if (text.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("a recorded text of " + std::to_string(text.size()) + " bytes");
    return static_cast<std::uint16_t>(text.size());
}

} // namespace

void RecordedOperations::reserve(std::size_t operations)
{
    m_stored.reserve(operations);
    // The text store is sized on an estimate of four text bytes per operation.
    m_texts.reserve(operations * 4);
}

void RecordedOperations::add(const RecordedOperation& operation)
{
    using Kind = RecordedOperation::Kind;
    // Picture and Reseed carry an element or seconds that the general add has no parameter for.
    if (operation.kind == Kind::Picture)
        addPicture(operation.target, operation.number, operation.element);
    else if (operation.kind == Kind::Reseed)
        addReseed(operation.seconds);
    else
        add(operation.kind, operation.target, operation.number, operation.text);
}

void RecordedOperations::add(Kind kind, int target, std::int32_t number, std::string_view text)
{
    const std::uint16_t length = textLengthOf(text);
    // The offset is taken before appending, so it points at the first byte of this text.
    const auto textStart = static_cast<std::uint32_t>(m_texts.size());
    m_texts += text;
    store({kind, static_cast<std::uint8_t>(target), length, number, 0, textStart});
}

void RecordedOperations::addPicture(int figureBox, int pictureArray, int element)
{
    store({Kind::Picture, static_cast<std::uint8_t>(figureBox), 0, pictureArray, element, 0});
}

void RecordedOperations::addReseed(float secondsSinceMidnight)
{
    // The float's bits share the int32 slot used by a picture's element; operator[] casts them
    // back for Reseed only.
    store({Kind::Reseed, 0, 0, 0, bitCast<std::int32_t>(secondsSinceMidnight), 0});
}

void RecordedOperations::store(const Stored& stored)
{
    m_stored.push_back(stored);
    // The listener runs after the entry is stored and sees it rebuilt exactly as operator[] would
    // return it.
    if (m_listener)
        m_listener((*this)[m_stored.size() - 1]);
}

RecordedOperation RecordedOperations::operator[](std::size_t index) const
{
    const Stored& stored = m_stored.at(index);
    RecordedOperation operation;
    operation.kind = stored.kind;
    operation.target = stored.target;
    operation.number = stored.number;
    if (stored.kind == Kind::Picture)
        operation.element = stored.elementOrSeconds;
    if (stored.kind == Kind::Reseed)
        operation.seconds = bitCast<float>(stored.elementOrSeconds);
    // Picture and Reseed entries store start 0 and length 0, so their text comes back empty.
    operation.text.assign(m_texts, stored.textStart, stored.textLength);
    return operation;
}

std::vector<RecordedOperation> RecordedOperations::operations() const
{
    std::vector<RecordedOperation> operations;
    operations.reserve(m_stored.size());
    for (std::size_t index = 0; index < m_stored.size(); ++index)
        operations.push_back((*this)[index]);
    return operations;
}

void RecordedOperations::clear()
{
    m_stored.clear();
    // The texts go too, so offsets of later entries start again at zero.
    m_texts.clear();
}

std::vector<RecordedOperation> RecordedOperations::take()
{
    std::vector<RecordedOperation> taken = operations();
    clear();
    return taken;
}

} // namespace brindova
