#pragma once
// Rim colours as the store keeps them: "#" and two upper-case hex digits per channel.
#include "platform/math.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv {

/// "#RRGGBB" (opaque) or "#RRGGBBAA", either case; anything else is refused. The same reader as
/// platform/math.h's, with no colour to pass in.
std::optional<Color> ParseHtmlColor(std::string_view code);
/// "#RRGGBB", or "#RRGGBBAA" with `alpha`, upper case.
std::string ColorToHex(Color32 color, bool alpha);

}  // namespace kv
