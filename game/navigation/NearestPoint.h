#pragma once
// The nearest of a list of placed things: GPS nodes, destinations, cranes.
#include "platform/engine.h"

namespace kv {

namespace nearest_detail {
template <class T>
T* Pointer(const Ref<T>& ref) { return ref.get(); }
template <class T>
T* Pointer(T* pointer) { return pointer; }
}  // namespace nearest_detail

/// The entry of `list` whose object stands nearest `pos`, or null for an empty list. Missing
/// entries and `skip` are passed over; strictly nearer replaces the best, so the earliest of
/// equals wins.
template <class List>
auto NearestTo(const List& list, const Vector3& pos, const void* skip = nullptr)
    -> decltype(nearest_detail::Pointer(*std::begin(list))) {
    decltype(nearest_detail::Pointer(*std::begin(list))) best = nullptr;
    float bestSqr = 0.0f;
    for (const auto& entry : list) {
        auto* candidate = nearest_detail::Pointer(entry);
        if (!candidate || candidate == skip) continue;
        float d = (candidate->transform()->position() - pos).sqrMagnitude();
        if (!best || d < bestSqr) {
            best = candidate;
            bestSqr = d;
        }
    }
    return best;
}

}  // namespace kv
