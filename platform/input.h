#pragma once
// Keyboard state as the game reads it: held, pressed this frame, released this frame.
// Keys are named as SDL names them ("H", "1", "Return", "Left Shift").
#include "platform/math.h"

#include <optional>
#include <string_view>

namespace kv {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Return, Escape, Backspace, Tab, Space, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

/// The key for an SDL key name, matched ignoring case; nothing for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

class Input {
public:
    static bool GetKey(KeyCode key);      ///< held now
    static bool GetKeyDown(KeyCode key);  ///< went down in this frame
    static bool GetKeyUp(KeyCode key);    ///< went up in this frame
    static bool anyKeyDown();
    /// The device's acceleration in units of gravity (x right, y up, z out of the screen);
    /// zero on a machine without a motion sensor.
    static Vector3 acceleration();
};

}  // namespace kv
