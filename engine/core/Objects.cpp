// Game objects, components and transforms.
#include "engine/core/EngineInternal.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kv {

namespace detail {
// Takes the mangled type name and always throws. If demangling fails, the raw name goes into the
// message instead.
void MissingReference(const char* typeName) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeName;
    // __cxa_demangle allocates with malloc, so the buffer is released with free once its text is
    // copied, and before the throw. A null pointer is fine here.
    std::free(demangled);
    throw MissingReferenceError(std::move(name));
}
}  // namespace detail

// The base class is initialised before the member, so the message is built before typeName is
// moved from.
MissingReferenceError::MissingReferenceError(std::string typeName)
    : std::logic_error("a Ref<" + typeName + "> was used after its object was destroyed (or was never set)"),
      typeName_(std::move(typeName)) {}

// A null component stands for a call made by the engine itself.
void ReportMissingReference(const Component* c, std::string_view call, const MissingReferenceError& e) {
    std::string where = c ? std::string(c->TypeName()) + " on " + c->gameObject()->Path() : "the engine";
    if (Engine::Exists() && Engine::Current().options().abortOnMissingReference) {
        // The call name is a string_view with no guaranteed terminator, so its length is passed
        // along with it.
        std::fprintf(stderr, "Missing reference in %s (%.*s): %s. Test it before use.\n", where.c_str(),
                     static_cast<int>(call.size()), call.data(), e.what());
        std::abort();
    }
    Log::Error("[Engine] Missing reference in {} ({}): {}; that call stopped, the game goes on", where, call, e.what());
}

// ---------------------------------------------------------------------------------------------
// Object

Object::~Object() {
    // Marked before the release, so that whoever still holds the shared record reads the object as
    // gone.
    life_->alive = false;
    detail::Release(life_);
}

// Only queues the object, so it stays usable for the rest of the current callback. Null or dead
// pointers are ignored, and destroyPending_ keeps an object from being queued twice.
void Object::Destroy(Object* obj) {
    if (!obj || !obj->alive()) return;
    auto& in = Engine::Current().internal();
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyPending_) return;
        go->destroyPending_ = true;
        in.destroyObjectQueue.emplace_back(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        // GameObject keeps a raw transform_ pointer and uses it without a null test, so the
        // Transform has to live as long as its object.
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("[Engine] Destroy: a Transform cannot be destroyed on its own; destroy its object");
            return;
        }
        in.destroyComponentQueue.emplace_back(c);
    }
}

// OnDisable and OnDestroy run inside this call, but the memory is kept until Sweep, so loops that
// still hold the pointer can test its flags.
void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->alive()) return;
    auto& in = Engine::Current().internal();
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        in.DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("[Engine] DestroyImmediate: a Transform cannot be destroyed on its own");
            return;
        }
        in.DestroyNow(c);
    }
}

// Given a component, it acts on that component's object. The whole hierarchy moves, because a
// child shares its parent's scene: called on "gun" in "player/gun", it moves "player" and
// everything below it.
void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj || !obj->alive()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go) return;
    Transform* root = go->transform()->root();
    if (root != go->transform())
        Log::Warning("[Engine] DontDestroyOnLoad on '{}', which is not a root: its root '{}' is kept instead",
                     go->name(), root->gameObject()->name());
    auto& engine = Engine::Current();
    engine.internal().MoveToScene(root->gameObject(), &engine.dontDestroyOnLoadScene());
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

// Worked out from the flags alone; it can be true before OnEnable has been sent, which is what
// live_ records.
bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value || destroyed_) return;
    enabled_ = value;
    // On an object that is inactive, or before Awake, only the flag is stored; SendActivation
    // reads it later.
    if (!awoken_ || !gameObject_->activeInHierarchy()) return;
    if (value && !live_) {
        // Set before the callback, so an OnEnable that disables its own component gets a matching
        // OnDisable. Start is then still queued, but RunPendingStarts skips a component that is
        // not live.
        live_ = true;
        CallComponent(this, "OnEnable", [this] { OnEnable(); });
        Engine::Current().internal().QueueStart(this);
    } else if (!value && live_) {
        live_ = false;
        CallComponent(this, "OnDisable", [this] { OnDisable(); });
    }
}

// The name is worked out once per dynamic type. The returned view stays good because entries of an
// unordered_map do not move when it grows, and nothing here erases them.
std::string_view Component::TypeName() const {
    static std::unordered_map<std::type_index, std::string> names;
    std::type_index key(typeid(*this));
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    // Keeps what follows the last "::", so "kv::game::Door" becomes "Door".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return names.emplace(key, std::move(name)).first->second;
}

// The sequence runs up to its first wait inside this call, so it may already be finished when the
// handle is returned. An invalid sequence, or an owner that is destroyed or inactive, gives an
// empty handle.
SequenceHandle Component::StartCoroutine(Sequence sequence) {
    if (!sequence.valid()) return {};
    if (destroyed_ || !gameObject_->activeInHierarchy()) {
        Log::Warning("[Engine] StartCoroutine on {} of inactive object '{}': not started", TypeName(),
                     gameObject_->name());
        return {};
    }
    auto& in = Engine::Current().internal();
    auto entry = std::make_unique<EngineInternal::RunningSequence>();
    entry->id = in.nextSequenceId++;
    entry->owner = this;
    entry->ownerRaw = this;
    entry->sequence = std::move(sequence);
    SequenceHandle handle{entry->id};
    // The list holds unique_ptrs, so this pointer survives the list growing when the sequence
    // starts another one.
    auto* raw = entry.get();
    ++sequences_;
    in.sequences.push_back(std::move(entry));
    // While this is set, Sweep leaves the entry alone even if the sequence stops itself.
    raw->running = true;
    // Starts as false, so a Begin that ends without reporting more work leaves the sequence
    // finished.
    bool more = false;
    CallComponent(this, "a sequence", [&] { more = raw->sequence.Begin(); });
    raw->running = false;
    if (!more) raw->finished = true;
    return handle;
}

// The owner is compared as well as the id, so a component cannot stop another's sequence through
// its handle.
void Component::StopCoroutine(SequenceHandle handle) {
    if (!handle) return;
    for (auto& s : Engine::Current().internal().sequences)
        if (s->id == handle.id && s->ownerRaw == this) s->finished = true;
}

void Component::StopAllCoroutines() { Engine::Current().internal().StopSequencesOf(this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    InvokeRepeating(std::move(name), delay, -1.0f, std::move(fn));
}

// The due time is counted from the engine's time, with a negative delay taken as 0: at time 12 a
// delay of 0.5 is due at 12.5. A repeatRate of 0 or less is stored as -1, the same interval that
// Invoke asks for. Unlike StartCoroutine, this also accepts calls for an inactive object.
void Component::InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> fn) {
    if (destroyed_) return;
    auto& in = Engine::Current().internal();
    in.invokes.push_back({Ref<Component>(this), this, std::move(name), in.time + std::max(0.0f, delay),
                          repeatRate > 0.0f ? repeatRate : -1.0, std::move(fn), false});
}

// Cancels every pending call of this component with that name, not just the first.
void Component::CancelInvoke(std::string_view name) {
    for (auto& i : Engine::Current().internal().invokes)
        if (i.ownerRaw == this && i.name == name) i.cancelled = true;
}

void Component::CancelInvoke() { Engine::Current().internal().CancelInvokesOf(this); }

bool Component::IsInvoking(std::string_view name) const {
    // Cancelled entries stay in the list until Sweep, so they have to be skipped here.
    for (auto& i : Engine::Current().internal().invokes)
        if (i.ownerRaw == this && i.name == name && !i.cancelled) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}
GameObject::~GameObject() = default;

// The object enters the arena and the tag index, gets its Transform, and is then linked either
// below its parent or among the scene's roots, never both.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& engine = Engine::Current();
    auto& in = engine.internal();
    // A child joins its parent's scene, even when that is not the active one.
    Scene* scene = parent ? parent->gameObject()->scene() : in.CreationScene(engine);
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* go = owned.get();
    // Taken before the push, so it is the slot the object is about to fill. DestroyNow relies on
    // it to remove the object without a search.
    go->arenaIndex_ = in.objects.size();
    in.objects.push_back(std::move(owned));
    in.byTag.Add(go->tag_, go, go->tagSlot_);

    auto t = std::make_unique<Transform>();
    t->gameObject_ = go;
    // The flags say that the whole lifecycle has already run, so no Awake, OnEnable or Start is
    // sent to a Transform. It also bypasses Attach, and so never enters the step lists.
    t->awoken_ = true;
    t->live_ = true;
    t->started_ = true;
    t->unused_ = Component::kFixedUpdate | Component::kUpdate | Component::kLateUpdate;
    go->transform_ = t.get();
    go->components_.push_back(std::move(t));

    if (parent) {
        parent->children_.push_back(go->transform_);
        go->transform_->parent_ = parent;
        // Copied directly and not through RefreshActivity: the new object has no component to
        // notify yet.
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else {
        scene->roots_.push_back(go);
    }
    // Objects made inside a builder wait until the whole hierarchy exists.
    go->building_ = in.buildDepth > 0;
    return go;
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    auto& in = Engine::Current().internal();
    // Has to come before tag_ changes, because the index is keyed by the old tag.
    in.byTag.Remove(tag_, this, tagSlot_);
    tag_ = std::move(tag);
    in.byTag.Add(tag_, this, tagSlot_);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("[Engine] SetLayer({}) on '{}': a layer is 0..31", layer, name_);
        return;
    }
    layer_ = layer;
}

// Changes only the object's own switch; whether it is really active also depends on its ancestors.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    activeSelf_ = value;
    RefreshActivity();
}

void GameObject::RefreshActivity() {
    bool parentActive = !transform_->parent_ || transform_->parent_->gameObject()->activeInHierarchy_;
    bool now = activeSelf_ && parentActive;
    // Turning on an object under an inactive parent ends here: its own flag is set, but nothing
    // changes in the hierarchy.
    if (now == activeInHierarchy_) return;
    auto& in = Engine::Current().internal();
    // Flags first, for the whole subtree; then the messages, so that callbacks see a settled tree.
    // The changed objects go on the engine's reused list (objects flip every frame in traffic):
    // a callback that changes activity again appends past this call's share and trims it back.
    auto& changed = in.activityChanged;
    const std::size_t first = changed.size();
    auto walk = [&changed](auto& self, GameObject* go, bool state) -> void {
        // Also cuts the walk at a child that is switched off itself: it was inactive before and
        // stays so, and with it everything below.
        if (go->activeInHierarchy_ == state) return;
        go->activeInHierarchy_ = state;
        changed.push_back(go);
        for (Transform* c : go->transform_->children_)
            self(self, c->gameObject(), state && c->gameObject()->activeSelf_);
    };
    walk(walk, this, now);
    const std::size_t last = changed.size();
    // This call owns the slots from first up to last, read by index because a nested call may
    // reallocate the list. If this call holds slots 0 to 2, a SetActive made by one of the
    // callbacks uses slots from 3 on and trims the list back to 3.
    for (std::size_t i = first; i < last; ++i) {
        GameObject* go = changed[i];
        // Objects still being built already have the right flags; StartLifecycle sends their
        // messages.
        if (go->destroyed_ || go->building_) continue;
        if (now) in.SendActivation(go);
        else in.SendDeactivation(go);
    }
    changed.resize(first);
}

// Takes ownership. The component is in the object's list before Awake runs, so Awake can already
// find it there.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    auto& in = Engine::Current().internal();
    in.Register(c);
    // Inside a builder the lifecycle waits for the whole hierarchy; outside it a component on an
    // active object wakes at once.
    if (building_ || !activeInHierarchy_) return;
    c->awoken_ = true;
    // Called directly and not through CallComponent, so an exception from Awake or OnEnable
    // reaches whoever attached the component.
    c->Awake();
    // Awake may have destroyed this component or switched its object off, in which case OnEnable
    // must not follow.
    if (c->destroyed_ || !activeInHierarchy_) return;
    // Awake may also have switched the object off and on again, which would have made the
    // component live already.
    if (c->enabled_ && !c->live_) {
        c->live_ = true;
        c->OnEnable();
        in.QueueStart(c);
    }
}

// A destroyed object keeps its components in the list, flagged, until it is freed, hence the test.
std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

// Built from the object upwards by putting each ancestor in front, which gives the "a/b/c" form
// that Find accepts.
std::string GameObject::Path() const {
    std::string path = name_;
    for (Transform* t = transform_->parent_; t; t = t->parent_) path = t->gameObject()->name() + "/" + path;
    return path;
}

namespace detail {
void CollectChildren(const GameObject* root, bool includeInactive, std::vector<GameObject*>& out) {
    EngineInternal::CollectChildren(root, includeInactive, out);
}
std::vector<GameObject*> AllObjects(bool includeInactive) { return EngineInternal::AllObjects(includeInactive); }
}  // namespace detail

// Appends parents before children and does not clear the list first. A skipped object takes its
// subtree with it; this loses no active object, since nothing below an inactive one is active.
void EngineInternal::CollectChildren(const GameObject* root, bool includeInactive, std::vector<GameObject*>& out) {
    if (!root || root->destroyed_ || (!includeInactive && !root->activeInHierarchy())) return;
    out.push_back(const_cast<GameObject*>(root));
    for (Transform* c : root->transform()->children()) CollectChildren(c->gameObject(), includeInactive, out);
}

std::vector<GameObject*> EngineInternal::AllObjects(bool includeInactive) {
    auto& engine = Engine::Current();
    auto& in = engine.internal();
    std::vector<GameObject*> out;
    // During a build only the innermost staging scene is searched, the same rule that Visible
    // applies.
    if (!in.staging.empty()) {
        for (GameObject* r : in.staging.back()->GetRootGameObjects()) CollectChildren(r, includeInactive, out);
        return out;
    }
    for (Scene* s : engine.loadedScenes())
        for (GameObject* r : s->GetRootGameObjects()) CollectChildren(r, includeInactive, out);
    return out;
}

GameObject* GameObject::Find(std::string_view name, bool includeInactive) {
    // A path "a/b/c" names an object below a root named "a".
    if (name.find('/') != std::string_view::npos) {
        auto slash = name.find('/');
        std::string_view first = name.substr(0, slash);
        auto& engine = Engine::Current();
        auto& in = engine.internal();
        std::vector<Scene*> scenes = in.staging.empty() ? engine.loadedScenes() : std::vector<Scene*>{in.staging.back()};
        for (Scene* s : scenes)
            for (GameObject* r : s->roots_) {
                // Several roots may share the name, so each is tried until one has the rest of the
                // path below it.
                if (r->name_ != first || r->destroyed_) continue;
                // For "a/b/c" the root must be "a" and "b/c" is looked up below it.
                // Transform::Find ignores activity, so that is tested on the result.
                Transform* t = r->transform()->Find(name.substr(slash + 1));
                if (t && (includeInactive || t->gameObject()->activeInHierarchy())) return t->gameObject();
            }
        return nullptr;
    }
    for (GameObject* go : detail::AllObjects(includeInactive))
        if (go->name_ == name) return go;
    return nullptr;
}

// Finds active objects only, in scenes that can be seen now; FindGameObjectsWithTag can include
// inactive ones.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto& in = Engine::Current().internal();
    return in.byTag.FirstWhere(tag, [&in](GameObject* go) {
        return !go->destroyed_ && go->activeInHierarchy_ && in.Visible(go->scene_);
    });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag, bool includeInactive) {
    auto& in = Engine::Current().internal();
    std::vector<GameObject*> out;
    in.byTag.FirstWhere(tag, [&](GameObject* go) {
        if (!go->destroyed_ && (includeInactive || go->activeInHierarchy_) && in.Visible(go->scene_))
            out.push_back(go);
        // Refusing every object makes FirstWhere go on through the whole tag, which turns it into
        // a loop over all of them.
        return false;
    });
    return out;
}

std::vector<GameObject*> GameObject::FindAll(bool includeInactive) { return detail::AllObjects(includeInactive); }

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::Invalidate() {
    // The whole subtree is marked at once, so UpdateWorld can rely on its own flag without asking
    // its ancestors. The version rises even when the value set equals the old one.
    worldDirty_ = true;
    ++version_;
    for (Transform* c : children_) c->Invalidate();
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // Asking the parent brings it up to date first, so the work climbs only as far as the
        // nearest clean ancestor. With a parent at x = 10, unrotated and unscaled, a local x of 2
        // gives a world x of 12.
        localToWorld_ = parent_->localToWorldMatrix() * local;
        // Rotation is carried separately from the matrix, so that scale does not get mixed into
        // it.
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

uint64_t Transform::version() const { return version_; }

void Transform::SetLocalPosition(const Vector3& p) { localPosition_ = p; Invalidate(); }
// Normalised on every set, so rounding from repeated Rotate calls does not build up.
void Transform::SetLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); Invalidate(); }
void Transform::SetLocalScale(const Vector3& s) { localScale_ = s; Invalidate(); }

Vector3 Transform::position() const { UpdateWorld(); return localToWorld_.GetPosition(); }
Quaternion Transform::rotation() const { UpdateWorld(); return worldRotation_; }
Matrix4x4 Transform::localToWorldMatrix() const { UpdateWorld(); return localToWorld_; }
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with uneven
// scale it is an approximation.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    // Under a parent at x = 10 with scale 2, a world x of 14 is stored as a local x of 2.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // Undoes the parent's rotation, so that parent times local in UpdateWorld gives q again.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Points take position, rotation and scale; directions take rotation only and keep their length;
// vectors take rotation and scale. The inverse forms follow the same split.
Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so the distance moved is the same whatever the
    // object's scale.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& euler, bool worldSpace) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the left turns about the world's axes, on the right about the object's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRotation_ * q);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("[Engine] GetChild({}) on '{}' with {} children", index, gameObject()->name(), childCount());
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

// Each part is matched against direct children only, and the first match is followed without going
// back: with two children named "b", "b/c" searches only the first. An empty path returns this
// transform, and inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (!c->gameObject()->destroyed_ && c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (parent_) return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    // A root's siblings are the other roots of its scene.
    const auto& roots = gameObject()->scene()->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace {
template <class T>
void MoveWithin(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts places after the item is taken out: moving A to 2 in A, B, C, D leaves B,
    // C, D and then gives B, C, A, D. Values out of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) MoveWithin(parent_->children_, const_cast<Transform*>(this), index);
    else MoveWithin(gameObject()->scene()->roots_, gameObject(), index);
}

// Any index past the end will do, since MoveWithin clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, which is how SetParent also refuses an object as its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would make root, Path and Invalidate run without end.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("[Engine] SetParent: '{}' cannot become a child of its own descendant '{}'",
                   gameObject()->name(), parent->gameObject()->name());
        return;
    }
    // The world pose is read while the old links still stand, since all three values follow
    // parent_.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    GameObject* go = gameObject();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (go->scene_) {
        auto& roots = go->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // An object shares its parent's scene, so the whole subtree changes with it.
        if (go->scene_ != parent->gameObject()->scene_) {
            std::function<void(Transform*)> setScene = [&](Transform* t) {
                t->gameObject()->scene_ = parent->gameObject()->scene_;
                for (Transform* c : t->children_) setScene(c);
            };
            setScene(this);
        }
    } else if (go->scene_) {
        // Without a parent, the object becomes the last root of the scene it is already in.
        go->scene_->roots_.push_back(go);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one;
        // A world scale of 6 under a parent scale of 3 gives a local scale of 2. Where the
        // parent's scale is practically 0 on an axis, the world value is kept and nothing is
        // divided.
        auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)});
    } else {
        // The local values stay, but the world pose now follows another parent, so the cached one
        // must be marked stale. In the other branch the setters do that.
        Invalidate();
    }
    // Comes last, because the new parent may differ in activity and the callbacks this sends
    // should see the final links and pose.
    go->RefreshActivity();
}

}  // namespace kv
