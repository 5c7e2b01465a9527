#include "core/rules/RosterValidation.h"

#include "core/base/Exceptions.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/SlotHolder.h"

namespace Roster {

namespace {

const QString kEOL = QStringLiteral("\n");

} // namespace

ValidationReport ValidateRoster() {
    auto roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    const Dictionary minSumLevels = MinSumLevelDict();
    ValidationReport report;
    qint64 row = 0;

    for (const Dictionary::Entry& entry : *roster) {
        const DailyRosterEntry day(entry);
        const QDate date = day.DateTimeValue();
        const QString dateText = day.ShortDate();
        // A day without a slot list (a damaged document) has nothing to report but keeps its row.
        const VariantArray daySlots = day.ShiftAllocations.empty() ? VariantArray() : day.ShiftArray();
        for (const Variant& slotValue : daySlots) {
            const Dictionary slot = slotValue.DictionaryValue();
            const Shift shift(slot.Value(QStringLiteral("Shift_ID")).IntegerValue());
            if (!shift.IsActiveOnDate(date))
                continue;
            const QString name = shift.Name();
            const qint64 regID = AllocatedRegID(slot);
            if (regID <= 0) {
                report.Lines << dateText + QLatin1Char(' ') + name + QStringLiteral(" shift unallocated");
                continue;
            }
            const std::shared_ptr<Registrar> registrar = ParticipantOrNull(regID);
            if (!registrar)
                continue; // a holder outside the term: nothing of theirs to test

            auto addIssue = [&](const QString& message, const QString& line) {
                report.Records.push_back({date, row, registrar, registrar->ColumnIndex, message});
                report.Lines << line;
            };
            const QString who = dateText + QLatin1Char(' ') + registrar->LastName() + QStringLiteral(", ") +
                                registrar->FirstName() + QStringLiteral(": ");

            if (!registrar->IsParticipantIn(shift)) {
                const QString message =
                    QStringLiteral("Year %1 Regs do not participate in ").arg(registrar->Level()) + name +
                    QStringLiteral(" shifts");
                addIssue(message, who + message);
            }
            if (registrar->OnLeave(date)) {
                const QString message = QStringLiteral("Reg is on leave, but also allocated to ") + name;
                addIssue(message, who + message);
            }
            const Variant* partners = minSumLevels.Find(shift.Shift_ID());
            if (!partners)
                continue;
            for (const Variant& partnerID : partners->ArrayValue()) {
                const qint64 minimum =
                    minSumLevels
                        .Value(QStringLiteral("%1:%2").arg(shift.Shift_ID()).arg(partnerID.IntegerValue()))
                        .IntegerValue();
                const SlotHolder held = PartnerHolderOf(date, partnerID.IntegerValue());
                if (!held.Holder || registrar->Level() + held.Holder->Level() >= minimum)
                    continue;
                const Shift partner(partnerID.IntegerValue());
                const QString message = QStringLiteral("Minimum seniority conflict") + kEOL + name +
                                        QStringLiteral(" and ") + partner.Name() +
                                        QStringLiteral(", minimum is %1").arg(minimum);
                QString line = message;
                line.replace(line.indexOf(kEOL), kEOL.size(), QStringLiteral(": "));
                addIssue(message, dateText + QLatin1Char(' ') + line);
            }
        }
        ++row;
    }
    return report;
}

} // namespace Roster
