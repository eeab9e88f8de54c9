#include "engine/render/gl/GlRenderBackend.h"

#include "engine/render/UiGeometry.h"
#include "engine/render/WorldTextGeometry.h"
#include "engine/render/gl/GlLights.h"
#include "engine/window/SdlWindow.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <span>
#include <tuple>
#include <chrono>
#include <unordered_map>
#include <utility>

namespace kv {

namespace {

constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;  // per instance: the model matrix's columns,
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec3 aNormal0;  // and the normal matrix's
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform int uInstanced;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    mat4 model = uInstanced != 0 ? mat4(aModel0, aModel1, aModel2, aModel3) : uModel;
    mat3 normalMat = uInstanced != 0 ? mat3(aNormal0, aNormal1, aNormal2) : uNormalMat;
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Compiled in variants (the SHADOWS and POINT_LIGHTS defines, see SceneSource): a surface the
// shadow map or no local light reaches skips that work, which dominates a software rasteriser's
// frame even when a loop runs no times.
constexpr const char* kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uEmission;
uniform vec3 uEmissionColor;
uniform float uMudAmount;
uniform vec4 uMudColor;
uniform sampler2D uMudTex;
uniform sampler2D uShadowMap;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
uniform vec4 uPointSpot[8];
out vec4 frag;
float Shadow() {
#if SHADOWS
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += p.z - 0.002 > texture(uShadowMap, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
    return lit / 9.0;
#else
    return 1.0;
#endif
}
void main() {
    vec4 base = uColor * vColor * texture(uMainTex, vUv);
    if (uMudAmount > 0.0) {
        vec4 mud = uMudColor * texture(uMudTex, vUv);
        base.rgb = mix(base.rgb, mud.rgb, clamp(uMudAmount, 0.0, 1.0));
    }
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        float facing = max(dot(n, uSunDir), 0.0);
        vec3 light = uAmbient;
        if (facing > 0.0) light += uSunColor * facing * Shadow();  // turned away, the shadow adds nothing
#if POINT_LIGHTS
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float fall = clamp(1.0 - length(d) / uPointPos[i].w, 0.0, 1.0);
            float cone = 1.0;
            if (uPointSpot[i].w > -1.5) {
                float outer = uPointSpot[i].w;
                cone = smoothstep(outer, outer + (1.0 - outer) * 0.25, dot(-normalize(d), uPointSpot[i].xyz));
            }
            light += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * fall * fall * cone;
        }
#endif
        rgb *= light;
    }
    if (uEmission != 0) rgb += uEmissionColor;
    frag = vec4(rgb, base.a);
}
)";

constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); }
)";

// Empty because the shadow pass keeps only depth, which GL writes without the shader's help.
constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The interface draws runs of its batches in one call: each vertex names which of the run's
// textures (kUiTextureSlots at most) it samples.
constexpr int kUiTextureSlots = 2;

constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vSlot;
void main() {
    vUv = aUv;
    vColor = aColor;
    vSlot = int(aSlot);
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vSlot;
uniform sampler2D uTex[2];
out vec4 frag;
vec4 Sample() {
    if (vSlot < 0) return vec4(1.0);  // plain colour
    if (vSlot == 0) return texture(uTex[0], vUv);
    return texture(uTex[1], vUv);
}
void main() { frag = vColor * Sample(); }
)";

// What a surface's draw needs of the scene program beyond the base: the variant's bits.
constexpr int kShadowed = 1, kPointLit = 2, kSceneVariants = 4;

std::string SceneSource(int features) {
    return fmt::format("#version 330 core\n#define SHADOWS {}\n#define POINT_LIGHTS {}\n{}", features & kShadowed ? 1 : 0,
                       features & kPointLit ? 1 : 0, kSceneFragment);
}

// Returns the shader's name even when it did not compile; linking it then fails, and Program turns
// that into 0.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("[GL] A shader did not compile: {}", log);
    }
    return s;
}

// Returns 0 on failure, which the constructor tests before it sets ok.
GLuint Program(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and lives until its program is deleted,
    // so this is right after a good link as well as a failed one.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("[GL] A shader program did not link: {}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The GPU copy of one mesh. The weak pointer tells a live mesh from a new one allocated at the
// same address, and the version is the mesh's at the last upload.
struct GlMesh {
    std::weak_ptr<const Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    // The offset is in bytes because glDrawElements takes it that way.
    std::vector<std::pair<std::size_t, GLsizei>> subMeshes;  // byte offset, index count
};

struct GlTexture {
    std::weak_ptr<const Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
    bool mipmapped = false;
    int mipLevels = 1;
    int mipmapLimit = -1;     // as last set on it
    float anisotropy = -1.0f;
};

// The quality settings' mip-map limit and anisotropic filtering, on a mip-mapped texture that is
// bound; set again only when they change.
void ApplySampling(GlTexture& g, float maxAnisotropy) {
    if (!g.mipmapped) return;
    int limit = std::min(QualitySettings::globalTextureMipmapLimit(), g.mipLevels - 1);
    if (limit != g.mipmapLimit) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, limit);
        g.mipmapLimit = limit;
    }
    if (maxAnisotropy <= 1.0f) return;
    AnisotropicFiltering mode = QualitySettings::anisotropicFiltering();
    float anisotropy = mode == AnisotropicFiltering::Disable  ? 1.0f
                       : mode == AnisotropicFiltering::Enable ? std::min(4.0f, maxAnisotropy)
                                                              : maxAnisotropy;
    if (anisotropy != g.anisotropy) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        g.anisotropy = anisotropy;
    }
}

// The framebuffer behind a render texture, with the size it was built for, so that a resize can be
// noticed.
struct GlTarget {
    std::weak_ptr<const RenderTexture> source;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// One drawn copy of a mesh as the instance attributes take it: the model matrix, then the
// normal matrix's three columns.
constexpr int kInstanceFloats = 16 + 9;

struct DrawItem {
    Renderer* renderer;
    GlMesh* mesh;
    const Mesh* source;  // what the mesh was made from; its filter holds it for the frame
    Matrix4x4 model;
    float distance;
    std::optional<Bounds> bounds;  // world box; none for a mesh its renderer deforms
    std::array<float, kInstanceFloats> instance{};
};

std::array<float, kInstanceFloats> InstanceOf(const Matrix4x4& model) {
    std::array<float, kInstanceFloats> out;
    std::copy(std::begin(model.m), std::end(model.m), out.begin());
    const Matrix4x4 n = model.inverse().transpose();
    const float normal[9] = {n.m[0], n.m[1], n.m[2], n.m[4], n.m[5], n.m[6], n.m[8], n.m[9], n.m[10]};
    std::copy(std::begin(normal), std::end(normal), out.begin() + 16);
    return out;
}

// The box of a mesh's bounds through a matrix.
Bounds WorldBounds(const Bounds& local, const Matrix4x4& m) {
    // Starts as a point at the moved centre, so the box grows only around the mesh and does not
    // take in the world origin.
    Bounds world{m.MultiplyPoint3x4(local.center), Vector3::zero};
    // The bits of i choose the signs: 5 is +x, -y, +z. All eight corners are needed, since a
    // rotation can line up two opposite ones: turned 45 degrees about z, (1, 1) and (-1, -1) both
    // land on x = 0.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{i & 1 ? local.extents.x : -local.extents.x, i & 2 ? local.extents.y : -local.extents.y,
                             i & 4 ? local.extents.z : -local.extents.z};
        world.Encapsulate(m.MultiplyPoint3x4(local.center + corner));
    }
    return world;
}

// The six planes of a view-projection's clip volume (z from -w to w: wider for 0 to w, never narrower).
class Frustum {
public:
    // A point is inside the left plane when x >= -w, which is (row 3 + row 0) · point >= 0; the
    // other planes follow the same pattern. They are not normalised, because Sees looks only at
    // the sign.
    explicit Frustum(const Matrix4x4& vp) {
        const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
        planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }
    // False only when the box lies wholly outside one plane.
    bool Sees(const std::optional<Bounds>& box) const {
        // A box that is not known counts as visible, so deformed meshes are drawn without culling.
        if (!box) return true;
        const Vector3 lo = box->min(), hi = box->max();
        for (const Vector4& p : planes_) {
            // The corner furthest along the plane's normal; if even that one is behind, the whole
            // box is. For the plane (1, 0, 0, 1) and a box from x = -3 to -2 it picks -2, the sum
            // is -1 and the box is rejected. A box near a corner of the volume may pass without
            // being visible, which costs a draw but loses nothing.
            const Vector3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
        }
        return true;
    }

private:
    std::array<Vector4, 6> planes_;
};

// Decides which materials DrawRenderers holds back to be sorted and blended.
bool Transparent(const Material& m) {
    return m.shader == ShaderKind::Transparent || m.shader == ShaderKind::Particles;
}

}  // namespace

struct GlState {
    bool ok = false;
    std::optional<std::pair<Vector3, Quaternion>> freeView;  // the main camera's eye, when set
    GLuint scene = 0, depth = 0, ui = 0;           // scene: the base variant of scenePrograms
    std::array<GLuint, kSceneVariants> scenePrograms{};
    GLuint white = 0, black = 0, particleTex = 0;
    GLuint uiVao = 0, uiVbo = 0, uiSlotVbo = 0;
    std::vector<float> uiSlots;  // each interface vertex's texture slot, kept for its capacity
    GLuint dynVao = 0, dynVbo = 0;  // particles, deformed meshes, debug lines and world texts
    GLuint instanceVbo = 0;         // the copies of the draw being made; every mesh's VAO reads it
    std::vector<float> instances;   // kept for its capacity
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    Matrix4x4 lightViewProj;
    bool haveShadows = false;
    std::unordered_map<const Mesh*, GlMesh> meshes;
    std::unordered_map<const Texture*, GlTexture> textures;
    std::unordered_map<const RenderTexture*, GlTarget> targets;
    std::unordered_map<const SkinnedMeshRenderer*, GlMesh> skinned;
    UiGeometry uiGeometry;
    WorldTextGeometry worldText;
    bool captureWanted = false;
    std::shared_ptr<Texture2D> capture;
    double drawSeconds = 0.0;
    int drawCalls = 0, lastDrawCalls = 0;  // glDraw* calls of the frame being drawn, of the last one
    int frames = 0;
    float maxAnisotropy = 1.0f;  // 1: the driver has no anisotropic filtering

    // Gives -1 for a name the program does not use, and the glUniform calls silently ignore that
    // location.
    GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

    // A single texel, so any coordinate reads the same colour. The filter has to be set: GL's
    // default minifying filter expects mipmaps, and without them the texture would be incomplete.
    GLuint SolidTexture(Color32 c) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return id;
    }

    void Upload(GlMesh& g, const Mesh& m, const std::vector<Vector3>* positions) {
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        const auto& pos = positions ? *positions : m.vertices();
        std::vector<float> data;
        data.reserve(pos.size() * 12);
        for (std::size_t i = 0; i < pos.size(); ++i) {
            Vector3 n = i < m.normals().size() ? m.normals()[i] : Vector3::up;
            Vector2 uv = i < m.uv().size() ? m.uv()[i] : Vector2::zero;
            Color c = i < m.colors().size() ? m.colors()[i] : Color::white;
            data.insert(data.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        std::vector<uint32_t> indices;
        g.subMeshes.clear();
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const auto& t = m.GetTriangles(s);
            g.subMeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(t.size()));
            indices.insert(indices.end(), t.begin(), t.end());
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     positions ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[] = {3, 3, 2, 4};
        std::size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += sizes[a] * sizeof(float);
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei instanceStride = kInstanceFloats * sizeof(float);
        for (GLuint a = 4; a <= 10; ++a) {
            const GLuint column = a - 4;
            const std::size_t at = (column < 4 ? column * 4 : 16 + (column - 4) * 3) * sizeof(float);
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, column < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, instanceStride, reinterpret_cast<void*>(at));
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g.version = m.version();
    }

    // Returns null for a missing or empty mesh. Uploads only when the entry is new, belongs to an
    // earlier mesh at the same address, or has an older version.
    GlMesh* MeshFor(const std::shared_ptr<Mesh>& mesh) {
        if (!mesh || mesh->vertexCount() == 0) return nullptr;
        GlMesh& g = meshes[mesh.get()];
        if (g.source.lock() != mesh || g.version != mesh->version()) {
            g.source = mesh;
            Upload(g, *mesh, nullptr);
        }
        return &g;
    }

    // Returns the framebuffer for a render texture, rebuilding it when the size has changed or
    // another texture has taken the address. A rebuild leaves the window's framebuffer bound, so
    // the caller must bind the result itself. `rt` must not be null.
    GlTarget* TargetFor(const std::shared_ptr<RenderTexture>& rt) {
        GlTarget& t = targets[rt.get()];
        if (t.source.lock() == rt && t.width == rt->width() && t.height == rt->height()) return &t;
        if (t.fbo) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.color);
            glDeleteRenderbuffers(1, &t.depth);
        }
        t.source = rt;
        t.width = rt->width();
        t.height = rt->height();
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        // The null data pointer only reserves storage; the pixels come from a camera's pass.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("[GL] The render texture '{}' cannot be drawn into", rt->name);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return &t;
    }

    GLuint TextureFor(const std::shared_ptr<const Texture>& tex, GLuint fallback) {
        if (!tex) return fallback;
        if (auto* rt = dynamic_cast<const RenderTexture*>(tex.get())) {
            auto it = targets.find(rt);
            return it != targets.end() && it->second.source.lock().get() == rt ? it->second.color : fallback;
        }
        auto* t2 = dynamic_cast<const Texture2D*>(tex.get());
        if (!t2) return fallback;
        GlTexture& g = textures[t2];
        if (g.source.lock() == tex && g.version == t2->version()) {
            if (g.mipmapped) {
                glBindTexture(GL_TEXTURE_2D, g.id);
                ApplySampling(g, maxAnisotropy);
            }
            return g.id;
        }
        if (!g.id) glGenTextures(1, &g.id);
        g.source = tex;
        g.version = t2->version();
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool rgba = t2->format() == TextureFormat::RGBA32;
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, t2->width(), t2->height(), 0, rgba ? GL_RGBA : GL_RGB,
                     GL_UNSIGNED_BYTE, t2->data().data());
        bool mip = t2->filterMode == FilterMode::Trilinear;
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        GLint mag = t2->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLint wrap = t2->wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                     : t2->wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                               : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.mipmapped = mip;
        g.mipLevels = 1;
        for (int side = std::max(t2->width(), t2->height()); side > 1; side /= 2) ++g.mipLevels;
        g.mipmapLimit = -1;
        g.anisotropy = -1.0f;
        ApplySampling(g, maxAnisotropy);
        return g.id;
    }

    // Must not run while draw items are in use, since they point into the mesh maps.
    void Forget() {
        // Drop what belongs to meshes and textures that are gone.
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = skinned.begin(); it != skinned.end();) {
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                it = skinned.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderBackend::GlRenderBackend(SdlWindow& window) : window_(window), gl_(std::make_unique<GlState>()) {
    auto& g = *gl_;
    if (!window.isOpen() || epoxy_gl_version() < 33) {
        Log::Error("[GL] OpenGL 3.3 is needed; this context offers {}", window.isOpen() ? epoxy_gl_version() : 0);
        return;
    }
    for (int features = 0; features < kSceneVariants; ++features) {
        g.scenePrograms[features] = Program(kSceneVertex, SceneSource(features).c_str());
        if (!g.scenePrograms[features]) return;
    }
    g.scene = g.scenePrograms[0];
    g.depth = Program(kDepthVertex, kDepthFragment);
    g.ui = Program(kUiVertex, kUiFragment);
    if (!g.scene || !g.depth || !g.ui) return;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &g.maxAnisotropy);
    g.white = g.SolidTexture({255, 255, 255, 255});
    g.black = g.SolidTexture({0, 0, 0, 255});
    // A soft round spot for particles.
    constexpr int kSpot = 32;
    std::vector<Color32> spot(kSpot * kSpot);
    for (int y = 0; y < kSpot; ++y)
        for (int x = 0; x < kSpot; ++x) {
            float dx = (x + 0.5f) / kSpot * 2 - 1, dy = (y + 0.5f) / kSpot * 2 - 1;
            float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            spot[y * kSpot + x] = {255, 255, 255, static_cast<uint8_t>(a * a * 255)};
        }
    glGenTextures(1, &g.particleTex);
    glBindTexture(GL_TEXTURE_2D, g.particleTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpot, kSpot, 0, GL_RGBA, GL_UNSIGNED_BYTE, spot.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenVertexArrays(1, &g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glGenBuffers(1, &g.uiSlotVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiSlotVbo);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenBuffers(1, &g.instanceVbo);
    g.ok = true;
}

GlRenderBackend::~GlRenderBackend() {
    // The context goes with the window; deleting on a live context keeps drivers' leak checks quiet.
    if (!gl_->ok) return;
    auto& g = *gl_;
    for (auto& [k, m] : g.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, m] : g.skinned) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, t] : g.textures) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : g.targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.shadowTex) glDeleteTextures(1, &g.shadowTex);
    GLuint tex[] = {g.white, g.black, g.particleTex};
    glDeleteTextures(3, tex);
    glDeleteVertexArrays(1, &g.uiVao);
    glDeleteBuffers(1, &g.uiVbo);
    glDeleteBuffers(1, &g.uiSlotVbo);
    if (g.dynVao) glDeleteVertexArrays(1, &g.dynVao);
    if (g.dynVbo) glDeleteBuffers(1, &g.dynVbo);
    glDeleteBuffers(1, &g.instanceVbo);
    for (GLuint p : g.scenePrograms) glDeleteProgram(p);
    glDeleteProgram(g.depth);
    glDeleteProgram(g.ui);
}

bool GlRenderBackend::ok() const { return gl_->ok; }
double GlRenderBackend::lastDrawSeconds() const { return gl_->drawSeconds; }
int GlRenderBackend::lastDrawCalls() const { return gl_->lastDrawCalls; }

void GlRenderBackend::SetFreeView(std::optional<std::pair<Vector3, Quaternion>> eye) { gl_->freeView = eye; }

// Only sets a flag. The picture is taken during the next EndFrame, so TakeCapture is worth calling
// after that. `error` is written only on failure.
bool GlRenderBackend::RequestCapture(std::string& error) {
    if (!gl_->ok) {
        error = "the renderer did not start";
        return false;
    }
    gl_->captureWanted = true;
    return true;
}

// Hands the picture over and empties the slot: a second call gives null until another capture is
// made.
std::shared_ptr<Texture2D> GlRenderBackend::TakeCapture() { return std::exchange(gl_->capture, nullptr); }

// Only the window is told; EndFrame reads the drawable size afresh each frame, so no buffers need
// resizing here.
bool GlRenderBackend::Resize(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "a window is 1 to 16384 pixels on a side";
        return false;
    }
    window_.SetSize(width, height);
    return true;
}

namespace {

// What there is to draw: renderers of active objects, with a mesh.
std::vector<DrawItem> CollectItems(GlState& g) {
    std::vector<DrawItem> items;
    for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || r->sharedMaterials().empty()) continue;
        auto* filter = r->GetComponent<MeshFilter>();
        GlMesh* mesh = filter ? g.MeshFor(filter->sharedMesh()) : nullptr;
        if (!mesh) continue;
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        items.push_back({r, mesh, filter->sharedMesh().get(), model, 0.0f, WorldBounds(filter->sharedMesh()->bounds(), model),
                         InstanceOf(model)});
    }
    for (SkinnedMeshRenderer* r : FindObjectsOfType<SkinnedMeshRenderer>()) {
        if (!r->enabled() || r->sharedMaterials().empty() || !r->sharedMesh() || r->sharedMesh()->vertexCount() == 0)
            continue;
        GlMesh& m = g.skinned[r];
        m.source = r->sharedMesh();
        auto deformed = r->DeformedVertices();
        g.Upload(m, *r->sharedMesh(), &deformed);
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        items.push_back({r, &m, r->sharedMesh().get(), model, 0.0f, std::nullopt, InstanceOf(model)});
    }
    return items;
}

// Draws copies of one index run of a mesh, one per item, in a single call.
void DrawInstances(GlState& g, const GlMesh& mesh, std::size_t offset, GLsizei count,
                   std::span<const DrawItem* const> copies) {
    g.instances.clear();
    for (const DrawItem* it : copies) g.instances.insert(g.instances.end(), it->instance.begin(), it->instance.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(float)), g.instances.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset),
                            static_cast<GLsizei>(copies.size()));
    ++g.drawCalls;
}

void UploadDynamic(GlState& g, const std::vector<float>& vertices);

// A mesh of at most this many vertices is merged into one draw with the other small ones of the
// same look, placed in the world on the CPU each frame: a truck's or a driver's parts are each
// their own little mesh, and a call apiece was most of a frame's calls.
constexpr int kMergedVertices = 600;

bool Merged(const DrawItem& it) { return it.bounds && it.source->vertexCount() <= kMergedVertices; }

// Appends the triangles of submesh `sub` (every submesh when negative) of an item, in the world,
// in the meshes' vertex layout, their colours times `tint`.
void AppendWorldTriangles(std::vector<float>& out, const DrawItem& it, int sub, const Color& tint) {
    const Mesh& m = *it.source;
    const auto& pos = m.vertices();
    const auto& normals = m.normals();
    const auto& uvs = m.uv();
    const auto& colors = m.colors();
    const float* nm = it.instance.data() + 16;  // the normal matrix's columns
    const int first = sub < 0 ? 0 : sub, last = sub < 0 ? m.subMeshCount() - 1 : sub;
    for (int s = first; s <= last; ++s)
        for (int i : m.GetTriangles(s)) {
            const auto v = static_cast<std::size_t>(i);
            const Vector3 p = it.model.MultiplyPoint3x4(pos[v]);
            const Vector3 n0 = v < normals.size() ? normals[v] : Vector3::up;
            const Vector3 n{nm[0] * n0.x + nm[3] * n0.y + nm[6] * n0.z, nm[1] * n0.x + nm[4] * n0.y + nm[7] * n0.z,
                            nm[2] * n0.x + nm[5] * n0.y + nm[8] * n0.z};
            const Vector2 uv = v < uvs.size() ? uvs[v] : Vector2::zero;
            const Color c = v < colors.size() ? colors[v] : Color::white;
            out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, tint.r * c.r, tint.g * c.g, tint.b * c.b,
                                   tint.a * c.a});
        }
}

// What the stream buffer's vertices draw with: placed already, so the model matrix is the
// identity, whether read from the uniforms or from the instance attributes (arrays off there).
void UseWorldVertices(GLuint program) {
    glUniform1i(glGetUniformLocation(program, "uInstanced"), 0);
    glUniformMatrix4fv(glGetUniformLocation(program, "uModel"), 1, GL_FALSE, Matrix4x4::identity.m);
    const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix3fv(glGetUniformLocation(program, "uNormalMat"), 1, GL_FALSE, identity3);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4f(4 + column, column == 0, column == 1, column == 2, column == 3);
}

// What the scene shader needs to know of the sun, returned by DrawShadows for use by each camera.
struct SunLight {
    Vector3 direction;  // toward the sun
    Color color;        // its colour times its intensity; black when it is off
};

// The sun and its shadow map, around the main camera.
SunLight DrawShadows(GlState& g, const std::vector<DrawItem>& items) {
    Light* sun = RenderSettings::sun();
    SunLight light{sun ? -sun->transform()->forward() : Vector3{0.3f, 0.8f, -0.5f}.normalized(),
                   sun && sun->isActiveAndEnabled() ? sun->color * sun->intensity : Color::black};
    g.haveShadows = sun && sun->shadows != LightShadows::None;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!g.haveShadows) return light;
    int size = QualitySettings::shadowMapSize();
    if (size != g.shadowSize) {
        if (!g.shadowTex) glGenTextures(1, &g.shadowTex);
        glBindTexture(GL_TEXTURE_2D, g.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!g.shadowFbo) glGenFramebuffers(1, &g.shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        g.shadowSize = size;
    }
    Camera* main = Camera::main();
    Vector3 focus = main ? main->transform()->position() : Vector3::zero;
    float reach = QualitySettings::shadowDistance();
    Matrix4x4 view = Matrix4x4::WorldToCamera(focus + light.direction * reach, sun->transform()->rotation());
    g.lightViewProj = Matrix4x4::Ortho(-reach, reach, -reach, reach, 0.1f, reach * 3.0f) * view;
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.depth);
    glUniformMatrix4fv(g.U(g.depth, "uLightViewProj"), 1, GL_FALSE, g.lightViewProj.m);
    // The casters in the light's volume, the copies of one mesh drawn together; depth only, so
    // the submeshes of a mesh are one run of its indices.
    const Frustum lightVolume(g.lightViewProj);
    std::vector<const DrawItem*> casters;
    casters.reserve(items.size());
    std::vector<float> merged;
    for (const DrawItem& it : items) {
        if (it.renderer->shadowCastingMode == ShadowCastingMode::Off || !lightVolume.Sees(it.bounds)) continue;
        if (Merged(it)) AppendWorldTriangles(merged, it, -1, Color::white);
        else casters.push_back(&it);
    }
    if (!merged.empty()) {
        UploadDynamic(g, merged);
        UseWorldVertices(g.depth);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(merged.size() / 12));
        ++g.drawCalls;
    }
    std::sort(casters.begin(), casters.end(), [](const DrawItem* a, const DrawItem* b) { return a->mesh < b->mesh; });
    for (std::size_t first = 0; first < casters.size();) {
        std::size_t last = first + 1;
        while (last < casters.size() && casters[last]->mesh == casters[first]->mesh) ++last;
        const GlMesh& mesh = *casters[first]->mesh;
        if (!mesh.subMeshes.empty()) {
            const auto [offset, count] = mesh.subMeshes.front();
            const auto [lastOffset, lastCount] = mesh.subMeshes.back();
            const GLsizei all = static_cast<GLsizei>((lastOffset - offset) / sizeof(uint32_t)) + lastCount;
            DrawInstances(g, mesh, offset, all, std::span(casters).subspan(first, last - first));
        }
        first = last;
    }
    return light;
}

// Of the camera's local lights, those whose reach touches a box of the copies (every one for a
// copy without a box): a light adds nothing beyond its range.
std::vector<Light*> LightsReaching(std::span<const DrawItem* const> copies, const std::vector<Light*>& lights) {
    std::vector<Light*> out;
    for (Light* l : lights) {
        const Vector3 at = l->transform()->position();
        const float range = std::max(l->range, 0.01f);  // as the shader gets it
        const bool reaches = std::any_of(copies.begin(), copies.end(), [&](const DrawItem* it) {
            if (!it->bounds) return true;
            const Vector3 lo = it->bounds->min(), hi = it->bounds->max();
            const Vector3 nearest{std::clamp(at.x, lo.x, hi.x), std::clamp(at.y, lo.y, hi.y), std::clamp(at.z, lo.z, hi.z)};
            return (nearest - at).sqrMagnitude() < range * range;
        });
        if (reaches) out.push_back(l);
    }
    return out;
}

// Binds the scene program's variant for drawing `copies` with one material, lit by those of
// `lights` that reach them; with `tinted`, their vertices carry the material's colour already.
GLuint BindMaterial(GlState& g, std::span<const DrawItem* const> copies, const Material& mat, const Matrix4x4& viewProj,
                    const std::vector<Light*>& lights, bool tinted) {
    const DrawItem& it = *copies.front();
    const bool lit = mat.shader == ShaderKind::Standard || mat.shader == ShaderKind::Transparent;
    const std::vector<Light*> reaching = lit ? LightsReaching(copies, lights) : std::vector<Light*>{};
    const int features = (lit && g.haveShadows && it.renderer->receiveShadows ? kShadowed : 0) |
                         (reaching.empty() ? 0 : kPointLit);
    GLuint p = g.scenePrograms[features];
    glUseProgram(p);
    if (features & kPointLit) UploadLocalLights(p, reaching);
    glUniform1i(g.U(p, "uInstanced"), 1);
    glUniformMatrix4fv(g.U(p, "uViewProj"), 1, GL_FALSE, viewProj.m);
    Color c = tinted ? Color::white : mat.color();
    glUniform4f(g.U(p, "uColor"), c.r, c.g, c.b, c.a);
    glUniform1i(g.U(p, "uLit"), lit);
    bool emission = mat.IsKeywordEnabled("_EMISSION");
    Color e = mat.GetColor("_EmissionColor");
    glUniform1i(g.U(p, "uEmission"), emission);
    glUniform3f(g.U(p, "uEmissionColor"), e.r, e.g, e.b);
    float mud = mat.GetFloat("_MudAmount");
    glUniform1f(g.U(p, "uMudAmount"), mud);
    Color mc = mat.HasProperty("_MudColor") ? mat.GetColor("_MudColor") : Color{0.36f, 0.27f, 0.17f, 1.0f};
    glUniform4f(g.U(p, "uMudColor"), mc.r, mc.g, mc.b, mc.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.TextureFor(mat.mainTexture(), g.white));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.TextureFor(mat.GetTexture("_MudTex"), g.white));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g.haveShadows ? g.shadowTex : g.white);
    glActiveTexture(GL_TEXTURE0);
    return p;
}

// Draws submesh `sub` of every item in `copies` (all of one mesh) with one material.
void DrawMaterial(GlState& g, std::span<const DrawItem* const> copies, const Material& mat, std::size_t sub,
                  const Matrix4x4& viewProj, const std::vector<Light*>& lights) {
    (void)BindMaterial(g, copies, mat, viewProj, lights, false);
    auto [offset, count] = copies.front()->mesh->subMeshes[sub];
    DrawInstances(g, *copies.front()->mesh, offset, count, copies);
}

// Everything a material shows but its colour, which merged vertices carry: parts whose looks
// differ only in colour draw together.
auto LookOf(const Material& m, bool receiveShadows) {
    const bool emission = m.IsKeywordEnabled("_EMISSION");
    const float mud = m.GetFloat("_MudAmount");
    const Color e = emission ? m.GetColor("_EmissionColor") : Color::clear;
    const Color mc = mud != 0.0f && m.HasProperty("_MudColor") ? m.GetColor("_MudColor") : Color::clear;
    return std::tuple(m.shader, m.mainTexture().get(), emission, e.r, e.g, e.b, mud, mc.r, mc.g, mc.b, mc.a,
                      mud != 0.0f ? m.GetTexture("_MudTex").get() : nullptr, receiveShadows);
}

// Binds the camera's target (the window or its texture), sets its viewport and clears it.
void ClearView(GlState& g, const Camera& cam, int screenW, int screenH) {
    int tw = screenW, th = screenH;
    if (cam.targetTexture) {
        // Creates the target on first use, which also makes it available to TextureFor for later
        // cameras and the interface.
        GlTarget* t = g.TargetFor(cam.targetTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        tw = t->width;
        th = t->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    Rect r = cam.rect;
    // The rectangle is in fractions of the target: x and width of 0.5 on a 1280 wide window give a
    // viewport from 640, 640 wide. Sizes are kept to at least one pixel.
    int vx = static_cast<int>(r.x * tw), vy = static_cast<int>(r.y * th);
    int vw = std::max(1, static_cast<int>(r.width * tw)), vh = std::max(1, static_cast<int>(r.height * th));
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box; without it, one camera of a split
    // screen would wipe the others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // Where no sky colour is set, the camera's background colour takes its place.
    Color bg = cam.clearFlags == CameraClearFlags::Skybox ? RenderSettings::skyColor().value_or(cam.backgroundColor)
                                                           : cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);
}

// The renderers in the camera's culling mask: opaque ones at once, transparent ones after, far to near.
void DrawRenderers(GlState& g, Camera& cam, const std::vector<DrawItem>& items, const SunLight& sun,
                   const Matrix4x4& viewProj, const Vector3& eye) {
    const Color amb = RenderSettings::ambientLight();
    for (GLuint p : g.scenePrograms) {
        glUseProgram(p);
        glUniform1i(g.U(p, "uMainTex"), 0);
        glUniform1i(g.U(p, "uMudTex"), 1);
        glUniform1i(g.U(p, "uShadowMap"), 2);
        glUniform3f(g.U(p, "uSunDir"), sun.direction.x, sun.direction.y, sun.direction.z);
        glUniform3f(g.U(p, "uSunColor"), sun.color.r, sun.color.g, sun.color.b);
        glUniform3f(g.U(p, "uAmbient"), amb.r, amb.g, amb.b);
        glUniformMatrix4fv(g.U(p, "uLightViewProj"), 1, GL_FALSE, g.lightViewProj.m);
        glUniform1i(g.U(p, "uPointCount"), 0);
    }
    const std::vector<Light*> lights = NearestLocalLights(eye);
    glEnable(GL_CULL_FACE);
    glCullFace(cam.invertCulling ? GL_FRONT : GL_BACK);
    glFrontFace(GL_CW);  // the game winds front faces clockwise; the view's z flip keeps them so on screen
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    struct Blended {
        const DrawItem* item;
        const Material* mat;
        std::size_t sub;
        float distance;
    };
    std::vector<Blended> blended;
    struct Opaque {
        const DrawItem* item;
        const Material* mat;
        std::size_t sub;
    };
    std::vector<Opaque> opaque, small;
    const Frustum view(viewProj);
    for (const DrawItem& it : items) {
        if (!((cam.cullingMask >> it.renderer->gameObject()->layer()) & 1)) continue;
        if (!view.Sees(it.bounds)) continue;
        if (it.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
        const auto& mats = it.renderer->sharedMaterials();
        for (std::size_t s = 0; s < it.mesh->subMeshes.size(); ++s) {
            const Material* mat = mats[std::min(s, mats.size() - 1)].get();
            if (!mat) continue;
            if (Transparent(*mat))
                blended.push_back({&it, mat, s, (it.model.GetPosition() - eye).sqrMagnitude()});
            else
                (Merged(it) ? small : opaque).push_back({&it, mat, s});
        }
    }
    // The small ones, by look, each look in one call.
    auto look = [](const Opaque& o) { return LookOf(*o.mat, o.item->renderer->receiveShadows); };
    std::stable_sort(small.begin(), small.end(), [&](const Opaque& a, const Opaque& b) { return look(a) < look(b); });
    std::vector<const DrawItem*> parts;
    std::vector<float> vertices;
    for (std::size_t first = 0; first < small.size();) {
        parts.clear();
        vertices.clear();
        std::size_t last = first;
        for (; last < small.size() && look(small[last]) == look(small[first]); ++last) {
            parts.push_back(small[last].item);
            AppendWorldTriangles(vertices, *small[last].item, static_cast<int>(small[last].sub), small[last].mat->color());
        }
        const GLuint p = BindMaterial(g, parts, *small[first].mat, viewProj, lights, true);
        UploadDynamic(g, vertices);
        UseWorldVertices(p);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 12));
        ++g.drawCalls;
        first = last;
    }
    // Opaque copies of the same mesh, submesh and material (lamps, arrows, wheels) go in one call.
    auto key = [](const Opaque& o) {
        return std::tuple(o.item->mesh, o.sub, o.mat, o.item->renderer->receiveShadows);
    };
    std::sort(opaque.begin(), opaque.end(), [&](const Opaque& a, const Opaque& b) { return key(a) < key(b); });
    std::vector<const DrawItem*> copies;
    for (std::size_t first = 0; first < opaque.size();) {
        copies.clear();
        std::size_t last = first;
        while (last < opaque.size() && key(opaque[last]) == key(opaque[first])) copies.push_back(opaque[last++].item);
        DrawMaterial(g, copies, *opaque[first].mat, opaque[first].sub, viewProj, lights);
        first = last;
    }
    std::sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Blended& b : blended) DrawMaterial(g, std::span(&b.item, 1), *b.mat, b.sub, viewProj, lights);
    glUseProgram(g.scene);  // what the camera's particles, texts and lines draw with
}

// The stream buffer for vertices in the meshes' layout (position, normal, uv, colour), bound.
void BindDynamic(GlState& g) {
    if (!g.dynVao) {
        glGenVertexArrays(1, &g.dynVao);
        glGenBuffers(1, &g.dynVbo);
        glBindVertexArray(g.dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
        const int sizes[] = {3, 3, 2, 4};
        std::size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(offset));
            offset += sizes[a] * sizeof(float);
        }
    }
    glBindVertexArray(g.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
}

// Those vertices into the stream buffer, bound.
void UploadDynamic(GlState& g, const std::vector<float>& vertices) {
    BindDynamic(g);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
}

// The debug overlay's lines, over everything the camera drew, blended by their alpha.
void DrawDebugLines(GlState& g, const Matrix4x4& viewProj) {
    const auto& lines = DebugLines::Current();
    if (lines.empty()) return;
    std::vector<float> vertices;
    vertices.reserve(lines.size() * 24);
    for (const DebugLine& l : lines)
        for (const Vector3& p : {l.from, l.to})
            vertices.insert(vertices.end(), {p.x, p.y, p.z, 0, 1, 0, 0, 0, l.color.r, l.color.g, l.color.b, l.color.a});
    UploadDynamic(g, vertices);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glUniform1i(g.U(g.scene, "uInstanced"), 0);
    glUniformMatrix4fv(g.U(g.scene, "uModel"), 1, GL_FALSE, Matrix4x4::identity.m);
    glUniformMatrix4fv(g.U(g.scene, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform4f(g.U(g.scene, "uColor"), 1, 1, 1, 1);
    glUniform1i(g.U(g.scene, "uLit"), 0);
    glUniform1i(g.U(g.scene, "uEmission"), 0);
    glUniform1f(g.U(g.scene, "uMudAmount"), 0.0f);
    glBindTexture(GL_TEXTURE_2D, g.white);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 12));
    glEnable(GL_DEPTH_TEST);
    ++g.drawCalls;
}

// Particles: quads facing the camera. A system whose material is Transparent (mud, smoke)
// covers what is behind it; any other is added to it (sparks glow).
void DrawParticles(GlState& g, Camera& cam, const Matrix4x4& viewProj) {
    Vector3 right = cam.transform()->right(), up = cam.transform()->up();
    std::vector<float> covering, glowing;
    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
        if (!ps->enabled() || !((cam.cullingMask >> ps->gameObject()->layer()) & 1)) continue;
        std::vector<float>& quads = ps->material && ps->material->shader == ShaderKind::Transparent ? covering : glowing;
        for (const auto& p : ps->particles()) {
            float fade = 1.0f - p.age / std::max(p.lifetime, 1e-3f);
            Color c = ps->startColor;
            float h = ps->startSize * 0.5f;
            Vector3 corners[4] = {p.position - right * h - up * h, p.position - right * h + up * h,
                                  p.position + right * h + up * h, p.position + right * h - up * h};
            const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k : {0, 1, 2, 0, 2, 3})
                quads.insert(quads.end(), {corners[k].x, corners[k].y, corners[k].z, 0, 0, 1, uvs[k].x, uvs[k].y,
                                           c.r, c.g, c.b, c.a * fade});
        }
    }
    if (covering.empty() && glowing.empty()) return;
    BindDynamic(g);
    glDisable(GL_CULL_FACE);
    glUniform1i(g.U(g.scene, "uInstanced"), 0);
    glUniformMatrix4fv(g.U(g.scene, "uModel"), 1, GL_FALSE, Matrix4x4::identity.m);
    glUniformMatrix4fv(g.U(g.scene, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform4f(g.U(g.scene, "uColor"), 1, 1, 1, 1);
    glUniform1i(g.U(g.scene, "uLit"), 0);
    glUniform1i(g.U(g.scene, "uEmission"), 0);
    glUniform1f(g.U(g.scene, "uMudAmount"), 0.0f);
    glBindTexture(GL_TEXTURE_2D, g.particleTex);
    auto draw = [&g](const std::vector<float>& quads, GLenum destination) {
        if (quads.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STREAM_DRAW);
        glBlendFunc(GL_SRC_ALPHA, destination);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() / 12));
        ++g.drawCalls;
    };
    draw(covering, GL_ONE_MINUS_SRC_ALPHA);
    draw(glowing, GL_ONE);
}

// The world texts: unlit glyphs blended over the scene, hidden by what stands in front, writing no
// depth, seen from both sides.
void DrawWorldText(GlState& g, const Camera& cam, const Matrix4x4& viewProj) {
    g.worldText.Build(cam);
    const auto& verts = g.worldText.vertices();
    if (verts.empty()) return;
    std::vector<float> data;
    data.reserve(verts.size() * 12);
    for (const WorldTextVertex& v : verts)
        data.insert(data.end(), {v.position.x, v.position.y, v.position.z, 0, 0, 1, v.uv.x, v.uv.y, v.color.r, v.color.g,
                                 v.color.b, v.color.a});
    UploadDynamic(g, data);
    glUseProgram(g.scene);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glUniform1i(g.U(g.scene, "uInstanced"), 0);
    glUniformMatrix4fv(g.U(g.scene, "uModel"), 1, GL_FALSE, Matrix4x4::identity.m);
    glUniformMatrix4fv(g.U(g.scene, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform4f(g.U(g.scene, "uColor"), 1, 1, 1, 1);
    glUniform1i(g.U(g.scene, "uLit"), 0);
    glUniform1i(g.U(g.scene, "uEmission"), 0);
    glUniform1f(g.U(g.scene, "uMudAmount"), 0.0f);
    glActiveTexture(GL_TEXTURE0);
    for (const WorldTextBatch& b : g.worldText.batches()) {
        glBindTexture(GL_TEXTURE_2D, g.TextureFor(b.texture, g.white));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++g.drawCalls;
    }
}

// Cameras with a target texture first, so the screen cameras can show what they saw.
void DrawCameras(GlState& g, const std::vector<DrawItem>& items, const SunLight& sun, int screenW, int screenH) {
    auto cameras = Camera::allCameras();
    std::stable_partition(cameras.begin(), cameras.end(), [](Camera* c) { return c->targetTexture != nullptr; });
    Camera* main = Camera::main();
    for (Camera* cam : cameras) {
        ClearView(g, *cam, screenW, screenH);
        bool free = g.freeView && cam == main && !cam->targetTexture;
        Matrix4x4 view = free ? Matrix4x4::WorldToCamera(g.freeView->first, g.freeView->second) : cam->worldToCameraMatrix();
        Matrix4x4 viewProj = cam->projectionMatrix() * view;
        DrawRenderers(g, *cam, items, sun, viewProj, free ? g.freeView->first : cam->transform()->position());
        DrawWorldText(g, *cam, viewProj);
        DrawParticles(g, *cam, viewProj);
        if (!cam->targetTexture) DrawDebugLines(g, viewProj);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (cameras.empty() || std::all_of(cameras.begin(), cameras.end(), [](Camera* c) { return c->targetTexture; })) {
        glViewport(0, 0, screenW, screenH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// The interface over everything.
void DrawInterface(GlState& g, int screenW, int screenH) {
    g.uiGeometry.Build();
    const auto& verts = g.uiGeometry.vertices();
    if (!verts.empty()) {
        glViewport(0, 0, screenW, screenH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(g.ui);
        // Layout is in Screen pixels; the window may be another size for a frame while it resizes.
        glUniform2f(g.U(g.ui, "uScreen"), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        for (int slot = 0; slot < kUiTextureSlots; ++slot)
            glUniform1i(g.U(g.ui, fmt::format("uTex[{}]", slot).c_str()), slot);
        glActiveTexture(GL_TEXTURE0);
        const auto& batches = g.uiGeometry.batches();
        std::vector<GLuint> ids;
        ids.reserve(batches.size());
        for (const UiBatch& b : batches) ids.push_back(g.TextureFor(b.texture, g.white));
        // Runs of batches in drawing order, each with at most kUiTextureSlots textures.
        struct Run {
            std::size_t firstVertex = 0, vertices = 0;
            std::vector<GLuint> textures;
        };
        std::vector<Run> runs;
        g.uiSlots.assign(verts.size(), 0.0f);
        for (std::size_t i = 0; i < batches.size(); ++i) {
            if (!batches[i].texture) {  // plain colour: the white texel, without a texture
                std::fill_n(g.uiSlots.begin() + static_cast<std::ptrdiff_t>(batches[i].first), batches[i].count, -1.0f);
                if (runs.empty()) runs.push_back({batches[i].first, 0, {}});
                runs.back().vertices = batches[i].first + batches[i].count - runs.back().firstVertex;
                continue;
            }
            auto slotIn = [&](const Run& r) { return std::find(r.textures.begin(), r.textures.end(), ids[i]); };
            if (runs.empty() || (slotIn(runs.back()) == runs.back().textures.end() &&
                                 runs.back().textures.size() == static_cast<std::size_t>(kUiTextureSlots)))
                runs.push_back({batches[i].first, 0, {}});
            Run& run = runs.back();
            auto at = slotIn(run);
            if (at == run.textures.end()) at = run.textures.insert(run.textures.end(), ids[i]);
            std::fill_n(g.uiSlots.begin() + static_cast<std::ptrdiff_t>(batches[i].first), batches[i].count,
                        static_cast<float>(at - run.textures.begin()));
            run.vertices = batches[i].first + batches[i].count - run.firstVertex;
        }
        glBindVertexArray(g.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiSlotVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiSlots.size() * sizeof(float)), g.uiSlots.data(),
                     GL_STREAM_DRAW);
        for (const Run& run : runs) {
            for (std::size_t slot = 0; slot < run.textures.size(); ++slot) {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
                glBindTexture(GL_TEXTURE_2D, run.textures[slot]);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertices));
            ++g.drawCalls;
        }
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
}

// A copy of the frame for the console's screenshot, when one was asked for.
void CaptureFrame(GlState& g, int screenW, int screenH) {
    if (!g.captureWanted) return;
    // Cleared at once, so one request yields one picture.
    g.captureWanted = false;
    auto shot = std::make_shared<Texture2D>(screenW, screenH, TextureFormat::RGBA32);
    std::vector<Color32> px(static_cast<std::size_t>(screenW) * screenH);
    // Must come before Present, as the back buffer's contents are not defined after a swap. The
    // window's framebuffer is the one read, bound again at the end of DrawCameras.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenW, screenH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());  // rows bottom up, as ours
    // Blending can leave other alpha values in the frame; the picture is made opaque.
    for (auto& c : px) c.a = 255;
    (void)shot->SetPixels32(px);
    g.capture = std::move(shot);
}

}  // namespace

// Does nothing if the constructor failed. The shadow pass comes before the cameras, which read its
// map, and render textures are filled before the interface that may show them.
void GlRenderBackend::EndFrame() {
    auto& g = *gl_;
    if (!g.ok) return;
    auto began = std::chrono::steady_clock::now();
    // At least one pixel each way, so that a window with no area does not bring zero sizes into
    // the passes.
    const int screenW = std::max(1, window_.drawableWidth()), screenH = std::max(1, window_.drawableHeight());
    std::vector<DrawItem> items = CollectItems(g);
    SunLight sun = DrawShadows(g, items);
    DrawCameras(g, items, sun, screenW, screenH);
    DrawInterface(g, screenW, screenH);
    CaptureFrame(g, screenW, screenH);
    // Run after drawing, when `items` no longer needs its pointers into the mesh maps, and only
    // every 120 frames to keep the sweep cheap.
    if (++g.frames % 120 == 0) g.Forget();
    window_.Present();  // a software rasteriser does much of its work here, so it counts as drawing
    g.drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Publishes this frame's count, shadow draws included, and starts the next one from zero.
    g.lastDrawCalls = std::exchange(g.drawCalls, 0);
}

}  // namespace kv
