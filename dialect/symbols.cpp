// The name table of the hills' dialect.
#include "dialect/symbols.h"

namespace brant::dialect {

Entry* Symbols::find(std::string_view name) {
    const auto it = by_name.find(std::string(name));
    // remove() can leave a name with an empty list, which counts as not found.
    if (it == by_name.end() || it->second.empty()) return nullptr;
    return &entries[it->second.back()];
}

Entry& Symbols::add(Entry entry) {
    const std::size_t index = entries.size();
    entry.index = index;
    entries.push_back(std::move(entry));
    // The names are read from the stored entry, since `entry` has been moved from.
    for (const std::string& n : entries.back().names) by_name[n].push_back(index);
    return entries.back();
}

void Symbols::remove(Entry& entry) {
    const std::size_t index = entry.index;
    for (const std::string& n : entry.names) {
        std::vector<std::size_t>& v = by_name[n];
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i] == index) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    // The entry keeps its slot, so other indices stay valid; an older entry with the same name is
    // found again.
    entry.gone = true;
}

}  // namespace brant::dialect
