#pragma once

#include <QString>

namespace player {

enum class AddressKind {
    None,     // empty: nothing to open
    Category, // the channel list's ">>" mark for a category row: names no stream
    Invalid,  // cannot be handed to the engine at all
    Http,
    Rtsp,
    Mms,  // mms://: the engine speaks MMS over HTTP; MMS over TCP is the fallback
    Mmst, // mmst://: MMS over TCP, which can hang without an error
    OtherNetwork,
    Local,
};

// How one address given to the player reaches the engine.
struct AddressPlan {
    AddressKind kind = AddressKind::None;
    QString primary;  // what the engine is asked to open first
    QString fallback; // tried once when the first attempt fails; empty when there is none
    bool network = false;
};

AddressPlan PlanAddress(const QString& text);

} // namespace player
