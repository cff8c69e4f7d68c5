#pragma once

#include "player/address.h"

#include <utility>
#include <vector>

namespace player {

using OptionList = std::vector<std::pair<const char*, const char*>>;

// How long the engine waits on a silent network connection before it gives up on an address.
inline constexpr int NetworkTimeoutSeconds = 10;

// Options the engine is created with, before it is initialised.
const OptionList& StartOptions();

// Options that hold for one address only, by its kind.
OptionList LoadOptions(AddressKind kind);

} // namespace player
