// Any text pasted into the Leave tab: the parser must neither crash nor hand the import a row it could not
// store.
#include "FuzzRequire.h"
#include "core/base/Global.h"
#include "core/import/LeaveText.h"
#include "core/import/PastedText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Built once, on first call, and shared by every input: three names with the positive ids 1, 2 and
// 3, so any row matched to a name should carry one of those ids.
const Import::RegistrarIndex& Registrars() {
    static const Import::RegistrarIndex index = [] {
        Import::RegistrarIndex registrars;
        // The empty name also sends lines without a name through the date reading.
        registrars.Add(QString(), 1);
        registrars.Add(QStringLiteral("ABC"), 2);
        registrars.Add(QStringLiteral("kjan"), 3);
        return registrars;
    }();
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A fixed today, so that the same input always parses to the same rows and a failing input
    // found by the fuzzer replays the same way.
    const QDate today(2026, 6, 15);

    const std::vector<Import::LeaveRow> rows = Import::ParseLeaveText(text, Registrars(), today);
    // Counted against Import::SplitLines on the same text, so each line gives exactly one row,
    // even one the parser rejects.
    Require(static_cast<qsizetype>(rows.size()) == Import::SplitLines(text).size(), "one row per line");
    for (const Import::LeaveRow& row : rows) {
        const bool valid = row.Status == Import::LeaveStatus::Valid;
        // A found name means a positive RegID; a NameInvalid row must carry zero or less.
        Require((row.RegID > 0) == (row.Status != Import::LeaveStatus::NameInvalid),
                "registrar of found names");
        Require(valid == row.Span.IsSpan(), "valid rows have a span");
        if (valid) {
            const QDate start = Module_Global::FromSQLDate(row.Span.StartSQLDate);
            const QDate end = Module_Global::FromSQLDate(row.Span.EndSQLDate);
            // Both ends must read back as dates, and a start after its end fails the check.
            Require(start.isValid() && end.isValid() && start <= end, "span reads back");
        }
    }

    const Import::LeaveDates dates = Import::ParseLeaveDates(text, today);
    // An empty date passes; any date given must read back as valid.
    Require(dates.StartSQLDate.isEmpty() || Module_Global::FromSQLDate(dates.StartSQLDate).isValid(),
            "first day");
    Require(dates.EndSQLDate.isEmpty() || Module_Global::FromSQLDate(dates.EndSQLDate).isValid(), "last day");
    return 0;
}
