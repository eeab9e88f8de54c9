#pragma once
// The door buttons: each flips the player's wish for a door group, and every frame the group's
// target rotations turn open or shut on the wish's edge while the doors swing toward them. A
// press while a door is still swinging therefore reverses it smoothly from where it is.
// Keys 1, 2 and 3 of the top row press the left, right and top buttons.
#include "platform/engine.h"

namespace kv {

class VehicleDoors;

class DoorController : public Component {
public:
    Ref<GameObject> player;           ///< the truck tagged "Player" at start
    Ref<VehicleDoors> vehicleDoors;   ///< its doors; without them the buttons only click
    Ref<Transform> PintuKiri;         ///< left door
    Ref<Transform> PintuDouble1;      ///< first leaf of the left double door
    Ref<Transform> PintuDouble2;      ///< second leaf
    Ref<Transform> PintuKanan;        ///< right door
    Ref<Transform> PintuAtas;         ///< engine cover
    Ref<Transform> PintuBawah;        ///< cargo door
    Quaternion Rotasi_Pintu_Kiri;     ///< target local rotation of each door
    Quaternion Rotasi_Pintu_Double1;
    Quaternion Rotasi_Pintu_Double2;
    Quaternion Rotasi_Pintu_Kanan;
    Quaternion Rotasi_Pintu_Atas;
    Quaternion Rotasi_Pintu_Bawah;
    bool kiri = true;                 ///< the group's targets are in the closed position
    bool kanan = true;
    bool atas = true;
    bool bawah = true;
    bool rotateKiri = false;          ///< the player wants the group open
    bool rotateKanan = false;
    bool rotateAtas = false;
    bool rotateBawah = false;

    /// Swing speed: the share of the remaining turn covered per second.
    static constexpr float kSwingRate = 2.0f;

    void BukaPintuKiri();
    void BukaPintuKanan();
    void BukaPintuAtas();
    void BukaPintuBawah();

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    struct Door {
        Ref<Transform>* part;
        Quaternion* target;
        Vector3 axis;        // about the door's own axis
        float openingAngle;  // degrees
    };
    struct Group {
        bool* wish;
        bool* closed;
        std::vector<Door> doors;
    };
    std::vector<Group> groups_;
    /// Pointers into this component, made on first use and kept: no list is built per frame.
    std::vector<Group>& Groups();

    static constexpr auto inspected = InspectList(
        InspectField("player", &DoorController::player),
        InspectField("vehicleDoors", &DoorController::vehicleDoors),
        InspectField("kiri", &DoorController::kiri),
        InspectField("kanan", &DoorController::kanan),
        InspectField("atas", &DoorController::atas),
        InspectField("bawah", &DoorController::bawah),
        InspectField("rotateKiri", &DoorController::rotateKiri),
        InspectField("rotateKanan", &DoorController::rotateKanan),
        InspectField("rotateAtas", &DoorController::rotateAtas),
        InspectField("rotateBawah", &DoorController::rotateBawah),
        InspectField("PintuKiri", &DoorController::PintuKiri),
        InspectField("PintuDouble1", &DoorController::PintuDouble1),
        InspectField("PintuDouble2", &DoorController::PintuDouble2),
        InspectField("PintuKanan", &DoorController::PintuKanan),
        InspectField("PintuAtas", &DoorController::PintuAtas),
        InspectField("PintuBawah", &DoorController::PintuBawah),
        InspectField("Rotasi_Pintu_Kiri", &DoorController::Rotasi_Pintu_Kiri),
        InspectField("Rotasi_Pintu_Double1", &DoorController::Rotasi_Pintu_Double1),
        InspectField("Rotasi_Pintu_Double2", &DoorController::Rotasi_Pintu_Double2),
        InspectField("Rotasi_Pintu_Kanan", &DoorController::Rotasi_Pintu_Kanan),
        InspectField("Rotasi_Pintu_Atas", &DoorController::Rotasi_Pintu_Atas),
        InspectField("Rotasi_Pintu_Bawah", &DoorController::Rotasi_Pintu_Bawah));
};

}  // namespace kv
