#pragma once
// The menu's link buttons: the maker's pages (settings in config.json) and this app's store page.
#include "platform/engine.h"

namespace kv {

class Link : public Component {
public:
    void Instagram() { Open("Instagram"); }
    void Tiktok() { Open("Tiktok"); }
    void Youtube() { Open("Youtube"); }
    void Web() { Open("Web"); }
    void More() { Open("More"); }
    void MoreInternational() { Open("MoreInternational"); }
    /// This app's store page.
    void Rate();

    void Inspect(Inspector& inspector) override;

private:
    static void Open(const char* page);
};

}  // namespace kv
