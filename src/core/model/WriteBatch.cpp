/*
 * Keeps one process-wide batch record shared by every WriteBatch. The first object to open it owns
 * it; deferred term writes set flags in it and rollback keepers queue in it. Commit writes the
 * flagged texts and resets the record, while Rollback resets it before running the keepers newest
 * first.
 */
#include "core/model/WriteBatch.h"

#include "core/document/Database.h"
#include "core/model/RosterInternal.h"

#include <vector>

namespace Roster {

namespace {

struct Batch {
    bool open = false;
    bool dailyRoster = false;
    bool participants = false;
    bool wasChanged = false;
    std::vector<std::function<void()>> restores;
};

Batch& B() {
    static Batch batch;
    return batch;
}

} // namespace

bool Internal::DeferTermWrite(TermText text) {
    Batch& batch = B();
    if (!batch.open)
        return false;
    (text == TermText::DailyRoster ? batch.dailyRoster : batch.participants) = true;
    return true;
}

void OnWriteBatchRollback(std::function<void()> restore) {
    if (B().open)
        B().restores.push_back(std::move(restore));
}

WriteBatch::WriteBatch() : mOwner(!B().open) {
    if (!mOwner)
        return;
    B().open = true;
    B().wasChanged = Module_Database::Changed();
}

WriteBatch::~WriteBatch() {
    // After a Commit the record is closed, so this does nothing; otherwise the batch is undone.
    Rollback();
}

void WriteBatch::Commit() {
    if (!mOwner || !B().open)
        return;
    try {
        Internal::WriteTermTexts(B().dailyRoster, B().participants);
    } catch (...) {
        Rollback();
        throw;
    }
    // Reset only after the writes succeed; a failure takes the Rollback path instead.
    B() = Batch();
}

void WriteBatch::Rollback() {
    if (!mOwner || !B().open)
        return;
    // Closed first, so that what the keepers do is memory only.
    const Batch batch = std::move(B());
    B() = Batch();
    for (auto restore = batch.restores.rbegin(); restore != batch.restores.rend(); ++restore)
        (*restore)();
    Module_Database::SetChanged(batch.wasChanged);
}

} // namespace Roster
