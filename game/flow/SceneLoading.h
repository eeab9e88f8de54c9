#pragma once
// The static entry point the menu and play scenes call to change scene.
namespace kv {

class SceneLoading {
public:
    static void LoadPlay();
    static void LoadMenu();
};

}  // namespace kv
