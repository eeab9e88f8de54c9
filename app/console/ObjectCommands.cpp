// Reading, finding, calling and placing the objects of the loaded scenes.
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/JsonInspector.h"
#include "game/cameras/CameraController.h"

#include <cmath>

namespace kv {

namespace {

// Goes through all objects and lists an object once, even if it has several components of the
// type.
std::vector<GameObject*> AllWithType(std::string_view type, bool includeInactive) {
    std::vector<GameObject*> out;
    for (GameObject* go : GameObject::FindAll(includeInactive))
        if (FindComponent(go, type)) out.push_back(go);
    return out;
}

// No match is not an error: the reply is then {"paths": []}.
nlohmann::json Paths(const std::vector<GameObject*>& objects) {
    nlohmann::json paths = nlohmann::json::array();
    for (GameObject* go : objects) paths.push_back(go->Path());
    return {{"paths", paths}};
}

void GetCommand(CommandCall& c) {
    if (!c.Need(2, "get PATH")) return;
    GameObject* target = Console::Resolve(c[1]);
    if (!target) return c.Error("no object at " + c[1]);
    c.Reply(DescribeObject(target));
}

void FindCommand(CommandCall& c) {
    if (!c.Need(3, "find tag|name|type VALUE [all]")) return;
    // Only the exact word "all" includes inactive objects; another fourth word is ignored.
    bool all = c.size() > 3 && c[3] == "all";
    const std::string& kind = c[1];
    if (kind == "tag") {
        c.Reply(Paths(GameObject::FindGameObjectsWithTag(c[2], all)));
    } else if (kind == "name") {
        std::vector<GameObject*> found;
        for (GameObject* go : GameObject::FindAll(all))
            if (go->name() == c[2]) found.push_back(go);
        c.Reply(Paths(found));
    } else if (kind == "type") {
        c.Reply(Paths(AllWithType(c[2], all)));
    } else {
        c.Error("find: tag, name or type");
    }
}

// Narrows down step by step, from path to object, component and operation, with an error of its
// own at each step, so the script can tell which word was wrong. When the operation succeeds this
// handler prints nothing.
void CallCommand(CommandCall& c) {
    if (!c.Need(4, "call PATH COMPONENT OPERATION [ARG...]")) return;
    GameObject* target = Console::Resolve(c[1]);
    if (!target) return c.Error("no object at " + c[1]);
    Component* component = FindComponent(target, c[2]);
    if (!component) return c.Error("no component " + c[2] + " on " + c[1]);
    JsonInspector inspector;
    // Inspect is run here for the operations it registers; the fields it writes are dropped. The
    // inspector must outlive the call below, because the operation found is stored inside it.
    component->Inspect(inspector);
    auto it = inspector.operations().find(c[3]);
    if (it == inspector.operations().end()) return c.Error(c[2] + " has no operation " + c[3]);
    // Words 0 to 3 are the command, path, component and operation. Need(4) makes the start
    // position valid: with exactly four words it equals the end and args is empty.
    std::vector<std::string> args(c.words().begin() + 4, c.words().end());
    std::string error;
    if (!it->second(args, error)) return c.Error(c[3] + ": " + error);
}

// Puts an object at a world pose: cameras for screenshots, trucks for a test drive.
void PlaceCommand(CommandCall& c) {
    if (!c.Need(5, "place PATH X Y Z [PITCH YAW ROLL]")) return;
    GameObject* target = Console::Resolve(c[1]);
    if (!target) return c.Error("no object at " + c[1]);
    // Angles left out stay 0: "place Truck 1 2 3 0 90" sets yaw to 90 and roll to 0.
    double v[6] = {0, 0, 0, 0, 0, 0};
    // Words 2 to 7 fill v[0] to v[5], and further words are ignored. All numbers are checked
    // before the object is touched, so a bad one does not leave it half placed.
    for (std::size_t i = 2; i < c.size() && i < 8; ++i)
        if (!ParseArg(c[i], v[i - 2]) || std::fabs(v[i - 2]) > 1e6) return c.Error("place: bad number " + c[i]);
    target->transform()->SetPosition({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
    // With a position alone there are five words, and the object keeps its rotation. One angle is
    // enough to replace all three.
    if (c.size() > 5)
        target->transform()->SetRotation(
            Quaternion::Euler(static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5])));
    // A camera rig following the object would glide after it across the map: it starts again
    // behind it, as after a teleport.
    for (CameraController* rig : FindObjectsOfType<CameraController>())
        if (rig->Player.get() == target->transform()) rig->ResetCamera();
}

// As the game destroys: the object goes at the end of the frame, what referred to it reads missing.
void DestroyCommand(CommandCall& c) {
    if (!c.Need(2, "destroy PATH")) return;
    GameObject* target = Console::Resolve(c[1]);
    if (!target) return c.Error("no object at " + c[1]);
    Object::Destroy(target);
    // Destroy only marks the object for the end of the frame, so that frame is run here and the
    // next script line no longer finds it. The target pointer must not be used after this.
    c.engine().Tick();
}

}  // namespace

void AddObjectCommands(CommandTable& table) {
    table.Add({"get", "PATH", "an object's pose, components and fields", GetCommand});
    table.Add({"find", "tag|name|type VALUE [all]", "the paths of matching objects (all: inactive too)", FindCommand});
    table.Add({"call", "PATH COMPONENT OPERATION [ARG...]", "runs an operation of a component", CallCommand});
    table.Add({"place", "PATH X Y Z [PITCH YAW ROLL]", "puts an object at a world pose", PlaceCommand});
    table.Add({"destroy", "PATH", "destroys an object and its children (at the end of one frame)", DestroyCommand});
}

}  // namespace kv
