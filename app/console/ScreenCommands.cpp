// The window's pictures and size.
#include "app/console/ConsoleCommands.h"
#include "engine/render/RenderBackend.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <filesystem>
#include <fstream>

namespace kv {

namespace {

// Through a temporary file and a rename, so a reader never sees half a picture.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    // The temporary file sits beside the target, with ".tmp" added to its name, so the rename
    // stays within one folder and need not cross filesystems.
    std::filesystem::path target(path), temp(path + ".tmp");
    {
        // The braces end the stream's life before the rename: its buffered bytes are flushed and
        // the file is closed by then.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // A failed rename leaves the old target as it was; only the temporary file is cleared
        // away.
        std::filesystem::remove(temp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void ScreenshotCommand(CommandCall& c) {
    if (!c.Need(2, "screenshot FILE")) return;
    RenderBackend& backend = RenderHost::Of(c.engine()).backend();
    std::string error;
    // The capture has to be requested before the tick, since it is the frame drawn by that tick
    // that TakeCapture hands over. The game therefore moves on by one frame.
    if (!backend.RequestCapture(error)) return c.Error("screenshot: " + error);
    c.engine().Tick();
    auto shot = backend.TakeCapture();
    if (!shot) return c.Error("screenshot: no frame was drawn");
    if (!WriteFile(c[1], shot->EncodeToPNG(), error)) return c.Error("screenshot: " + error);
    c.Reply({{"screenshot", c[1]}, {"width", shot->width()}, {"height", shot->height()}});
}

void ResizeCommand(CommandCall& c) {
    if (!c.Need(3, "resize W H")) return;
    long long width = 0, height = 0;
    // Parsed as long long and range-checked before the casts to int, so 5000000000 is refused here
    // instead of being cut down to some other size.
    if (!ParseArg(c[1], width) || !ParseArg(c[2], height) || width < 1 || height < 1 || width > 16384 ||
        height > 16384)
        return c.Error("resize: W and H are whole pixels, 1 to 16384");
    std::string error;
    if (!RenderHost::Of(c.engine()).backend().Resize(static_cast<int>(width), static_cast<int>(height), error))
        return c.Error("resize: " + error);
    c.engine().Tick();  // the window's new size reaches the Screen at the start of a frame
    // Replies with the size the Screen reports after the tick, which need not equal the one asked
    // for.
    c.Reply({{"width", Screen::width()}, {"height", Screen::height()}});
}

}  // namespace

void AddScreenCommands(CommandTable& table) {
    table.Add({"screenshot", "FILE", "draws a frame and writes it as PNG (needs a window)", ScreenshotCommand});
    table.Add({"resize", "W H", "sets the window's size in pixels", ResizeCommand});
}

}  // namespace kv
