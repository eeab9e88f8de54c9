#pragma once
// The object model the game is written against: game objects in scenes, a transform
// hierarchy, components with lifecycle messages, weak references, templates, scenes built by
// registered builders, time, random numbers, resource folders, timed sequences and delayed calls.
//
// Everything here runs on the main thread. The frame order is written down in docs/FrameOrder.md.
#include "platform/log.h"
#include "platform/math.h"
#include "platform/run_state.h"
#include "platform/sequence.h"

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kv {

class Engine;
struct EngineInternal;
class SceneManager;
class GameObject;
class Component;
class Transform;
class Scene;
class Inspector;
class Collider;
struct Template;
struct Collision;

// ---------------------------------------------------------------------------------------------
// Object and Ref

namespace detail {
void CollectChildren(const GameObject* root, bool includeInactive, std::vector<GameObject*>& out);
std::vector<GameObject*> AllObjects(bool includeInactive);
/// Shared by an object and the Refs to it; outlives the object while a Ref holds it.
struct Life {
    uint32_t refs = 1;  // single-threaded: game objects live on the main thread only
    bool alive = true;
};
inline void Retain(Life* l) { if (l) ++l->refs; }
inline void Release(Life* l) { if (l && --l->refs == 0) delete l; }
/// Raises MissingReferenceError for a Ref<typeName>.
[[noreturn]] void MissingReference(const char* typeName);
}  // namespace detail

/// What a Ref raises when it is used after its object was destroyed (or was never set). The
/// engine catches it where it calls into a component (lifecycle messages, steps, physics and
/// interface messages, sequences, delayed calls): that one call ends, an error line names the
/// component, and the frame goes on. Test engines end the process instead, so a test fails hard.
class MissingReferenceError : public std::logic_error {
public:
    explicit MissingReferenceError(std::string typeName);
    const std::string& typeName() const { return typeName_; }  ///< the demangled T of the Ref<T>

private:
    std::string typeName_;
};

/// Base of GameObject and Component: carries the liveness that Refs observe.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// False once the object is destroyed (a pending Destroy keeps it alive until frame end).
    bool alive() const { return life_->alive; }

    /// Destroys the object at the end of the frame (a GameObject with its children).
    static void Destroy(Object* obj);
    /// Destroys the object now. Prefer Destroy inside lifecycle callbacks.
    static void DestroyImmediate(Object* obj);
    /// Moves the object's root out of its scene so it survives scene changes.
    static void DontDestroyOnLoad(Object* obj);

protected:
    void MarkDead() { life_->alive = false; }

private:
    template <class T>
    friend class Ref;
    detail::Life* life_ = new detail::Life;
};

/// A weak handle: reads as missing (== nullptr) once its object is destroyed, never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->life_ : nullptr) { detail::Retain(life_); }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& o) : ptr_(o.ptr_), life_(o.life_) { detail::Retain(life_); }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), life_(o.life_) { o.ptr_ = nullptr; o.life_ = nullptr; }
    Ref& operator=(Ref o) noexcept { std::swap(ptr_, o.ptr_); std::swap(life_, o.life_); return *this; }
    ~Ref() { detail::Release(life_); }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) detail::MissingReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    detail::Life* life_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Components

/// Base of every behaviour attached to a game object.
///
/// Lifecycle, as the engine calls it:
///  - Awake once, when the component exists on an object that is active in the hierarchy (a
///    component added by a builder waits until the whole hierarchy is built);
///  - OnEnable each time it becomes enabled on an active object, OnDisable when it stops being so;
///  - Start once, before its first FixedUpdate or Update, if it is enabled then;
///  - FixedUpdate every physics step (0.02 s), Update every frame, LateUpdate after all Updates;
///  - OnDestroy once, when it or its object is destroyed (only if Awake ran).
/// Override the callbacks you need; the engine stops calling the per-step ones you leave alone.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// The class name, as the console and the inspector show it (namespace stripped).
    std::string_view TypeName() const;

    // Lifecycle messages.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { unused_ |= kFixedUpdate; }
    virtual void Update() { unused_ |= kUpdate; }
    virtual void LateUpdate() { unused_ |= kLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics messages (sent by the physics backend to both objects' components).
    // The Collision passed in is transient: do not keep a pointer to it.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }

    /// Lists the fields the automation console may read and the operations it may call.
    virtual void Inspect(Inspector& inspector) { (void)inspector; }

    // Timed sequences: run by the engine each frame; stopped when this object is deactivated
    // or destroyed (disabling the component alone does not stop them).
    SequenceHandle StartCoroutine(Sequence sequence);
    void StopCoroutine(SequenceHandle handle);
    void StopAllCoroutines();

    // Delayed named calls: not stopped by deactivation, cancelled when the component dies.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

private:
    friend class Engine;
    friend struct EngineInternal;
    friend class GameObject;
    enum Phase : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;        // OnEnable delivered and OnDisable not yet
    bool destroyed_ = false;
    uint8_t unused_ = 0;       // per-step callbacks found not overridden
    int sequences_ = 0;        // running sequences owned by this component
};

// ---------------------------------------------------------------------------------------------
// Transform

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 InverseTransformVector(const Vector3& v) const;
    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up);

    Transform* parent() const { return parent_; }
    Transform* root() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// A direct child by name, or a '/'-separated path of names below this transform.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

    /// Bumped on every change of this transform or an ancestor: cheap change detection.
    uint64_t version() const;

private:
    friend class Engine;
    friend struct EngineInternal;
    friend class GameObject;
    void Invalidate();
    void UpdateWorld() const;

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldDirty_ = true;
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    uint64_t version_ = 0;
};

// ---------------------------------------------------------------------------------------------
// GameObject

class GameObject final : public Object {
public:
    /// Makes an object in the scene being built (inside a builder) or else in the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// The object's T, added first when it has none.
    template <class T>
    T* GetOrAddComponent() {
        if (T* existing = GetComponent<T>()) return existing;
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    /// Every live component, the Transform first.
    std::vector<Component*> components() const;
    /// The same, as Refs appended to `out`: a caller that keeps `out` between calls allocates nothing.
    void AppendComponents(std::vector<Ref<Component>>& out) const {
        for (const auto& c : components_)
            if (!c->destroyed_) out.emplace_back(c.get());
    }

    /// Path of names from the root of its scene, '/'-separated.
    std::string Path() const;

    // Finding across the loaded scenes (or, inside a builder, the scene being built).
    // Active objects only unless includeInactive.
    static GameObject* Find(std::string_view name, bool includeInactive = false);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag, bool includeInactive = false);
    static std::vector<GameObject*> FindAll(bool includeInactive = false);

    ~GameObject() override;

private:
    friend class Engine;
    friend struct EngineInternal;
    friend class Object;
    friend class Component;
    friend class Transform;
    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActivity();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool building_ = false;  // made by a builder that has not finished yet
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::size_t arenaIndex_ = 0;
    std::size_t tagSlot_ = 0;  // its place in the tag index
};

/// Finds the first live component of type T on an object that is active (or any object).
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// ---------------------------------------------------------------------------------------------
// Templates

/// A named builder of a fresh hierarchy: the engine's form of a prefab. The builder runs in an
/// isolated staging scene (scene-wide look-ups inside it see only this template) and returns the
/// root; no lifecycle message reaches any of its components until the whole hierarchy exists.
struct Template {
    std::string name;
    std::function<GameObject*()> build;
};
using TemplatePtr = std::shared_ptr<const Template>;
TemplatePtr MakeTemplate(std::string name, std::function<GameObject*()> build);

GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// ---------------------------------------------------------------------------------------------
// Scenes

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class Engine;
    friend struct EngineInternal;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    bool loaded_ = false;
    std::vector<GameObject*> roots_;
};

/// A load in progress. progress() stops at 0.9 until the scene is activated.
class AsyncOperation final : public AsyncWork {
public:
    float progress() const { return progress_; }
    bool isDone() const override { return done_; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    friend struct EngineInternal;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    std::string sceneName_;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene& scene)>;
    /// Content registers each scene's builder once at start-up.
    static void Register(std::string name, Builder builder);
    static bool Exists(std::string_view name);
    /// Starts loading a registered scene (name matched ignoring case). An unknown name logs an
    /// error and returns an operation that is already done, leaving the current scene in place.
    static AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene& GetActiveScene();
};

// ---------------------------------------------------------------------------------------------
// Time, random numbers, resources

class Time {
public:
    static float deltaTime();          ///< seconds; inside FixedUpdate it is fixedDeltaTime
    static float unscaledDeltaTime();
    static float fixedDeltaTime();     ///< seconds per physics step, 0.02
    static float time();               ///< game time since start (fixed time inside FixedUpdate)
    static double timeAsDouble();
    static float realtimeSinceStartup();
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();   ///< a longer frame is cut to this, bounding the physics steps
    /// The calendar: the wall clock as it read when the engine started, plus the real time since
    /// (a recorded session replays on the calendar it was recorded on).
    static std::chrono::system_clock::time_point now();
};

/// Facts about the running application.
class Application {
public:
    static const std::string& productName();         ///< "Kestrovan"
    static const std::string& version();
    static const std::string& persistentDataPath();  ///< the data folder; empty in tests
    /// Asks the app to end: the window's loop and a console script stop after the current frame or command.
    static void Quit();
    static bool quitRequested();
};

class Random {
public:
    static void InitState(uint32_t seed);
    static float value();                       ///< 0..1, both included
    static float Range(float min, float max);   ///< min..max, both included
    static int Range(int min, int max);         ///< min..max-1; min when max <= min
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
};

/// Text shipped with the game, such as a word list.
struct TextAsset {
    std::string name;
    std::string text;
};

/// Built-in resource folders: content registers assets under a folder path, the game loads a
/// folder whole ("Traffic/Car") or one asset by path ("Livery/Stripes"). Folder names ignore case;
/// a folder's assets come in registration order, subfolders after their parent's own assets.
class Resources {
public:
    template <class T>
    static void Add(std::string_view folder, std::string name, std::shared_ptr<const T> asset) {
        AddErased(folder, std::move(name), std::type_index(typeid(T)), std::move(asset));
    }
    template <class T>
    static std::vector<std::shared_ptr<const T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<const T>> out;
        for (auto& a : FindErased(folder, std::type_index(typeid(T)), true))
            out.push_back(std::static_pointer_cast<const T>(a));
        return out;
    }
    template <class T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        auto found = FindErased(path, std::type_index(typeid(T)), false);
        return found.empty() ? nullptr : std::static_pointer_cast<const T>(found.front());
    }

private:
    static void AddErased(std::string_view folder, std::string name, std::type_index type,
                          std::shared_ptr<const void> asset);
    static std::vector<std::shared_ptr<const void>> FindErased(std::string_view path, std::type_index type,
                                                               bool folder);
};

// ---------------------------------------------------------------------------------------------
// Singletons of the game ("Instance" classes)

/// The rule of the game's single-instance components: the first live one becomes the instance;
/// a later copy destroys its own object at once and returns false.
template <class T>
bool ClaimInstance(Ref<T>& instance, T* self) {
    if (instance && instance.get() != self) {
        Object::Destroy(self->gameObject());
        return false;
    }
    instance = self;
    return true;
}
template <class T>
bool ClaimInstance(const PerRun<Ref<T>>& instance, T* self) {
    return ClaimInstance(instance.value(), self);
}

// ---------------------------------------------------------------------------------------------
// Inspection for the automation console

/// Reads one argument of an operation or a console command; the whole text must be the value.
/// Whole numbers are base ten and within the type's range, decimals finite, truth values
/// true/false/1/0. False leaves `out` unchanged.
bool ParseArg(const std::string& text, bool& out);
bool ParseArg(const std::string& text, int& out);
bool ParseArg(const std::string& text, long long& out);
bool ParseArg(const std::string& text, float& out);
bool ParseArg(const std::string& text, double& out);
bool ParseArg(const std::string& text, std::string& out);

/// Receives a component's readable fields and callable operations. A field that refers to an
/// object is shown as that object's path, or null when it is missing.
class Inspector {
public:
    using Operation = std::function<bool(std::span<const std::string> args, std::string& error)>;
    virtual ~Inspector() = default;

    virtual void Field(std::string_view name, bool value) = 0;
    virtual void Field(std::string_view name, double value) = 0;
    virtual void Field(std::string_view name, int64_t value) = 0;
    virtual void Field(std::string_view name, std::string_view value) = 0;
    virtual void Field(std::string_view name, const Vector2& v) = 0;
    virtual void Field(std::string_view name, const Vector3& v) = 0;
    virtual void Field(std::string_view name, const Quaternion& q) = 0;
    virtual void Field(std::string_view name, const Color& c) = 0;
    virtual void ObjectField(std::string_view name, const GameObject* obj) = 0;
    /// Nested values: a list of plain values or of objects, an object of named fields.
    virtual void BeginList(std::string_view name) = 0;
    virtual void EndList() = 0;
    virtual void BeginObject(std::string_view name) = 0;
    virtual void EndObject() = 0;
    virtual void Op(std::string_view name, Operation op) = 0;

    void Field(std::string_view name, float v) { Field(name, static_cast<double>(v)); }
    void Field(std::string_view name, int v) { Field(name, static_cast<int64_t>(v)); }
    void Field(std::string_view name, const char* v) { Field(name, std::string_view(v)); }
    void Field(std::string_view name, const std::string& v) { Field(name, std::string_view(v)); }
    void Field(std::string_view name, const GameObject* obj) { ObjectField(name, obj); }
    void Field(std::string_view name, GameObject* obj) { ObjectField(name, obj); }
    void Field(std::string_view name, const Component* c) { ObjectField(name, c ? c->gameObject() : nullptr); }
    template <class T>
        requires std::derived_from<T, Component> || std::same_as<T, GameObject>
    void Field(std::string_view name, const Ref<T>& ref) {
        if constexpr (std::same_as<T, GameObject>) ObjectField(name, ref.get());
        else ObjectField(name, ref ? ref->gameObject() : nullptr);
    }

    /// A per-run value shows as the value it has in this run.
    template <class T>
    void Field(std::string_view name, const PerRun<T>& value) {
        Field(name, value.value());
    }

    /// Binds a member function as a callable operation; arguments are parsed from text.
    template <class C, class... A>
    void Bind(std::string_view name, C* self, void (C::*fn)(A...));
};

/// One field a class shows in `get`: its name and the member (or per-run static) it reads.
template <class P>
struct InspectedField {
    std::string_view name;
    P at;
};
template <class P>
constexpr InspectedField<P> InspectField(std::string_view name, P at) {
    return {name, at};
}
/// The fields a class shows in `get`, declared once beside them; a field not listed is not shown.
///     static constexpr auto inspected = InspectList(InspectField("speed", &Truck::speed), ...);
template <class... P>
constexpr std::tuple<InspectedField<P>...> InspectList(InspectedField<P>... fields) {
    return {fields...};
}
/// Lists one declared field of `self`: a member, or a per-run static.
template <class C, class P>
void InspectOne(Inspector& inspector, const C& self, const InspectedField<P>& field) {
    if constexpr (std::is_member_object_pointer_v<P>) inspector.Field(field.name, self.*field.at);
    else inspector.Field(field.name, *field.at);
}
/// Lists each declared field of `self`, in the order declared.
template <class C, class... P>
void InspectFields(Inspector& inspector, const C& self, const std::tuple<InspectedField<P>...>& fields) {
    std::apply([&](const auto&... field) { (InspectOne(inspector, self, field), ...); }, fields);
}

// ---------------------------------------------------------------------------------------------
// Template implementations


template <class C, class... A>
void Inspector::Bind(std::string_view name, C* self, void (C::*fn)(A...)) {
    Op(name, [self, fn](std::span<const std::string> args, std::string& error) {
        if (args.size() != sizeof...(A)) {
            error = "expected " + std::to_string(sizeof...(A)) + " argument(s)";
            return false;
        }
        std::tuple<std::decay_t<A>...> parsed;
        bool ok = true;
        std::size_t i = 0;
        std::apply([&](auto&... v) { ((ok = ok && ParseArg(args[i++], v)), ...); }, parsed);
        if (!ok) {
            error = "bad argument";
            return false;
        }
        std::apply([&](auto&... v) { (self->*fn)(v...); }, parsed);
        return true;
    });
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<GameObject*> all;
    detail::CollectChildren(this, includeInactive, all);
    for (auto* go : all)
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> all;
    detail::CollectChildren(this, includeInactive, all);
    std::vector<T*> out;
    for (auto* go : all)
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (auto* go : detail::AllObjects(includeInactive))
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (auto* go : detail::AllObjects(includeInactive))
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

}  // namespace kv
