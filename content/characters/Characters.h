#pragma once
// The driver templates, in driver-index order, in the resource folder "Character": a jointed
// figure on a root that carries the model's own animator (the driver's controller, standing at
// rest in the menu).
namespace kv {

void RegisterCharacters();

}  // namespace kv
