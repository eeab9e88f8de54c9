/*
 * Builds a JSON tree from a flat run of field, begin and end calls. A stack holds the containers
 * still open: values go into the top one, and closing a container moves it into the one below. The
 * bottom entry is the root object, which Take hands out. DescribeObject uses this to add each
 * component's own fields to the object's general data.
 */
#include "app/console/JsonInspector.h"

#include <cmath>

namespace kv {

JsonInspector::JsonInspector() { stack_.emplace_back("", nlohmann::json::object()); }

nlohmann::json JsonInspector::Take() {
    while (stack_.size() > 1) Close();  // an unbalanced Begin must not lose what came after it
    nlohmann::json out = std::move(stack_.front().second);
    // Put back as an empty object, so the inspector can be filled again. Collected operations are
    // not touched.
    stack_.front().second = nlohmann::json::object();
    return out;
}

void JsonInspector::Field(std::string_view name, double value) {
    // JSON has no NaN or infinity: show them as null rather than break the line.
    if (!std::isfinite(value)) Put(name, nullptr);
    else Put(name, value);
}

// A destroyed object reads the same as no object: null.
void JsonInspector::ObjectField(std::string_view name, const GameObject* obj) {
    if (obj && obj->alive()) Put(name, obj->Path());
    else Put(name, nullptr);
}

void JsonInspector::Put(std::string_view name, nlohmann::json value) {
    auto& top = stack_.back().second;
    // Elements of a list have no key, so the name is dropped there. In an object a repeated name
    // overwrites the earlier value.
    if (top.is_array()) top.push_back(std::move(value));
    else top[std::string(name)] = std::move(value);
}

void JsonInspector::Open(std::string_view name, nlohmann::json container) {
    stack_.emplace_back(std::string(name), std::move(container));
}

void JsonInspector::Close() {
    // The root is never popped, since Put and Take rely on the stack having an entry; one End too
    // many is ignored.
    if (stack_.size() <= 1) return;
    auto [name, value] = std::move(stack_.back());
    // Popped before Put, so that the parent is on top and receives the container.
    stack_.pop_back();
    Put(name, std::move(value));
}

nlohmann::json DescribeObject(GameObject* go) {
    nlohmann::json j;
    Transform* t = go->transform();
    Vector3 p = t->position(), e = t->eulerAngles(), s = t->localScale();
    j["path"] = go->Path();
    j["name"] = go->name();
    j["active"] = go->activeSelf();
    j["activeInHierarchy"] = go->activeInHierarchy();
    j["tag"] = go->tag();
    j["layer"] = go->layer();
    j["position"] = {p.x, p.y, p.z};
    j["eulerAngles"] = {e.x, e.y, e.z};
    j["localScale"] = {s.x, s.y, s.z};
    j["components"] = nlohmann::json::array();
    for (Component* c : go->components()) {
        // A fresh inspector for each component keeps one component's fields, or a list it left
        // open, out of the next one's.
        JsonInspector inspector;
        c->Inspect(inspector);
        j["components"].push_back(
            {{"type", std::string(c->TypeName())}, {"enabled", c->enabled()}, {"fields", inspector.Take()}});
    }
    return j;
}

}  // namespace kv
