#pragma once
// Versioned schema migrations, the same way for every store: a store lists its steps, numbered
// from 1 up and never changed once released, and keeps the ledger table "schema_migrations"
// (version, name, applied_ms). Opening a store applies the steps its ledger lacks, in order,
// each in the transaction that records it, so a step either happened and is recorded or neither.
// A store with several servers takes a lock first, so two servers starting at once migrate once.
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kv::server {

inline constexpr const char* kMigrationLedger = "schema_migrations";

/// One step of a store's schema; `Db` is what the store's steps act on.
template <class Db>
struct Migration {
    int version;
    const char* name;
    /// Changes the schema; false (with `error` set) rolls the step back.
    std::function<bool(Db&, std::string& error)> apply;
};

/// What a store gives the runner: its ledger and its transactions.
template <class Db>
struct MigrationLedger {
    std::function<std::set<int>()> applied;  ///< versions already applied
    std::function<bool()> begin;
    std::function<bool(int version, const char* name)> record;
    std::function<bool()> commit;
    std::function<void()> rollback;
};

/// Applies the steps `ledger` lacks, oldest first; false with `error` naming the step that
/// failed (the steps before it stay applied). `done` receives the name of each step applied.
template <class Db>
bool ApplyMigrations(Db& db, const std::vector<Migration<Db>>& steps, const MigrationLedger<Db>& ledger,
                     std::string& error, const std::function<void(const std::string&)>& done = {}) {
    std::set<int> applied = ledger.applied();
    for (const auto& step : steps) {
        if (applied.count(step.version)) continue;
        if (!ledger.begin()) {
            error = "cannot begin migration " + std::to_string(step.version);
            return false;
        }
        std::string why;
        if (!step.apply(db, why) || !ledger.record(step.version, step.name) || !ledger.commit()) {
            ledger.rollback();
            error = "migration " + std::to_string(step.version) + " (" + step.name + ") failed" + (why.empty() ? "" : ": " + why);
            return false;
        }
        if (done) done(std::to_string(step.version) + " (" + step.name + ")");
    }
    return true;
}

}  // namespace kv::server
