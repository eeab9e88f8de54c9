/*
 * Keeps the address of each caller's slot beside the object, so that Pack can correct it when
 * entries move; the slot variable must therefore stay put until Remove.
 */
#include "engine/core/TagIndex.h"

namespace kv {

void TagIndex::Add(const std::string& tag, GameObject* go, std::size_t& slot) {
    List& list = lists_[tag];
    slot = list.entries.size();
    list.entries.push_back({go, &slot});
}

void TagIndex::Remove(const std::string& tag, GameObject* go, std::size_t& slot) {
    auto it = lists_.find(tag);
    if (it == lists_.end()) return;
    List& list = it->second;
    if (slot >= list.entries.size() || list.entries[slot].go != go) return;
    list.entries[slot] = {nullptr, nullptr};
    ++list.empty;
    // Of four entries, removing two leaves the list as it is (4 > 4 fails); the third removal
    // packs it.
    if (list.empty * 2 > list.entries.size()) Pack(list);
}

void TagIndex::Pack(List& list) {
    std::size_t kept = 0;
    for (const Entry& e : list.entries) {
        if (!e.go) continue;
        *e.slot = kept;
        list.entries[kept++] = e;
    }
    list.entries.resize(kept);
    list.empty = 0;
}

}  // namespace kv
