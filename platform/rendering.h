#pragma once
// Rendering as the game logic sees it: meshes built at run time, materials, textures, renderers,
// cameras, lights, reflection probes, particle emitters and the quality settings.
//
// Every class keeps the whole of its state here; a backend below draws from it (OpenGL in the
// desktop game, nothing headless). Texture rows run bottom to top, as the game assumes.
#include "platform/engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

class Texture2D;
class RenderTexture;

// ---------------------------------------------------------------------------------------------
// Textures

enum class TextureFormat { RGB24, RGBA32 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Bumped whenever the pixels a backend uploads change.
    uint64_t version() const { return version_; }

protected:
    int width_ = 0;
    int height_ = 0;
    uint64_t version_ = 1;
};

/// Pixels in memory. Writes land in memory at once; Apply marks them for upload.
class Texture2D final : public Texture {
public:
    /// A size below 1 x 1 is raised to it with a warning.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    TextureFormat format() const { return format_; }
    /// False after Apply(true): the pixels then live only on the graphics side.
    bool isReadable() const { return readable_; }

    Color GetPixel(int x, int y) const;
    /// x and y outside the texture are ignored.
    void SetPixel(int x, int y, Color color);
    std::vector<Color32> GetPixels32() const;
    std::vector<Color> GetPixels() const;
    /// Needs exactly width × height pixels; otherwise refused with an error.
    bool SetPixels32(std::span<const Color32> pixels);
    bool SetPixels(std::span<const Color> pixels);
    void Apply(bool makeNoLongerReadable = false);
    /// Changes the size and format; the pixels become transparent black.
    void Reinitialize(int width, int height, TextureFormat format);

    /// Decodes PNG or JPEG bytes into this texture (resizing it; RGBA32 if the image has alpha,
    /// else RGB24). Bytes that are no image leave it as it was and return false.
    [[nodiscard]] bool LoadImage(std::span<const uint8_t> bytes);
    /// Takes raw pixels in this texture's layout (see data()); refused with an error unless
    /// they are exactly width × height × bytesPerPixel bytes.
    bool LoadRawTextureData(std::vector<uint8_t> pixels);
    /// Empty when the texture is not readable.
    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

    /// Rows bottom to top, 3 or 4 bytes a pixel: what a backend uploads.
    const std::vector<uint8_t>& data() const { return data_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

private:
    bool Readable(const char* call) const;
    TextureFormat format_;
    bool readable_ = true;
    std::vector<uint8_t> data_;
};

/// A texture a camera draws into (the mirrors).
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    int depth() const { return depth_; }

private:
    int depth_;
};

// ---------------------------------------------------------------------------------------------
// Meshes

class Mesh;

struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    Matrix4x4 transform = Matrix4x4::identity;
};

/// Geometry built at run time: vertices with normals, tangents, texture coordinates and colours,
/// triangles in sub-meshes (one per material), and blend shapes.
class Mesh {
public:
    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(std::vector<Vector3> vertices);
    /// Each must be empty or as long as the vertices; otherwise refused with an error.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetTangents(std::vector<Vector4> tangents);
    bool SetUVs(std::vector<Vector2> uv);
    bool SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    /// Indices in threes, each below vertexCount(); otherwise refused with an error. A sub-mesh
    /// index past the count grows it. Recalculates the bounds.
    bool SetTriangles(std::vector<int> triangles, int subMesh = 0);
    const std::vector<int>& GetTriangles(int subMesh) const;
    /// Every sub-mesh's triangles, in order.
    std::vector<int> triangles() const;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
    void RecalculateNormals();
    /// Needs normals and texture coordinates; w carries the bitangent's handedness (±1).
    void RecalculateTangents();

    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    /// Vertex offsets at full weight (100), as long as the vertices.
    bool AddBlendShapeFrame(std::string shapeName, std::vector<Vector3> deltaVertices);
    const std::string& GetBlendShapeName(int index) const;
    int GetBlendShapeIndex(std::string_view shapeName) const;
    const std::vector<Vector3>& GetBlendShapeDeltas(int index) const;

    /// Everything removed.
    void Clear();
    /// This mesh becomes the given meshes, each through its matrix (useMatrices): one sub-mesh
    /// for all (mergeSubMeshes) or one per instance.
    void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true,
                       bool useMatrices = true);

    /// Bumped on every change: backends re-upload when it moves.
    uint64_t version() const { return version_; }

    /// A box centred on the origin, 24 vertices with flat normals and uvs per face.
    static std::shared_ptr<Mesh> CreateBox(Vector3 size);
    /// A square in the xz plane facing up, `size` metres on a side, uv repeating `tiles` times.
    static std::shared_ptr<Mesh> CreatePlane(float size, float tiles = 1.0f);

private:
    struct BlendShape {
        std::string name;
        std::vector<Vector3> deltas;
    };
    void Changed() { ++version_; }

    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_;
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Materials

/// How a material is drawn: lit and opaque, lit and blended (glass), unlit, or additive particles.
enum class ShaderKind { Standard, Transparent, Unlit, Particles };

/// A look: a shader kind, a colour, a main texture, keywords and named float and colour
/// properties. The lit shader reads "_Color", "_MainTex", "_EmissionColor" with "_EMISSION",
/// and "_MudAmount" blending "_MudTex" (or its "_MudColor") over the surface.
class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Standard, std::string name = "Material");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    ShaderKind shader;

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture> texture) { mainTexture_ = std::move(texture); }

    void SetColor(std::string_view property, Color c);
    /// White for "_Color", black for any other missing colour.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    /// 0 when missing.
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    /// The enabled keywords, in the order they were enabled.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }

    /// name, shader, keywords, colour, mainTexture and floats, as the console shows them.
    void Inspect(Inspector& inspector) const;

private:
    std::shared_ptr<Texture> mainTexture_;
    std::vector<std::string> keywords_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
};

// ---------------------------------------------------------------------------------------------
// Renderers

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

/// Draws its object with a list of materials, one per sub-mesh.
///
/// sharedMaterials are shared with every renderer given the same ones: a change shows on all of
/// them. material()/materials() give this renderer its own copies the first time they are asked
/// for (named "<name> (Instance)"), so that a change stays on this renderer; later calls return
/// the same copies until a shared material is set again.
class Renderer : public Component {
public:
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    /// The first material, copied for this renderer on first access; null when there is none.
    Material* material();
    /// Every material, each copied for this renderer on first access.
    std::vector<Material*> materials();

    /// The world-space box around what it draws; empty when it draws nothing.
    virtual Bounds bounds() const = 0;

    void Inspect(Inspector& inspector) override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;  // which materials_ are this renderer's copies

    static constexpr auto inspected = InspectList(
        InspectField("receiveShadows", &Renderer::receiveShadows));
};

/// The mesh a MeshRenderer draws.
class MeshFilter final : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    /// Copied for this filter on first access, as Renderer::material().
    Mesh* mesh();
    void Inspect(Inspector& inspector) override;

private:
    std::shared_ptr<Mesh> mesh_;
    bool own_ = false;
};

class MeshRenderer final : public Renderer {
public:
    Bounds bounds() const override;
};

/// A mesh with blend shapes whose weights (0..100 each) deform it when drawn.
class SkinnedMeshRenderer final : public Renderer {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    /// 0 for a shape never set.
    float GetBlendShapeWeight(int index) const;
    /// An index the mesh does not have is refused with a warning.
    void SetBlendShapeWeight(int index, float weight);
    /// The mesh with every weighted blend shape applied.
    std::vector<Vector3> DeformedVertices() const;

    Bounds bounds() const override;
    void Inspect(Inspector& inspector) override;

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<float> weights_;
};

// ---------------------------------------------------------------------------------------------
// Cameras

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// Draws the layers of its culling mask from its object's pose, into the screen or its
/// targetTexture, in rising depth order with the other cameras.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;     ///< vertical, degrees
    float nearClipPlane = 0.3f;    ///< metres
    float farClipPlane = 1000.0f;  ///< metres
    float depth = 0.0f;            ///< cameras draw in rising depth order
    int cullingMask = -1;          ///< bit per layer; an object draws if its layer's bit is set
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< viewport, fractions of the target
    bool orthographic = false;
    float orthographicSize = 5.0f;      ///< half the view's height, metres
    /// Front faces become back faces: a mirror's matrix flips the winding.
    bool invertCulling = false;
    std::shared_ptr<RenderTexture> targetTexture;

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    /// Every enabled camera on an active object, in draw order (depth, then hierarchy).
    static std::vector<Camera*> allCameras();

    /// Width over height of what it draws into.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    /// From the object's pose unless set; ResetWorldToCameraMatrix goes back to the pose.
    Matrix4x4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& m);
    void ResetWorldToCameraMatrix() { customView_ = false; }
    /// From the field of view, aspect and clip planes unless set.
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m);
    void ResetProjectionMatrix() { customProjection_ = false; }

    void Inspect(Inspector& inspector) override;

private:
    Matrix4x4 view_, projection_;
    bool customView_ = false, customProjection_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("fieldOfView", &Camera::fieldOfView),
        InspectField("nearClipPlane", &Camera::nearClipPlane),
        InspectField("farClipPlane", &Camera::farClipPlane),
        InspectField("depth", &Camera::depth),
        InspectField("cullingMask", &Camera::cullingMask),
        InspectField("backgroundColor", &Camera::backgroundColor),
        InspectField("invertCulling", &Camera::invertCulling),
        InspectField("orthographic", &Camera::orthographic),
        InspectField("orthographicSize", &Camera::orthographicSize));
};

// ---------------------------------------------------------------------------------------------
// Lights, probes, particles

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;      ///< metres, point and spot lights
    float spotAngle = 30.0f;  ///< degrees
    LightShadows shadows = LightShadows::None;
    int cullingMask = -1;

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("color", &Light::color),
        InspectField("intensity", &Light::intensity),
        InspectField("range", &Light::range),
        InspectField("spotAngle", &Light::spotAngle),
        InspectField("cullingMask", &Light::cullingMask));
};

/// The scene-wide lighting: the sun that casts the shadow map and the ambient light.
class RenderSettings {
public:
    static Color ambientLight();
    static void SetAmbientLight(Color c);
    /// The directional light that lights and shadows the scene; the first enabled one when unset.
    static Light* sun();
    static void SetSun(Light* light);
    /// The colour cameras clearing to the sky use: set by the sky system; unset, each camera's
    /// backgroundColor.
    static std::optional<Color> skyColor();
    static void SetSkyColor(std::optional<Color> color);
};

/// A point that captures its surroundings for reflections. Kept as state: the renderer lights
/// reflective surfaces from the sky colour instead.
class ReflectionProbe final : public Component {
public:
    enum class Mode { Baked, Realtime, Custom };
    enum class RefreshMode { OnAwake, EveryFrame, ViaScripting };
    Mode mode = Mode::Baked;
    RefreshMode refreshMode = RefreshMode::OnAwake;
    Vector3 size{10.0f, 10.0f, 10.0f};
    float intensity = 1.0f;
    int importance = 1;

    /// Asks for a new capture; returns its id (rising from 1).
    int RenderProbe();
    int renderCount() const { return renders_; }
    void Inspect(Inspector& inspector) override;

private:
    int renders_ = 0;

    static constexpr auto inspected = InspectList(
        InspectField("size", &ReflectionProbe::size),
        InspectField("intensity", &ReflectionProbe::intensity),
        InspectField("renderCount", &ReflectionProbe::renders_),
        InspectField("importance", &ReflectionProbe::importance));
};

/// A simple emitter: particles born at a rate with a speed up a cone, a colour and a size, that
/// live for a time. It simulates itself every frame, so headless and drawn runs agree.
class ParticleSystem final : public Component {
public:
    struct Particle {
        Vector3 position;  ///< world space
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    float emissionRate = 10.0f;    ///< particles a second
    float startLifetime = 2.0f;    ///< seconds
    float startSpeed = 2.0f;       ///< metres a second
    float startSize = 0.5f;        ///< metres
    Color startColor = Color::white;
    float coneAngle = 20.0f;       ///< degrees about the object's up axis
    int maxParticles = 200;
    bool loop = true;
    float duration = 5.0f;         ///< seconds a non-looping emission lasts
    bool playOnAwake = true;
    std::shared_ptr<Material> material;

    void Play();
    /// Stops emitting; the particles alive fade out their lifetime (isPlaying stays true until then).
    void Stop();
    /// Stops and removes every particle.
    void Clear();
    bool isPlaying() const { return playing_ || !particles_.empty(); }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    float Next();  // its own random numbers: particles never shift the game's sequence
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitted_ = 0.0f;   // fractional particles owed
    float elapsed_ = 0.0f;
    uint32_t rng_ = 0x9E3779B9u;

    static constexpr auto inspected = InspectList(
        InspectField("emissionRate", &ParticleSystem::emissionRate),
        InspectField("startLifetime", &ParticleSystem::startLifetime),
        InspectField("startSpeed", &ParticleSystem::startSpeed),
        InspectField("startSize", &ParticleSystem::startSize),
        InspectField("startColor", &ParticleSystem::startColor),
        InspectField("coneAngle", &ParticleSystem::coneAngle),
        InspectField("maxParticles", &ParticleSystem::maxParticles),
        InspectField("loop", &ParticleSystem::loop),
        InspectField("duration", &ParticleSystem::duration),
        InspectField("playOnAwake", &ParticleSystem::playOnAwake));
};

// ---------------------------------------------------------------------------------------------
// Text in the world

class Text;

/// Draws the Text on its own object in the 3D view instead of on the screen: number plates, name
/// tags. The text is set in a box of `size` metres centred on the object, in the object's xy
/// plane (reading along +x, y up, seen from the side its -z points to), unlit and blended, depth
/// tested against the scene (what stands in front hides it). The Text's font size is its line
/// height in `metresPerUnit`s; its colour, alignment, face and rich text apply as on the screen.
/// It draws for every camera whose culling mask has its object's layer.
class WorldText final : public Component {
public:
    enum class Facing {
        Object,  ///< lies in its object's plane (a plate on the truck)
        Camera,  ///< turns to each camera that draws it, upright on its view (a name tag)
    };
    Facing facing = Facing::Object;
    Vector2 size{1.0f, 0.25f};    ///< the box, metres
    float metresPerUnit = 0.01f;  ///< metres per unit of the Text's font size
    bool shrinkToFit = true;      ///< a line wider than the box draws smaller until it fits
    /// From fadeStart to fadeEnd metres from the camera it fades out; beyond fadeEnd it is not
    /// drawn. fadeEnd 0: it never fades.
    float fadeStart = 0.0f;
    float fadeEnd = 0.0f;

    /// The Text on its object; null when there is none.
    Text* text() const;
    /// The share of its colour's alpha it draws with at `distance` metres from a camera: 1 up to
    /// fadeStart, falling linearly to 0 at fadeEnd.
    float AlphaAt(float distance) const;
    /// Its rotation when `camera` draws it: the camera's own (so it faces it) or its object's.
    Quaternion RotationFor(const Camera& camera) const;
    /// Box metres (x right, y up, the box centred on the origin) to the world, for `camera`.
    Matrix4x4 BoxToWorldFor(const Camera& camera) const;

    /// Every enabled one on an active object, in the order they became so: what a camera draws
    /// from, without searching the scene.
    static std::vector<WorldText*> AllEnabled();
    void OnEnable() override;
    void OnDisable() override;

    /// The face, the box, the fade and, for the main camera, the distance, alpha and rotation.
    void Inspect(Inspector& inspector) override;
};

// ---------------------------------------------------------------------------------------------
// Quality settings

enum class ShadowResolution { Low, Medium, High, VeryHigh };
/// Anisotropic filtering of mip-mapped textures: off, 4 samples, or the most the device offers.
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

/// The graphics quality: named levels, each setting the shadow resolution, anti-aliasing, the
/// texture mip-map limit and anisotropic filtering;
/// the settings can also be changed one by one. One value per engine.
class QualitySettings {
public:
    static const std::vector<std::string>& names();  ///< "Low", "Medium", "High"
    static int GetQualityLevel();
    /// A level outside names() is refused with a warning.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);

    static ShadowResolution shadowResolution();
    static void SetShadowResolution(ShadowResolution resolution);
    /// The shadow map's side in pixels: 512, 1024, 2048, 4096.
    static int shadowMapSize();
    static float shadowDistance();
    static void SetShadowDistance(float metres);
    /// Samples per pixel: 0 (off), 2, 4 or 8; another count is taken to the nearest of them
    /// (halfway between two, the higher), with a warning.
    static int antiAliasing();
    static void SetAntiAliasing(int samples);
    /// The mip-map levels left out of every mip-mapped texture: 0 draws them whole, 1 at half
    /// size, up to 3; kept within 0..3.
    static int globalTextureMipmapLimit();
    static void SetGlobalTextureMipmapLimit(int limit);
    static AnisotropicFiltering anisotropicFiltering();
    static void SetAnisotropicFiltering(AnisotropicFiltering mode);
    /// 0 draws as fast as it can, 1 waits for every refresh of the display.
    static int vSyncCount();
    static void SetVSyncCount(int count);
    /// Frames a second the desktop game aims at; -1 means as fast as it can (or vsync).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

// ---------------------------------------------------------------------------------------------
// Debug lines

/// One line of the debug overlay, in world space.
struct DebugLine {
    Vector3 from, to;
    Color color;
};

/// Lines drawn over the 3D view for one frame: what is added during a frame is drawn at its end
/// by every camera that draws to the screen (not into a texture), then dropped, so an overlay
/// adds its lines again each frame it wants them seen. Blended by their alpha, never hidden by
/// what stands in front of them.
class DebugLines {
public:
    static void Add(Vector3 from, Vector3 to, Color color);
    /// The lines of the frame under way (none once a frame has passed without any).
    static const std::vector<DebugLine>& Current();
};

}  // namespace kv
