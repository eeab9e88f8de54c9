/*
 * Checks that renderers share one material until one of them asks for its own, and that the
 * console reports what a renderer really uses. Two lamps start on the same red material; a call to
 * material() swaps a private copy into that renderer, and later edits through it leave the other
 * lamp alone. The keyword and property test works on a separate material instead.
 */
#include "tests/support/SceneFixture.h"

#include "app/console/JsonInspector.h"
#include "platform/rendering.h"

namespace kv {
namespace {

class Materials : public test::SceneFixture {
protected:
    void SetUp() override {
        shared = std::make_shared<Material>(ShaderKind::Standard, "Lamp");
        shared->SetColor(Color::red);
        for (auto* name : {"LampA", "LampB"}) {
            auto* go = GameObject::Create(name);
            go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({1, 1, 1}));
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetSharedMaterial(shared);
            renderers.push_back(r);
        }
    }
    std::shared_ptr<Material> shared;
    std::vector<MeshRenderer*> renderers;
};

TEST_F(Materials, SharedChangesShowOnEveryRendererOwnCopiesStayOnOne) {
    // Goes through sharedMaterial(), so the edit lands on the object both lamps hold. It has to
    // come before the first material() call, which parts them.
    renderers[0]->sharedMaterial()->EnableKeyword("_EMISSION");
    EXPECT_TRUE(renderers[1]->sharedMaterial()->IsKeywordEnabled("_EMISSION"));

    Material* own = renderers[0]->material();
    EXPECT_EQ(own, renderers[0]->material()) << "the copy is made once";
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->name, "Lamp (Instance)");
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION")) << "the copy starts as the shared one was";
    own->DisableKeyword("_EMISSION");
    own->SetFloat("_MudAmount", 0.7f);
    EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION"));
    // The property was set after the copy was made, so the shared material must not even have an
    // entry for it.
    EXPECT_FALSE(shared->HasProperty("_MudAmount"));
    EXPECT_EQ(renderers[1]->sharedMaterial(), shared);
    EXPECT_EQ(renderers[0]->sharedMaterial().get(), own) << "after the copy, sharedMaterial is the copy";

    renderers[0]->SetSharedMaterial(shared);
    EXPECT_NE(renderers[0]->material(), own) << "setting a shared material again makes a new copy";
}

TEST_F(Materials, KeywordsAndProperties) {
    Material m;
    m.EnableKeyword("_EMISSION");
    // Enabling twice must leave one entry, as the exact list below shows.
    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_MUD");
    EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"_EMISSION", "_MUD"}));
    m.DisableKeyword("_EMISSION");
    // Disabling a keyword that was never enabled is harmless and leaves the others as they are.
    m.DisableKeyword("_NEVER");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(m.IsKeywordEnabled("_MUD"));
    EXPECT_EQ(m.color(), Color::white);
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::black);
    // A property that was never set reads as zero.
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    m.SetFloat("_MudAmount", 0.25f);
    m.SetFloat("_MudAmount", 0.5f);
    EXPECT_EQ(m.floats().size(), 1u);
    EXPECT_EQ(m.GetFloat("_MudAmount"), 0.5f);
}

TEST_F(Materials, ConsoleShowsRendererMaterials) {
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->name = "Livery";
    Material* own = renderers[0]->material();
    own->SetMainTexture(tex);
    own->EnableKeyword("_EMISSION");
    own->SetFloat("_MudAmount", 0.5f);
    renderers[0]->receiveShadows = false;

    auto j = DescribeObject(renderers[0]->gameObject());
    nlohmann::json renderer;
    // Searches by type, so the order of the components does not matter.
    for (auto& c : j["components"])
        if (c["type"] == "MeshRenderer") renderer = c;
    ASSERT_FALSE(renderer.is_null()) << j.dump();
    // Accepts the renderer's values either under "fields" or directly on the component.
    auto& fields = renderer.contains("fields") ? renderer["fields"] : renderer;
    EXPECT_EQ(fields["receiveShadows"], false);
    auto& mat = fields["materials"][0];
    EXPECT_EQ(mat["name"], "Lamp (Instance)");
    EXPECT_EQ(mat["keywords"], nlohmann::json::array({"_EMISSION"}));
    EXPECT_EQ(mat["color"], nlohmann::json::array({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(mat["mainTexture"], "Livery");
    // 0.5 is exact in float and double alike, so plain equality holds.
    EXPECT_EQ(mat["floats"]["_MudAmount"], 0.5);
}

}  // namespace
}  // namespace kv
