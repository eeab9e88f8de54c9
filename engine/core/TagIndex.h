#pragma once
// The objects of each tag, in the order they took it. Removal is constant time: the object
// keeps its slot and a removed slot is left empty until half of the list is empty, when the
// list is packed again. So destroying a scene of any size is linear in its objects.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

class GameObject;

class TagIndex {
public:
    /// Adds `go` under `tag`; `slot` is where the object keeps its place for Remove.
    void Add(const std::string& tag, GameObject* go, std::size_t& slot);
    /// Removes `go`, which was added under `tag` with this `slot`.
    void Remove(const std::string& tag, GameObject* go, std::size_t& slot);

    /// Calls `fn` for every object of the tag in order until it returns true; the object it
    /// stopped on, or null.
    template <class Fn>
    GameObject* FirstWhere(std::string_view tag, Fn fn) const {
        auto it = lists_.find(std::string(tag));
        if (it == lists_.end()) return nullptr;
        for (const Entry& e : it->second.entries)
            if (e.go && fn(e.go)) return e.go;
        return nullptr;
    }

private:
    struct Entry {
        GameObject* go;     ///< null where one was removed
        std::size_t* slot;  ///< the object's own record of its place, moved when the list is packed
    };
    struct List {
        std::vector<Entry> entries;
        std::size_t empty = 0;  ///< removed entries
    };
    void Pack(List& list);

    std::unordered_map<std::string, List> lists_;
};

}  // namespace kv
