#pragma once

#include <span>

namespace catalogue {

// Texts are UTF-8.
struct Station {
    const char* name;
    const char* address;
};

struct Category {
    const char* name;
    int row; // index of the category's row in the channel list pair
    std::span<const Station> stations;
};

// The built-in television stations, in the order the channel list shows them.
std::span<const Category> Categories();

} // namespace catalogue
