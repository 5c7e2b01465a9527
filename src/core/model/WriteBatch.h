// Roster::WriteBatch: the changes of one user action to the term's stored texts, written together. While a
// batch is open, SaveDailyRosterChanges and SaveRegistrarTermLeaveChanges only note which text changed;
// Commit writes each noted text once, in one transaction, and sets Changed. A batch that is rolled back, or
// that ends without Commit, writes nothing and puts memory back as it was when the batch began.
#pragma once

#include <functional>

namespace Roster {

class WriteBatch {
public:
    // A batch opened while another is open joins it: only the outer one writes or rolls back.
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // When a write fails, the transaction and memory are rolled back, Changed is as it was when the batch
    // began, and the error propagates.
    void Commit();
    void Rollback();

private:
    bool mOwner;
};

// Inside a batch, keeps how to put back a change of memory that is waiting to be written; the keepers run
// newest first when the batch is rolled back. Outside a batch it does nothing, since the change was saved.
void OnWriteBatchRollback(std::function<void()> restore);

} // namespace Roster
