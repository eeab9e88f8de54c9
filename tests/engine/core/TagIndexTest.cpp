// The tag index keeps the order objects took their tag in, whatever is removed from it and
// however often it is packed, so FindWithTag keeps returning the first one that is still there.
#include "tests/support/SceneFixture.h"

#include <string>
#include <vector>

namespace kv {
namespace {

class TagIndexOrder : public test::SceneFixture {};

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (GameObject* go : objects) names.push_back(go->name());
    return names;
}

TEST_F(TagIndexOrder, RemovalsAndRetaggingKeepTheOrderAcrossPacking) {
    std::vector<GameObject*> cars;
    for (int i = 0; i < 40; ++i) {
        cars.push_back(GameObject::Create("Car" + std::to_string(i)));
        cars.back()->SetTag("Car");
    }
    // Every object but the last eight leaves: more than half the list empties, so it is packed.
    for (int i = 0; i < 32; ++i) {
        if (i % 2) Object::DestroyImmediate(cars[static_cast<std::size_t>(i)]);
        else cars[static_cast<std::size_t>(i)]->SetTag("Parked");
    }
    EXPECT_EQ(Names(GameObject::FindGameObjectsWithTag("Car")),
              (std::vector<std::string>{"Car32", "Car33", "Car34", "Car35", "Car36", "Car37", "Car38", "Car39"}));
    EXPECT_EQ(GameObject::FindWithTag("Car")->name(), "Car32");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Parked").size(), 16u);
    // The packed entries still know their place: they leave and come back in order.
    cars[34]->SetTag("Parked");
    Object::DestroyImmediate(cars[32]);
    cars[0]->SetTag("Car");
    EXPECT_EQ(Names(GameObject::FindGameObjectsWithTag("Car")),
              (std::vector<std::string>{"Car33", "Car35", "Car36", "Car37", "Car38", "Car39", "Car0"}));
    EXPECT_EQ(GameObject::FindWithTag("Parked")->name(), "Car2");
}

}  // namespace
}  // namespace kv
