#pragma once
// A bumpy patch of static mesh ground in a collision world of its own: faces, edges and corners at
// every angle, for tests that hold a quick cast against Bullet's own on the same mesh.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

namespace kv::test {

struct RoughGroundShape {
    int cells = 8;              ///< squares a side, centred on the origin
    unsigned seed = 7;
    float bump = 0.4f;          ///< heights within +-bump
    bool mixedWindings = false; ///< alternate squares split the other way
    float childTurn = 0.0f;     ///< the mesh's turn about x inside a compound, radians
    btVector3 scale{1, 1, 1};
};

struct RoughGround {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<btScalar> vertices;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> data;
    std::unique_ptr<btBvhTriangleMeshShape> mesh;
    std::unique_ptr<btCompoundShape> wrapper;
    btCollisionObject object;

    RoughGround(const RoughGroundShape& shape, bool inCompound) {
        const int n = shape.cells;
        const btScalar half = static_cast<btScalar>(n / 2);
        std::mt19937 random(shape.seed);
        std::uniform_real_distribution<float> height(-shape.bump, shape.bump);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                vertices.insert(vertices.end(), {static_cast<btScalar>(i) - half, height(random), static_cast<btScalar>(j) - half});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
                if (shape.mixedWindings && (i + j) % 2 == 0) triangles.insert(triangles.end(), {a, c, b, b, c, d});
                else triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
        data = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(triangles.size() / 3), triangles.data(),
                                                            static_cast<int>(3 * sizeof(int)),
                                                            static_cast<int>(vertices.size() / 3), vertices.data(),
                                                            static_cast<int>(3 * sizeof(btScalar)));
        mesh = std::make_unique<btBvhTriangleMeshShape>(data.get(), true, true);
        mesh->setMargin(0);
        mesh->setLocalScaling(shape.scale);
        if (inCompound) {
            wrapper = std::make_unique<btCompoundShape>(false);
            wrapper->addChildShape(btTransform(btQuaternion(btVector3(1, 0, 0), shape.childTurn), {0.3f, 0.2f, -0.1f}),
                                   mesh.get());
            object.setCollisionShape(wrapper.get());
        } else {
            object.setCollisionShape(mesh.get());
        }
        object.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), {1.0f, 0.5f, 0.0f}));
        world.addCollisionObject(&object);
        world.updateAabbs();
    }
};

}  // namespace kv::test
