#pragma once
// The traffic's car pools: every AI car of the play scene is made once, when the scene starts,
// from the "Traffic/" resource folders, and kept here deactivated until a lane hands it out.
// One per play scene, reachable through Instance(); a later copy destroys itself.
#include "platform/engine.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// The queue of one pool key: a fixed ring of cars whose head moves on each look-up, so that a
/// rotation never allocates. A car is in use only by being active.
class CarQueue {
public:
    void Enqueue(GameObject* car) { cars_.emplace_back(car); }
    int Count() const { return static_cast<int>(cars_.size()); }
    /// The car at the head, after `offset` rotations; null for an empty queue.
    GameObject* Peek(int offset = 0) const;
    /// Moves the head car to the tail and returns it; null for an empty queue.
    GameObject* Rotate();

private:
    std::vector<Ref<GameObject>> cars_;
    std::size_t head_ = 0;
};

class TrafficManager : public Component {
public:
    static TrafficManager* Instance() { return instance_.get(); }

    int carCount = 3;     ///< copies of each template in "Traffic/Car"
    int busCount = 1;     ///< copies of each template in "Traffic/Bus"
    int truckCount = 1;   ///< copies of each template in "Traffic/Truck"
    int pickupCount = 1;  ///< copies of each template in "Traffic/Pickup"
    int sedanCount = 2;   ///< copies of each template in "Traffic/Sedan"
    int trailerCount = 1; ///< copies of each template in "Traffic/Trailer"
    std::map<std::string, CarQueue, std::less<>> poolDictionary;  ///< pool key (template name) → its cars
    /// Every pool key in the order the pools were made; the lanes share this very list.
    std::shared_ptr<const std::vector<std::string>> poolTagsCache = std::make_shared<std::vector<std::string>>();

    /// An inactive car of that key (it stays in its queue), or null when the key is unknown or
    /// every car of it is in use. Rotates the queue by each car it looks at.
    GameObject* GetPooledObject(std::string_view tag);
    /// GetPooledObject, then placed in the world and activated.
    GameObject* SpawnFromPool(std::string_view tag, const Vector3& position, const Quaternion& rotation);
    /// Gives a car back: under the manager at its origin, at rest, deactivated.
    void DespawnToPool(GameObject* obj);
    const std::vector<std::string>& GetAllTags() const { return *poolTagsCache; }

    /// Cars of every pool, active or not.
    int PooledCount() const;
    /// Cars of every pool that are driving now.
    int ActiveCount() const;

    void Awake() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    void BuildPools();
    static inline const PerRun<Ref<TrafficManager>> instance_;

    static constexpr auto inspected = InspectList(
        InspectField("carCount", &TrafficManager::carCount),
        InspectField("busCount", &TrafficManager::busCount),
        InspectField("truckCount", &TrafficManager::truckCount),
        InspectField("pickupCount", &TrafficManager::pickupCount),
        InspectField("sedanCount", &TrafficManager::sedanCount),
        InspectField("trailerCount", &TrafficManager::trailerCount));
};

}  // namespace kv
