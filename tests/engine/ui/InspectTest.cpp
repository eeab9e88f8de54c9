// What the automation console reads from the interface components, and the operations it calls.
#include "tests/engine/ui/UiFixture.h"

#include <fmt/format.h>

#include <map>

namespace kv::test {
namespace {

// Flattens fields to text ("screenRect.width" for nested ones) and keeps the operations.
class RecordingInspector final : public Inspector {
public:
    using Inspector::Field;
    // Keyed by the flattened name; a name reported twice keeps its last value.
    std::map<std::string, std::string> fields;
    std::map<std::string, Operation> ops;

    void Field(std::string_view name, bool v) override { Put(name, v ? "true" : "false"); }
    // A float arrives widened to double and prints in its shortest exact form, so the tests use
    // values that binary holds exactly, such as 0.5 or 0.25. A 0.1f would read
    // 0.10000000149011612.
    void Field(std::string_view name, double v) override { Put(name, fmt::format("{}", v)); }
    void Field(std::string_view name, int64_t v) override { Put(name, std::to_string(v)); }
    void Field(std::string_view name, std::string_view v) override { Put(name, std::string(v)); }
    void Field(std::string_view name, const Vector2& v) override { Put(name, fmt::format("[{},{}]", v.x, v.y)); }
    void Field(std::string_view name, const Vector3& v) override {
        Put(name, fmt::format("[{},{},{}]", v.x, v.y, v.z));
    }
    void Field(std::string_view name, const Quaternion& q) override {
        Put(name, fmt::format("[{},{},{},{}]", q.x, q.y, q.z, q.w));
    }
    void Field(std::string_view name, const Color& c) override {
        Put(name, fmt::format("[{},{},{},{}]", c.r, c.g, c.b, c.a));
    }
    void ObjectField(std::string_view name, const GameObject* obj) override { Put(name, obj ? obj->Path() : "null"); }
    // Lists and objects share one stack of prefixes, so each Begin needs its End or later names
    // keep a stale prefix. A list adds its name but no index, so entries with equal names
    // overwrite each other.
    void BeginList(std::string_view name) override { prefix_.push_back(std::string(name)); }
    void EndList() override { prefix_.pop_back(); }
    void BeginObject(std::string_view name) override { prefix_.push_back(std::string(name)); }
    void EndObject() override { prefix_.pop_back(); }
    // Operations are stored under their bare name, whatever prefix is open.
    void Op(std::string_view name, Operation op) override { ops[std::string(name)] = std::move(op); }

    // Returns false both for an operation that was not offered and for one that refuses its
    // arguments; the error text is dropped. The count check comes first because ops[name] would
    // insert an empty entry for an unknown name.
    bool Call(const std::string& name, std::vector<std::string> args = {}) {
        std::string error;
        return ops.count(name) && ops[name](args, error);
    }

private:
    // Joins the open prefixes with dots: inside BeginObject("screenRect"), Put("width", "300")
    // stores "300" under "screenRect.width".
    void Put(std::string_view name, std::string value) {
        std::string key;
        for (const auto& p : prefix_) key += p + ".";
        fields[key + std::string(name)] = std::move(value);
    }
    std::vector<std::string> prefix_;
};

// The recorder is returned by value, but its operations act on the component when they are called
// later, so c must still be alive then.
RecordingInspector InspectOf(Component* c) {
    RecordingInspector inspector;
    c->Inspect(inspector);
    return inspector;
}

using Inspection = UiFixture;

// A component that declares what get shows: two members under their own and another name, a
// per-run static and an object reference; `hidden` is left out.
class ListedFields final : public Component {
public:
    float speed = 2.5f;
    bool hidden = true;
    Ref<GameObject> target;
    // The test assigns 4 over this 3 and expects to see 4, so the list has to read the current
    // value when Inspect runs.
    static inline const PerRun<int> runs{3};
    void Inspect(Inspector& in) override { InspectFields(in, *this, inspected); }

private:
    int count_ = 7;
    // Sits inside the class so that it can name the private count_. Inspect may use it although it
    // is declared further down, because member function bodies are compiled with the whole class
    // known. The entry for runs points to a static, the others to members.
    static constexpr auto inspected = InspectList(InspectField("speed", &ListedFields::speed),
                                                  InspectField("count", &ListedFields::count_),
                                                  InspectField("runs", &ListedFields::runs),
                                                  InspectField("target", &ListedFields::target));
};

TEST_F(Inspection, AComponentShowsTheFieldsItsListDeclaresAndOnlyThose) {
    auto* c = GameObject::Create("Listed")->AddComponent<ListedFields>();
    c->target = canvasObject;
    ListedFields::runs = 4;
    auto in = InspectOf(c);
    const std::map<std::string, std::string> expected = {
        {"speed", "2.5"}, {"count", "7"}, {"runs", "4"}, {"target", canvasObject->Path()}};
    // Compares the whole map, so an extra entry such as hidden fails the test as surely as a
    // missing one.
    EXPECT_EQ(in.fields, expected);
}

TEST_F(Inspection, ShowsTheVisibleStateOfEachComponent) {
    auto* group = GameObject::Create("Panel", root())->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    group->SetBlocksRaycasts(false);
    // At canvas scale 1, the position 10, 20 and size 300 x 40 given here come back unchanged as
    // anchoredPosition, sizeDelta and the four screenRect fields below.
    Text* speed = MakeRect("Speed", group->transform(), {10, 20, 300, 40})->gameObject()->AddComponent<Text>();
    speed->SetText("80 km/h");
    speed->SetFontSize(32);
    speed->SetColor({1, 0, 0, 1});
    Image* gauge = MakeImage("Gauge", root(), {0, 0, 100, 100});
    gauge->SetType(Image::Type::Filled);
    gauge->SetFillAmount(0.25f);
    Button* horn = MakeButton("Horn", root(), {500, 0, 100, 100});
    horn->SetInteractable(false);
    Toggle* mirror = MakeImage("Mirror", root(), {700, 0, 50, 50})->gameObject()->AddComponent<Toggle>();
    mirror->SetIsOn(true);
    auto* slider = GameObject::Create("Far", root())->AddComponent<Slider>();
    slider->SetMaxValue(2000);
    slider->SetValue(750);

    // Lists only the fields this test cares about; a component may show more without failing,
    // unlike in the test above.
    const std::pair<Component*, std::map<std::string, std::string>> expected[] = {
        {speed, {{"text", "80 km/h"}, {"color", "[1,0,0,1]"}, {"fontSize", "32"}}},
        {gauge, {{"color", "[1,1,1,1]"}, {"fillAmount", "0.25"}, {"type", "Filled"}, {"fillMethod", "Radial360"}}},
        {group, {{"alpha", "0.5"}, {"interactable", "true"}, {"blocksRaycasts", "false"}}},
        {horn, {{"interactable", "false"}, {"isInteractable", "false"}}},
        {mirror, {{"isOn", "true"}, {"interactable", "true"}}},
        {slider, {{"value", "750"}, {"maxValue", "2000"}}},
        {speed->GetComponent<RectTransform>(),
         {{"anchoredPosition", "[10,20]"},
          {"sizeDelta", "[300,40]"},
          {"screenRect.x", "10"},
          {"screenRect.y", "20"},
          {"screenRect.width", "300"},
          {"screenRect.height", "40"}}},
    };
    for (const auto& [component, fields] : expected) {
        SCOPED_TRACE(std::string(component->TypeName()));
        RecordingInspector inspector = InspectOf(component);
        for (const auto& [name, value] : fields) {
            // Looked up before the comparison because fields[name] would insert an empty string
            // for a missing name. Being an ASSERT, it ends the whole test at the first missing
            // field, so later components go unchecked.
            ASSERT_TRUE(inspector.fields.count(name)) << name;
            EXPECT_EQ(inspector.fields[name], value) << name;
        }
    }
}

TEST_F(Inspection, OperationsActAsTheControlsDo) {
    Button* horn = MakeButton("Horn", root(), {0, 0, 100, 100});
    int clicks = 0;
    horn->onClick.AddListener([&] { ++clicks; });
    RecordingInspector buttonOps = InspectOf(horn);
    EXPECT_TRUE(buttonOps.Call("Press"));
    EXPECT_EQ(clicks, 1);
    // buttonOps was filled while the button was still interactable, so the Press that follows
    // shows that the operation goes by the button's state at the time of the call.
    EXPECT_TRUE(buttonOps.Call("SetInteractable", {"false"}));
    EXPECT_TRUE(buttonOps.Call("Press"));  // the call runs, the button does not react
    EXPECT_EQ(clicks, 1);

    auto* slider = GameObject::Create("Volume", root())->AddComponent<Slider>();
    // Starts at a value the test never sets, so a listener that was not called can't pass for one
    // that was.
    float sent = -1;
    slider->onValueChanged.AddListener([&](float v) { sent = v; });
    RecordingInspector sliderOps = InspectOf(slider);
    EXPECT_TRUE(sliderOps.Call("SetValue", {"0.4"}));
    EXPECT_FLOAT_EQ(sent, 0.4f);
    // SetValue is on offer, as the call above proved, so this false comes from the operation
    // itself refusing text that is not a number.
    EXPECT_FALSE(sliderOps.Call("SetValue", {"loud"}));

    Toggle* mute = MakeImage("Mute", root(), {0, 0, 10, 10})->gameObject()->AddComponent<Toggle>();
    // The temporary recorder lives until the end of this statement, long enough for the call; the
    // change stays in the toggle.
    EXPECT_TRUE(InspectOf(mute).Call("SetIsOn", {"true"}));
    EXPECT_TRUE(mute->isOn());
}

}  // namespace
}  // namespace kv::test
