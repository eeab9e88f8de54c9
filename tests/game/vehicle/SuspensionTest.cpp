/*
 * Moves the garage's suspension sliders and compares the wheels' local places with those they had
 * before the panel was opened. SetUp records them first, so Open has to come after it. The set-up
 * and the baseline are kept in Prefs, which is how a truck created later, in the garage or in the
 * play scene, gets the same wheels.
 */
#include "game/vehicle/SuspensionManager.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

class SuspensionTest : public GarageFixture {
protected:
    void SetUp() override {
        BootAndWait();
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSelect"));
        truck = At("Truck_0");
        // The order fixes the indexes used below: 0 is FL, 1 is FR, 2 is RL and 3 is RR.
        for (const char* w : {"WheelFL_Colliders", "WheelFR_Colliders", "WheelRL_Colliders", "WheelRR_Colliders"})
            model.push_back(truck->transform()->Find(w)->localPosition());
    }
    void Open() {
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonSuspension"));
        engine->Tick();
        panel = Get<SuspensionManager>("CanvasMenu/GaragePanel/CustomArea/SuspensionTab");
        ASSERT_TRUE(panel);
    }
    Slider* SliderOf(const char* name) {
        return Get<Slider>(std::string("CanvasMenu/GaragePanel/CustomArea/SuspensionTab/") + name + "Slider");
    }
    // Takes the truck as an argument so that the same lookup works for copies made later in a
    // test.
    Transform* Wheel(GameObject* t, const char* w) { return t->transform()->Find(std::string("Wheel") + w + "_Colliders"); }
    GameObject* truck = nullptr;
    SuspensionManager* panel = nullptr;
    std::vector<Vector3> model;
};

TEST_F(SuspensionTest, AHundredSliderMovesBackToZeroLeaveTheModelsWheelsExactly) {
    Open();
    const char* sliders[] = {"CamberFront", "CamberRear", "TravelFront", "TravelRear", "OffsetFront", "OffsetRear"};
    // Each slider goes through offsets of 0 to 0.468 above its minimum. A set-up that added each
    // change to the current place would gather rounding errors over the 600 moves, so the
    // comparison after the return to zero is exact.
    for (int i = 0; i < 100; ++i)
        for (const char* s : sliders) SliderOf(s)->SetValue(SliderOf(s)->minValue() + 0.013f * static_cast<float>(i % 37));
    for (const char* s : sliders) SliderOf(s)->SetValue(0);
    const char* wheels[] = {"FL", "FR", "RL", "RR"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Wheel(truck, wheels[i])->localPosition(), model[i]) << wheels[i];
        EXPECT_EQ(Wheel(truck, wheels[i])->localRotation(), Quaternion::identity) << wheels[i];
    }
    EXPECT_EQ(Prefs().GetFloat("WheelFL_Y0"), model[0].y);  // the baseline itself never moved
}

TEST_F(SuspensionTest, ASetUpMovesEachWheelOutwardDownAndTiltsItAndComesBackWithTheTruck) {
    Open();
    SliderOf("CamberFront")->SetValue(-3);
    SliderOf("TravelFront")->SetValue(0.1f);
    SliderOf("OffsetRear")->SetValue(0.05f);
    // The tilt is mirrored: a camber of -3 turns the left wheel by 3 and the right one by -3,
    // which reads back as 357.
    EXPECT_NEAR(Wheel(truck, "FL")->localEulerAngles().z, 3.0f, 1e-3f);
    EXPECT_NEAR(Wheel(truck, "FR")->localEulerAngles().z, 357.0f, 1e-3f);  // -3
    EXPECT_NEAR(Wheel(truck, "FL")->localPosition().y, model[0].y - 0.1f, 1e-5f);
    // Outward means lower x on the left and higher x on the right, so one offset of 0.05 changes
    // sign between the sides.
    EXPECT_NEAR(Wheel(truck, "RL")->localPosition().x, model[2].x - 0.05f, 1e-5f);
    EXPECT_NEAR(Wheel(truck, "RR")->localPosition().x, model[3].x + 0.05f, 1e-5f);

    // The next creation of the truck, here and in the play scene, applies the stored set-up.
    GameObject* again = MakeTruck(0)->gameObject();
    EXPECT_NEAR(Wheel(again, "FL")->localPosition().y, model[0].y - 0.1f, 1e-5f);
    EXPECT_NEAR(Wheel(again, "FL")->localEulerAngles().z, 3.0f, 1e-3f);
    OpenPlay("Offline");
    GameObject* played = GameObject::FindWithTag("Player");
    ASSERT_TRUE(played);
    EXPECT_NEAR(Wheel(played, "RR")->localPosition().x, model[3].x + 0.05f, 1e-5f);
}

TEST_F(SuspensionTest, ATruckWhosePanelNeverOpenedKeepsItsModelAndZerosFromItsOwnerLeaveIt) {
    // The stored travel of 0.2 would lower the front wheels, but there is no recorded place to
    // measure it from, so the wheels must stay put.
    Prefs().SetFloat("TravelFront0", 0.2f);  // without a baseline nothing applies
    GameObject* fresh = MakeTruck(0)->gameObject();
    EXPECT_EQ(Wheel(fresh, "FL")->localPosition(), model[0]);
    auto* suspension = fresh->GetComponent<VehicleSuspension>();
    // Zeros mean no change from the model. Without a baseline they must not move the wheels to
    // some default place.
    suspension->SetSuspension(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Wheel(fresh, "FL")->localPosition(), model[0]);
    EXPECT_EQ(Wheel(fresh, "RR")->localPosition(), model[3]);
}

}  // namespace
}  // namespace kv::test
