#include "game/vehicle/VehicleSuspension.h"

#include "game/vehicle/VehicleGenerator.h"

namespace kv {

void VehicleSuspension::Generate() {
    VehicleID = VehicleGenerator::ParseTruckIndex(gameObject()->name(), VehicleID);
    WheelFL = GameObject::Find("WheelFL_Colliders");
    WheelFR = GameObject::Find("WheelFR_Colliders");
    WheelRL = GameObject::Find("WheelRL_Colliders");
    WheelRR = GameObject::Find("WheelRR_Colliders");
    WheelRL2 = GameObject::Find("WheelRL2_Colliders");
    WheelRR2 = GameObject::Find("WheelRR2_Colliders");
}

void VehicleSuspension::Inspect(Inspector& in) {
    in.Field("VehicleID", VehicleID);
    in.Field("networkView", networkView);
    in.Field("WheelFL", WheelFL);
    in.Field("WheelFR", WheelFR);
    in.Field("WheelRL", WheelRL);
    in.Field("WheelRR", WheelRR);
    in.Field("WheelRL2", WheelRL2);
    in.Field("WheelRR2", WheelRR2);
    in.Field("LampFront", LampFront);
    in.Field("LampRear", LampRear);
    in.Field("CamberFront", CamberFront);
    in.Field("CamberRear", CamberRear);
    in.Field("TravelFront", TravelFront);
    in.Field("TravelRear", TravelRear);
    in.Field("OffsetFront", OffsetFront);
    in.Field("OffsetRear", OffsetRear);
    in.Field("WheelFL_Y", WheelFL_Y);
    in.Field("WheelFR_Y", WheelFR_Y);
    in.Field("WheelRL_Y", WheelRL_Y);
    in.Field("WheelRR_Y", WheelRR_Y);
    in.Field("WheelRL2_Y", WheelRL2_Y);
    in.Field("WheelRR2_Y", WheelRR2_Y);
    in.Field("WheelFL_X", WheelFL_X);
    in.Field("WheelFR_X", WheelFR_X);
    in.Field("WheelRL_X", WheelRL_X);
    in.Field("WheelRR_X", WheelRR_X);
    in.Field("WheelRL2_X", WheelRL2_X);
    in.Field("WheelRR2_X", WheelRR2_X);
}

}  // namespace kv
