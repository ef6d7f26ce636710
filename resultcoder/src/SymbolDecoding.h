#pragma once

#include "Alphabet.h"
#include "resultcoder/Decoding.h"

namespace brindova::resultcoder {

// Decodes the symbols of a code, its check symbol last.
Decoded decodeSymbols(const Symbols& symbols, const std::optional<Key>& key);

// The most symbols a code holds.
std::size_t longestCodeSymbols();

} // namespace brindova::resultcoder
