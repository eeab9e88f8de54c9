/*
 * Builds one ring of deactivated cars per template name when the manager wakes, and lends them out
 * by activation alone. GetPooledObject finds an inactive car, SpawnFromPool also places and
 * activates it, and DespawnToPool deactivates it, which makes it available again. A car never
 * leaves its queue, so its active state is the only record of use.
 */
#include "game/traffic/TrafficManager.h"

#include "platform/physics.h"

#include <utility>

namespace kv {

GameObject* CarQueue::Peek(int offset) const {
    if (cars_.empty()) return nullptr;
    // The modulo wraps past the end of the ring: with 3 cars, head 2 and offset 2 it gives (2 + 2)
    // % 3 = 1. The empty check above also keeps it from dividing by zero.
    return cars_[(head_ + static_cast<std::size_t>(offset)) % cars_.size()].get();
}

GameObject* CarQueue::Rotate() {
    if (cars_.empty()) return nullptr;
    GameObject* car = cars_[head_].get();
    head_ = (head_ + 1) % cars_.size();
    return car;
}

void TrafficManager::Awake() {
    if (!ClaimInstance(instance_, this)) return;
    BuildPools();
}

void TrafficManager::OnDestroy() {
    // A copy that failed to claim the slot must not clear it for the manager that holds it.
    if (instance_.get() == this) instance_ = nullptr;
}

void TrafficManager::BuildPools() {
    const std::pair<const char*, int> categories[] = {{"Car", carCount},       {"Bus", busCount},
                                                      {"Truck", truckCount},   {"Pickup", pickupCount},
                                                      {"Sedan", sedanCount},   {"Trailer", trailerCount}};
    auto tags = std::make_shared<std::vector<std::string>>();
    for (const auto& [category, count] : categories) {
        for (const TemplatePtr& t : Resources::LoadAll<Template>(std::string("Traffic/") + category)) {
            if (poolDictionary.contains(t->name)) continue;  // the first template of a name wins
            // The key exists from here on even if its count is 0; look-ups on that empty queue
            // then return null.
            CarQueue& queue = poolDictionary[t->name];
            tags->push_back(t->name);
            for (int i = 0; i < count; ++i) {
                GameObject* car = Instantiate(*t, transform());
                car->SetName(t->name + std::to_string(i));
                car->transform()->SetLocalPosition(Vector3::zero);
                car->transform()->SetLocalRotation(Quaternion::identity);
                car->SetActive(false);
                queue.Enqueue(car);
            }
        }
    }
    poolTagsCache = std::move(tags);
    Log::Info("[TrafficManager] {} pools, {} cars", poolTagsCache->size(), PooledCount());
}

GameObject* TrafficManager::GetPooledObject(std::string_view tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) return nullptr;
    CarQueue& queue = it->second;
    const int n = queue.Count();
    // At most one full turn. The head ends up past the returned car, so the next look-up starts
    // with its successor: with 3 cars, head 0 and car 0 active, this returns car 1 and leaves the
    // head at 2.
    for (int i = 0; i < n; ++i) {
        GameObject* car = queue.Rotate();
        if (car && !car->activeInHierarchy()) return car;
    }
    return nullptr;
}

GameObject* TrafficManager::SpawnFromPool(std::string_view tag, const Vector3& position, const Quaternion& rotation) {
    GameObject* car = GetPooledObject(tag);
    if (!car) return nullptr;
    // Placed while still inactive, so the car is never active at its old position.
    car->transform()->SetPositionAndRotation(position, rotation);
    car->SetActive(true);
    return car;
}

void TrafficManager::DespawnToPool(GameObject* obj) {
    if (!obj) return;
    obj->transform()->SetParent(transform(), false);
    obj->transform()->SetLocalPosition(Vector3::zero);
    obj->transform()->SetLocalRotation(Quaternion::identity);
    if (auto* body = obj->GetComponent<Rigidbody>()) {
        // Without this the next use of the car would start with the motion left from this one.
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
    obj->SetActive(false);
}

int TrafficManager::PooledCount() const {
    int n = 0;
    for (const auto& [key, queue] : poolDictionary) n += queue.Count();
    return n;
}

int TrafficManager::ActiveCount() const {
    int n = 0;
    for (const auto& [key, queue] : poolDictionary)
        for (int i = 0; i < queue.Count(); ++i)
            if (GameObject* car = queue.Peek(i); car && car->activeInHierarchy()) ++n;
    return n;
}

void TrafficManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("poolTagsCache");
    for (const auto& tag : *poolTagsCache) in.Field("", tag);
    in.EndList();
    in.Field("pooledCars", PooledCount());
    in.Field("activeCars", ActiveCount());
}

}  // namespace kv
