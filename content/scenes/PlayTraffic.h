#pragma once
// The play scene's traffic pools and their watch, under a root object "TrafficManager".
namespace kv {

void BuildTraffic();

}  // namespace kv
