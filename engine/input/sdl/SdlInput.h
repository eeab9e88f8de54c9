#pragma once
// The SDL2 input backend: turns the window's SDL events into the input state of the current
// engine. The window loop calls FeedSdlEvent for every event it polls, before Engine::Tick.
//
// Implements: keys (by SDL key name, repeats ignored; all released when the window loses focus),
// the mouse (position, buttons, wheel, leaving the window; the left button as touch 0), touch
// screens (fingers numbered from the smallest free id, positions from SDL's 0..1 window fractions),
// game controllers (added and removed, buttons, sticks and triggers, the gyro sensor), typed text
// (SDL_TEXTINPUT; SDL's text input runs only while a text field asks for text). Window coordinates
// (top-left, y down) become screen pixels (bottom-left, y up) of Screen's size.
// Events that SDL synthesises (mouse events from touches, touches from the mouse) are skipped, so
// one press is never seen twice.
union SDL_Event;

namespace kv {

void FeedSdlEvent(const SDL_Event& event);

}  // namespace kv
