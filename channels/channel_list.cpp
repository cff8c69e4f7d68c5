/*
 * Implements the storage side of Channels. A channel's title and address are written into the open
 * rows, then add() closes both rows and records the channel's group number, or discard() drops
 * them. group() gives each distinct name a number starting at 1, with 0 meaning no group. append()
 * moves another list's rows over and renumbers its groups into this list's numbering.
 */
#include "channels/playlist.h"

namespace channels {

Channel Channels::operator[](qsizetype i) const {
    const int number = groupNumber(i);
    // Number 0 means no group; any other number n names groupNames_[n - 1].
    return {title(i).toString(), address(i).toString(),
            number == 0 ? QString() : groupNames_[number - 1]};
}

void Channels::add(int groupNumber) {
    titles_.endRow();
    addresses_.endRow();
    groups_.push_back(groupNumber);
}

void Channels::discard() {
    titles_.discardRow();
    addresses_.discardRow();
}

int Channels::group(const QString& name) {
    if (name.isEmpty())
        return 0;
    auto found = groupNumbers_.constFind(name);
    if (found == groupNumbers_.constEnd()) {
        groupNames_.append(name);
        // The stored number is the count after appending, so the first name gets 1. A repeated
        // name returns the number it already has.
        found = groupNumbers_.insert(name, int(groupNames_.size()));
    }
    return *found;
}

void Channels::squeeze() {
    titles_.squeeze();
    addresses_.squeeze();
    groups_.shrink_to_fit();
}

void Channels::append(Channels&& more) {
    // This maps the other list's group numbers to this list's, and slot 0 stays 0. For example,
    // this list holds ["Sport"] and more holds ["News","Sport"]: News becomes 2, Sport stays 1, so
    // renumbered is {0,2,1}.
    std::vector<int> renumbered(std::size_t(more.groupNames_.size()) + 1, 0);
    for (qsizetype i = 0; i < more.groupNames_.size(); ++i)
        renumbered[std::size_t(i) + 1] = group(more.groupNames_[i]);
    titles_.append(std::move(more.titles_));
    addresses_.append(std::move(more.addresses_));
    groups_.reserve(groups_.size() + more.groups_.size());
    for (int number : more.groups_)
        groups_.push_back(renumbered[std::size_t(number)]);
    // This leaves more as an empty list.
    more = Channels();
}

} // namespace channels
