#include "engine/replay/StateHash.h"

#include "engine/core/EngineInternal.h"
#include "platform/physics.h"
#include "platform/rendering.h"

#include <fmt/format.h>

#include <bit>
#include <map>

namespace kv {

namespace {

// FNV-1a: plain and stable across builds of one compiler, which is all a replay needs.
class StateHasher {
public:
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
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

// Hashes a text with every place it names as that place's placeholder.
void HashNeutral(StateHasher& h, std::string_view value, const NeutralTexts& neutral) {
    std::string text;
    for (const auto& [where, placeholder] : neutral) {
        if (where.empty() || value.find(where) == std::string_view::npos) continue;
        if (text.empty()) text = value;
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
    void ObjectField(std::string_view name, const GameObject* obj) override {
        h_.Text(name);
        h_.Text(obj && obj->alive() ? obj->Path() : std::string());
    }
    void Neutral(std::string_view value) { HashNeutral(h_, value, neutral_); }
    void BeginList(std::string_view name) override { h_.Text(name); }
    void EndList() override { h_.Value('L'); }
    void BeginObject(std::string_view name) override { h_.Text(name); }
    void EndObject() override { h_.Value('O'); }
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

// What moves and what is lit: a rigid body's velocities, a light's colour and strength.
void HashQuick(StateHasher& h, Component* c) {
    h.Value(c->enabled());
    if (auto* body = dynamic_cast<Rigidbody*>(c)) {
        h.Value(body->velocity());
        h.Value(body->angularVelocity());
    } else if (auto* light = dynamic_cast<Light*>(c)) {
        h.Value(light->color);
        h.Value(light->intensity);
    }
}

void HashObject(StateHasher& h, GameObject* go, const NeutralTexts& neutral, HashDepth depth) {
    h.Text(go->name());
    h.Value(go->activeSelf());
    h.Text(go->tag());
    h.Value(go->layer());
    Transform* t = go->transform();
    h.Value(t->localPosition());
    h.Value(t->localRotation());
    h.Value(t->localScale());
    if (depth == HashDepth::Quick) {
        for (Component* c : go->components()) HashQuick(h, c);
        return;
    }
    for (Component* c : go->components()) {
        h.Text(c->TypeName());
        h.Value(c->enabled());
        HashingInspector inspector(h, neutral);
        c->Inspect(inspector);
    }
}

}  // namespace

std::string HashText(uint64_t hash) { return fmt::format("{:016x}", hash); }

HashMark HashState(Engine& engine, const NeutralTexts& neutral, HashDepth depth) {
    HashMark mark;
    mark.frame = static_cast<uint32_t>(Time::frameCount());
    StateHasher whole;
    auto part = [&](std::string name, const StateHasher& h) {
        whole.Text(name);
        whole.Value(h.value());
        mark.parts.emplace_back(std::move(name), static_cast<uint32_t>(h.value() ^ (h.value() >> 32)));
    };
    std::map<std::string, int> seen;
    std::vector<GameObject*> subtree;
    for (Scene* scene : engine.loadedScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            subtree.clear();
            detail::CollectChildren(root, /*includeInactive=*/true, subtree);
            if (subtree.empty()) continue;  // already destroyed
            StateHasher h;
            h.Text(scene->name());
            for (GameObject* go : subtree) HashObject(h, go, neutral, depth);
            int n = ++seen[root->name()];
            part(n == 1 ? root->name() : fmt::format("{}#{}", root->name(), n), h);
        }
    }
    auto& in = engine.internal();
    StateHasher clock;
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
    StateHasher prefs;
    for (const auto& e : engine.prefs().Entries()) {
        prefs.Text(e.key);
        prefs.Value(e.type);
        HashNeutral(prefs, e.value, neutral);
    }
    part("prefs", prefs);
    mark.hash = whole.value();
    return mark;
}

}  // namespace kv
