/*
 * Moves a dirt amount up or down over time and shows it on the body's material. Start settles the
 * renderer and material; the mud triggers then start Dirty or Clean, which step the amount once a
 * frame and hand it to Write.
 */
#include "game/vehicle/MudController.h"

#include "platform/physics.h"

namespace kv {

void MudController::Start() {
    if (!vehicleRenderer) vehicleRenderer = GetComponent<Renderer>();
    if (!vehicleRenderer) vehicleRenderer = GetComponentInChildren<Renderer>();
    // Each copy of a truck builds its own materials, so the body's first shared material is this
    // truck's alone; a per-renderer copy would stop the garage's liveries reaching the body.
    if (vehicleRenderer) vehicleMaterial = vehicleRenderer->sharedMaterial();
    else Log::Warning("MudController: Renderer tidak ditemukan!");
    // In this scene the truck starts clean, whatever amount the component or its material came
    // with.
    if (SceneManager::GetActiveScene().name() == "Menu") CleanImmediately();
}

void MudController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Mud")) return;
    StartCoroutine(Dirty());
    Log::Info("kenalumpur");
}

void MudController::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Mud")) StartCoroutine(Clean());
}

void MudController::Write() {
    // The last step of a sequence can carry mudAmount slightly past 0 or 1; the clamp keeps that
    // from the material.
    if (vehicleMaterial) vehicleMaterial->SetFloat("_MudAmount", Mathf::Clamp01(mudAmount));
}

Sequence MudController::Dirty() {
    // Running alone at the default 0.1 a second, this takes ten seconds from clean to fully dirty.
    while (mudAmount < 1.0f) {
        mudAmount += Time::deltaTime() * mudIncreaseSpeed;
        Write();
        co_await NextFrame();
    }
}

Sequence MudController::Clean() {
    while (mudAmount > 0.0f) {
        mudAmount -= Time::deltaTime() * cleanSpeed;
        Write();
        // Waiting here spreads the washing over frames; without it the loop would finish within
        // one. At the default 0.02 a second, a fully dirty body takes 50 seconds.
        co_await NextFrame();
    }
}

void MudController::CleanImmediately() {
    mudAmount = 0.0f;
    if (vehicleMaterial) vehicleMaterial->SetFloat("_MudAmount", 0.0f);
}

void MudController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("vehicleMaterial", vehicleMaterial ? vehicleMaterial->name : std::string());
    in.Field("_MudAmount", vehicleMaterial ? vehicleMaterial->GetFloat("_MudAmount") : 0.0f);
    in.Bind("CleanImmediately", this, &MudController::CleanImmediately);
}

}  // namespace kv
