/*
 * Receives the calls a component makes in its Inspect and keeps them as two separate results.
 * Fields, lists and nested objects end up in the JSON that Take returns, while operations go into
 * a map by name and do not appear in the JSON. One pass over a component therefore serves both
 * showing its state and calling one of its operations.
 */
#pragma once
// Writes what a component lists for the console as JSON, and collects its operations.
#include "platform/engine.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace kv {

class JsonInspector final : public Inspector {
public:
    JsonInspector();
    // Closes what is still open, returns the root object and leaves an empty one in its place.
    nlohmann::json Take();
    // A reference into this inspector: iterators and operations found in it are valid only while
    // the inspector lives.
    std::map<std::string, Operation, std::less<>>& operations() { return ops_; }

    void Field(std::string_view name, bool value) override { Put(name, value); }
    void Field(std::string_view name, double value) override;
    void Field(std::string_view name, int64_t value) override { Put(name, value); }
    void Field(std::string_view name, std::string_view value) override { Put(name, std::string(value)); }
    void Field(std::string_view name, const Vector2& v) override { Put(name, nlohmann::json::array({v.x, v.y})); }
    void Field(std::string_view name, const Vector3& v) override {
        Put(name, nlohmann::json::array({v.x, v.y, v.z}));
    }
    void Field(std::string_view name, const Quaternion& q) override {
        Put(name, nlohmann::json::array({q.x, q.y, q.z, q.w}));
    }
    void Field(std::string_view name, const Color& c) override {
        Put(name, nlohmann::json::array({c.r, c.g, c.b, c.a}));
    }
    void ObjectField(std::string_view name, const GameObject* obj) override;
    void BeginList(std::string_view name) override { Open(name, nlohmann::json::array()); }
    void EndList() override { Close(); }
    void BeginObject(std::string_view name) override { Open(name, nlohmann::json::object()); }
    void EndObject() override { Close(); }
    // A second operation of the same name replaces the first.
    void Op(std::string_view name, Operation op) override { ops_[std::string(name)] = std::move(op); }

    using Inspector::Field;

private:
    void Put(std::string_view name, nlohmann::json value);
    void Open(std::string_view name, nlohmann::json container);
    void Close();

    // Open containers, outermost first, each with the name it will get in its parent. The root's
    // name is empty and unused.
    std::vector<std::pair<std::string, nlohmann::json>> stack_;
    std::map<std::string, Operation, std::less<>> ops_;
};

/// The console's JSON for one object: path, activity, tag, layer, pose and its components.
nlohmann::json DescribeObject(GameObject* go);

}  // namespace kv
