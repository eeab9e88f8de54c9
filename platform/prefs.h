#pragma once
// The PreferenceStore: everything the game remembers between runs.
// Keys are case-sensitive; a value is a 32-bit int, a 32-bit float or a string.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class PrefType { None, Int, Float, String };

const char* PrefTypeName(PrefType type);  ///< "none", "int", "float", "string"

class PreferenceStore {
public:
    /// Opens the store file, creating it if absent. A file that cannot be opened or read is
    /// moved aside as "<name>.corrupt-<UTC timestamp>" (never deleted), an error line is logged
    /// and a fresh store starts in its place.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& path);
    /// The values of the store file, read into a store that lives in memory and leaves the file
    /// alone: for a game started while another one holds the data folder.
    static std::unique_ptr<PreferenceStore> OpenCopy(const std::filesystem::path& path);
    /// A store that lives only as long as the object: for tests and tools.
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A read of an absent key, or of a key stored with another type, gives the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // A write is visible at once to every later read, and committed to the file at once
    // (a killed process keeps it); Flush makes it durable against a power loss too.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    PrefType TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);  ///< deleting an absent key does nothing
    void DeleteAll();

    /// Writes the store to disk now; true once everything written so far is durable.
    [[nodiscard]] bool Flush();

    const std::filesystem::path& Path() const;  ///< empty for an in-memory store
    /// Changes with every write or deletion: a reader that keeps what it read knows when to read again.
    uint64_t revision() const;

    struct Entry {
        std::string key;
        PrefType type;
        std::string value;  ///< as text; a float with every digit it needs to read back the same
    };
    /// Every stored value, by key.
    std::vector<Entry> Entries() const;

    struct Impl;

private:
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv

namespace kv {
/// The running game's store (the engine's).
PreferenceStore& Prefs();
}  // namespace kv
