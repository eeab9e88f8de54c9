/*
 * Keeps a material's shader kind, keywords and named colours, floats and textures, and answers
 * lookups with defaults for names that were not set. Each kind of property has its own list of
 * name and value pairs, searched from the front, and setters overwrite an existing entry, so a
 * name occurs once per list. The main texture is the exception: it has its own field and bypasses
 * the texture list.
 */
#include "platform/rendering.h"

#include <algorithm>

namespace kv {

namespace {
// T is deduced as const or not, so the getters and the setters share this search. The result
// points into the list and is good only until the list next grows.
template <class T>
auto FindProperty(T& list, std::string_view property) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == property; });
}

const char* ShaderName(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Standard: return "Standard";
        case ShaderKind::Transparent: return "Transparent";
        case ShaderKind::Unlit: return "Unlit";
        case ShaderKind::Particles: return "Particles";
    }
    return "Standard";
}
}  // namespace

Material::Material(ShaderKind shaderKind, std::string materialName) : name(std::move(materialName)), shader(shaderKind) {}

void Material::SetColor(std::string_view property, Color c) {
    auto it = FindProperty(colors_, property);
    if (it != colors_.end()) it->second = c;
    else colors_.emplace_back(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
    auto it = FindProperty(colors_, property);
    if (it != colors_.end()) return it->second;
    // An unset "_Color" is white, which leaves a texture unchanged when multiplied; other unset
    // colours are black.
    return property == "_Color" ? Color::white : Color::black;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = FindProperty(floats_, property);
    if (it != floats_.end()) it->second = value;
    else floats_.emplace_back(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = FindProperty(floats_, property);
    return it != floats_.end() ? it->second : 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
    // These two count as present even when unset, because GetColor has a default for one and the
    // other has its own field.
    if (property == "_Color" || property == "_MainTex") return true;
    return FindProperty(floats_, property) != floats_.end() || FindProperty(colors_, property) != colors_.end() ||
           FindProperty(textures_, property) != textures_.end();
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    if (property == "_MainTex") {
        mainTexture_ = std::move(texture);
        return;
    }
    auto it = FindProperty(textures_, property);
    // A null texture is stored like any other, so HasProperty then says true while GetTexture
    // returns null.
    if (it != textures_.end()) it->second = std::move(texture);
    else textures_.emplace_back(std::string(property), std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    if (property == "_MainTex") return mainTexture_;
    auto it = FindProperty(textures_, property);
    return it != textures_.end() ? it->second : nullptr;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Adding only when absent keeps the list free of duplicates.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    // A keyword that is not enabled is no error; nothing is removed.
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::Inspect(Inspector& inspector) const {
    inspector.Field("name", name);
    inspector.Field("shader", ShaderName(shader));
    inspector.BeginList("keywords");
    for (const auto& k : keywords_) inspector.Field("", k);
    inspector.EndList();
    inspector.Field("color", color());
    // Without a main texture the field is still written, with an empty text.
    inspector.Field("mainTexture", mainTexture_ ? std::string_view(mainTexture_->name) : std::string_view());
    inspector.BeginObject("floats");
    for (const auto& [k, v] : floats_) inspector.Field(k, v);
    inspector.EndObject();
}

}  // namespace kv
