#pragma once
// A roadside camera point for the rig's roadside view. The rig finds the points by their tag
// "Cinematic"; the node numbers each point from its object's name ("CinematicPoint 12" is 12).
#include "platform/engine.h"

namespace kv {

class CinematicNode : public Component {
public:
    /// The second space-separated word of the object's name as a decimal number; -1 without one.
    int NodeIndex() const;
    /// The same rule on any name.
    static int IndexFromName(std::string_view name);

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
