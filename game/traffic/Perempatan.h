#pragma once
// A four-way junction's signals: each approach gets 10 s of green in turn, with 3 s of red on
// every approach between phases, in a 49 s cycle. A lamp that is on is active and lit (its own
// material's "_EMISSION"); what a red lamp carries (a stop line the traffic sees) is scene content.
#include "platform/engine.h"

#include <array>

namespace kv {

class Material;

class Perempatan : public Component {
public:
    static constexpr float kCycle = 49.0f;  ///< s, the timer wraps here

    Ref<GameObject> Merah1, Hijau1, Merah2, Hijau2, Merah3, Hijau3, Merah4, Hijau4;
    float timer = 0.0f;  ///< s into the cycle

    /// The approach that has green at time t (1 to 4), or 0 while every approach is red.
    static int GreenApproach(float t);

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    struct Lamp {
        Ref<GameObject> object;
        Material* material = nullptr;  // the lamp's own copy, lit by its emission
        int lit = -1;                  // -1 until first set
    };
    void Show(int green);
    static void Set(Lamp& lamp, bool on);
    std::array<Lamp, 4> merah_, hijau_;

    static constexpr auto inspected = InspectList(
        InspectField("Merah1", &Perempatan::Merah1),
        InspectField("Hijau1", &Perempatan::Hijau1),
        InspectField("Merah2", &Perempatan::Merah2),
        InspectField("Hijau2", &Perempatan::Hijau2),
        InspectField("Merah3", &Perempatan::Merah3),
        InspectField("Hijau3", &Perempatan::Hijau3),
        InspectField("Merah4", &Perempatan::Merah4),
        InspectField("Hijau4", &Perempatan::Hijau4),
        InspectField("timer", &Perempatan::timer));
};

}  // namespace kv
