/*
 * Turns the state of a running engine into a HashMark: one 64-bit hash of the whole and named
 * 32-bit parts, grouped by root object, so that a mismatch can be traced to a place. HashState
 * feeds raw bytes into StateHasher objects, and components describe themselves through
 * HashingInspector, which turns their Inspect calls into bytes. The full depth walks the loaded
 * scenes anew; the quick depth reads lists that QuickHashIndex keeps between calls. The bytes are
 * chained, so the order of calls is part of the result, and a mark compares meaningfully only with
 * one of the same depth.
 */
#include "engine/replay/StateHash.h"

#include "engine/core/EngineInternal.h"
#include "platform/physics.h"
#include "platform/rendering.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <map>

namespace kv {

namespace {

// FNV-1a: plain and stable across builds of one compiler, which is all a replay needs.
class StateHasher {
public:
    // The state carries over from call to call, so two calls of 4 bytes give the same hash as one
    // call with those 8 bytes. Boundaries count only where the caller hashes a length or a marker.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001B3ull;
        }
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void Value(const T& v) {
        // Hashes the value as it lies in memory. The width of the type therefore matters, 0.0 and
        // -0.0 differ, and a struct with padding would bring in bytes that are not part of its
        // value.
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // hashes differently from "a" then "bc".
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

// Hashes a text with every place it names as that place's placeholder.
void HashNeutral(StateHasher& h, std::string_view value, const NeutralTexts& neutral) {
    // Stays empty, with no copy made, until a place is found in the value.
    std::string text;
    // The pairs apply in list order, so a longer place must come before one it contains. With
    // "/a/b" ahead of "/a", "/a/b/x" takes the first placeholder; the other way round it becomes
    // the second one followed by "/b/x".
    for (const auto& [where, placeholder] : neutral) {
        if (where.empty() || value.find(where) == std::string_view::npos) continue;
        if (text.empty()) text = value;
        // The search goes on behind the inserted placeholder, so a placeholder that contains the
        // place itself cannot make the loop endless.
        for (auto at = text.find(where); at != std::string::npos; at = text.find(where, at + placeholder.size()))
            text.replace(at, where.size(), placeholder);
    }
    h.Text(text.empty() ? value : std::string_view(text));
}

class HashingInspector final : public Inspector {
public:
    HashingInspector(StateHasher& h, const NeutralTexts& neutral) : h_(h), neutral_(neutral) {}
    void Field(std::string_view name, bool value) override { Put(name, value); }
    void Field(std::string_view name, double value) override { Put(name, value); }
    void Field(std::string_view name, int64_t value) override { Put(name, value); }
    void Field(std::string_view name, std::string_view value) override {
        h_.Text(name);
        Neutral(value);
    }
    void Field(std::string_view name, const Vector2& v) override { Put(name, v); }
    void Field(std::string_view name, const Vector3& v) override { Put(name, v); }
    void Field(std::string_view name, const Quaternion& q) override { Put(name, q); }
    void Field(std::string_view name, const Color& c) override { Put(name, c); }
    // An object is hashed by its path, since a pointer differs from run to run. Null and a
    // destroyed object both count as the empty text.
    void ObjectField(std::string_view name, const GameObject* obj) override {
        h_.Text(name);
        h_.Text(obj && obj->alive() ? obj->Path() : std::string());
    }
    void Neutral(std::string_view value) { HashNeutral(h_, value, neutral_); }
    void BeginList(std::string_view name) override { h_.Text(name); }
    // The end markers make nesting count: a field inside a list hashes differently from the same
    // field after it.
    void EndList() override { h_.Value('L'); }
    void BeginObject(std::string_view name) override { h_.Text(name); }
    void EndObject() override { h_.Value('O'); }
    // Operations are things to call, not state, so they add nothing to the hash.
    void Op(std::string_view, Operation) override {}
    using Inspector::Field;

private:
    template <class T>
    void Put(std::string_view name, const T& v) {
        h_.Text(name);
        h_.Value(v);
    }
    StateHasher& h_;
    const NeutralTexts& neutral_;
};

// Read when the index is rebuilt, so a changed list takes hold at the next rebuild, not at once.
std::vector<std::string>& EverySecondTypes() {
    static std::vector<std::string> types;
    return types;
}

// What the every-second hash reads, grouped by root object: found once, and again only after a
// component was made or destroyed.
class QuickHashIndex final : public EngineService {
public:
    struct Group {
        std::string name;
        // Plain pointers, usable only as long as componentGeneration stands still: whatever makes
        // or destroys a component has to change that counter before the next quick hash.
        std::vector<Rigidbody*> bodies;
        std::vector<Light*> lights;
        std::vector<Component*> listed;  // of the types hashed every second
    };
    const std::vector<Group>& Groups(Engine& engine) {
        uint64_t generation = engine.internal().componentGeneration;
        if (generation != generation_) Rebuild(engine);
        generation_ = generation;
        return groups_;
    }
    // The preferences change seldom: their part is read again only after a change.
    uint64_t PrefsHash(Engine& engine, const NeutralTexts& neutral);

private:
    void Rebuild(Engine& engine);
    // Starts with all bits set so that the first call finds a different generation and builds the
    // index.
    uint64_t generation_ = ~0ull;
    std::vector<Group> groups_;
    std::vector<GameObject*> subtree_;
    uint64_t prefsRevision_ = ~0ull, prefsHash_ = 0;
    const NeutralTexts* prefsNeutral_ = nullptr;
    std::size_t prefsNeutralSize_ = 0;
};

void QuickHashIndex::Rebuild(Engine& engine) {
    groups_.clear();
    const auto& types = EverySecondTypes();
    std::map<std::string, int> seen;
    for (Scene* scene : engine.loadedScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            subtree_.clear();
            detail::CollectChildren(root, /*includeInactive=*/true, subtree_);
            Group g;
            for (GameObject* go : subtree_)
                for (Component* c : go->components()) {
                    // Bodies and lights are sorted out first, so naming their type in the list
                    // does not add their inspected fields to the quick hash.
                    if (auto* body = dynamic_cast<Rigidbody*>(c)) g.bodies.push_back(body);
                    else if (auto* light = dynamic_cast<Light*>(c)) g.lights.push_back(light);
                    else if (!types.empty() && std::find(types.begin(), types.end(), std::string(c->TypeName())) != types.end())
                        g.listed.push_back(c);
                }
            // A root with nothing to read gets no part and takes no number. With two roots "Car"
            // of which just the second has a body, that one is "Car" here but "Car#2" in the full
            // hash.
            if (g.bodies.empty() && g.lights.empty() && g.listed.empty()) continue;
            int n = ++seen[root->name()];
            g.name = n == 1 ? root->name() : fmt::format("{}#{}", root->name(), n);
            groups_.push_back(std::move(g));
        }
    }
}

uint64_t QuickHashIndex::PrefsHash(Engine& engine, const NeutralTexts& neutral) {
    uint64_t revision = engine.prefs().revision();
    // The cached hash holds for one revision and one set of neutral texts, told apart by address
    // and count.
    if (revision == prefsRevision_ && &neutral == prefsNeutral_ && neutral.size() == prefsNeutralSize_) return prefsHash_;
    StateHasher prefs;
    for (const auto& e : engine.prefs().Entries()) {
        prefs.Text(e.key);
        prefs.Value(e.type);
        HashNeutral(prefs, e.value, neutral);
    }
    prefsRevision_ = revision;
    prefsNeutral_ = &neutral;
    prefsNeutralSize_ = neutral.size();
    prefsHash_ = prefs.value();
    return prefsHash_;
}

// A body's pose and velocities; a light's colour and strength; whether each is on.
void HashBody(StateHasher& h, Rigidbody* body) {
    h.Value(body->isActiveAndEnabled());
    Transform* t = body->transform();
    // World pose, so a moved parent shows in the body's hash as well.
    h.Value(t->position());
    h.Value(t->rotation());
    h.Value(body->velocity());
    h.Value(body->angularVelocity());
}

void HashLight(StateHasher& h, Light* light) {
    h.Value(light->isActiveAndEnabled());
    h.Value(light->color);
    h.Value(light->intensity);
}

void HashObject(StateHasher& h, GameObject* go, const NeutralTexts& neutral) {
    h.Text(go->name());
    h.Value(go->activeSelf());
    h.Text(go->tag());
    h.Value(go->layer());
    Transform* t = go->transform();
    // Local pose, because the parents inside the subtree are hashed with their own.
    h.Value(t->localPosition());
    h.Value(t->localRotation());
    h.Value(t->localScale());
    for (Component* c : go->components()) {
        h.Text(c->TypeName());
        h.Value(c->enabled());
        HashingInspector inspector(h, neutral);
        c->Inspect(inspector);
    }
}

}  // namespace

std::string HashText(uint64_t hash) { return fmt::format("{:016x}", hash); }

void HashEverySecond(std::vector<std::string> typeNames) { EverySecondTypes() = std::move(typeNames); }

HashMark HashState(Engine& engine, const NeutralTexts& neutral, HashDepth depth) {
    HashMark mark;
    mark.frame = static_cast<uint32_t>(Time::frameCount());
    StateHasher whole;
    auto part = [&](std::string name, const StateHasher& h) {
        // The whole is a hash over part names and full 64-bit part hashes, so it changes with the
        // order of the parts. The name must be hashed before it is moved into the mark.
        whole.Text(name);
        whole.Value(h.value());
        // Folds the hash to 32 bits by XOR of its halves: 0x0000000100000003 gives 3 ^ 1 = 2.
        mark.parts.emplace_back(std::move(name), static_cast<uint32_t>(h.value() ^ (h.value() >> 32)));
    };
    if (depth == HashDepth::Quick) {
        for (const auto& g : engine.Service<QuickHashIndex>().Groups(engine)) {
            StateHasher h;
            // Grouped by kind, not by place in the hierarchy; within a kind the order is that of
            // the index.
            for (Rigidbody* body : g.bodies) HashBody(h, body);
            for (Light* light : g.lights) HashLight(h, light);
            for (Component* c : g.listed) {
                h.Value(c->isActiveAndEnabled());
                HashingInspector inspector(h, neutral);
                c->Inspect(inspector);
            }
            part(g.name, h);
        }
    } else {
        std::map<std::string, int> seen;
        std::vector<GameObject*> subtree;
        for (Scene* scene : engine.loadedScenes()) {
            for (GameObject* root : scene->GetRootGameObjects()) {
                subtree.clear();
                detail::CollectChildren(root, /*includeInactive=*/true, subtree);
                if (subtree.empty()) continue;  // already destroyed
                StateHasher h;
                // The scene's name goes into the part's hash but not into its label, so equal
                // roots in different scenes still hash apart.
                h.Text(scene->name());
                for (GameObject* go : subtree) HashObject(h, go, neutral);
                int n = ++seen[root->name()];
                part(n == 1 ? root->name() : fmt::format("{}#{}", root->name(), n), h);
            }
        }
    }
    auto& in = engine.internal();
    StateHasher clock;
    // The accumulator counts too: with equal times but a different remainder, the next fixed step
    // would fall in another frame.
    clock.Value(in.frameCount);
    clock.Value(in.time);
    clock.Value(in.fixedTime);
    clock.Value(in.realtime);
    clock.Value(in.fixedAccumulator);
    clock.Value(in.timeScale);
    part("clock", clock);
    StateHasher random;
    random.Bytes(in.random.state(), 4 * sizeof(uint32_t));
    part("random", random);
    if (depth == HashDepth::Quick) {
        StateHasher prefs;
        // Hashes the cached hash instead of the entries, so the "prefs" part differs from the full
        // depth's even for equal preferences.
        prefs.Value(engine.Service<QuickHashIndex>().PrefsHash(engine, neutral));
        part("prefs", prefs);
    } else {
        StateHasher prefs;
        for (const auto& e : engine.prefs().Entries()) {
            prefs.Text(e.key);
            prefs.Value(e.type);
            HashNeutral(prefs, e.value, neutral);
        }
        part("prefs", prefs);
    }
    mark.hash = whole.value();
    return mark;
}

}  // namespace kv
