#pragma once
// The game's process-wide values (first-run flags, the shared input axes, the single-instance
// holders) set back to what a fresh launch has. The game calls it at start; each test fixture and
// each benchmark calls it before it builds its engine, so no run sees what an earlier one left.
namespace kv {

void ResetProcessState();

}  // namespace kv
