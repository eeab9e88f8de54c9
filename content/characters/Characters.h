#pragma once
// The driver templates, in driver-index order, in the resource folder "Character": plain
// stand-ins (a body on a root) until the on-foot character arrives.
namespace kv {

void RegisterCharacters();

}  // namespace kv
