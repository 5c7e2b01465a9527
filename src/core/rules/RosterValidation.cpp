#include "core/rules/RosterValidation.h"

#include "core/base/Exceptions.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <optional>
#include <unordered_map>

namespace Roster {

namespace {

const QString kEOL = QStringLiteral("\n");
const QString kAllocatedReg = QStringLiteral("AllocatedReg");

// A shift as the walk needs it, read once per set of facts.
struct ShiftFacts {
    explicit ShiftFacts(qint64 shiftID) : shift(shiftID) {}
    Shift shift;
    QString name;
    // The level mask.
    qint64 levels = 0;
    struct Partner {
        qint64 id;
        qint64 minimum;
        // The partner's slot in every day; -1 when the term's shift set has none.
        qint64 termIndex;
    };
    std::vector<Partner> partners;
};

struct SlotFacts {
    const ShiftFacts* shift = nullptr; // null when the shift does not run that day
    Dictionary record;
    QString unallocatedLine;
};

struct DayFacts {
    QDate date;
    QString text;
    VariantArray slotList;
    std::vector<SlotFacts> running;
};

// What the walk needs of a loaded term that stays as it is while the term is loaded: each day's date, its
// text and its slot records (the roster's own records, whose holders are read afresh at every walk), and
// whether each slot's shift runs that day. Made at the first walk of a load; a new load, other holidays,
// other shift rows or other rules make it again.
struct TermFacts {
    std::weak_ptr<DailyRosterDictionary> roster;
    Dictionary holidays;
    Dictionary shiftRows;
    Dictionary minSumLevels;
    std::unordered_map<qint64, ShiftFacts> shifts;
    std::vector<DayFacts> days;

    bool Describes(const std::shared_ptr<DailyRosterDictionary>& loaded, const Dictionary& holidayDict,
                   const Dictionary& shiftDict, const Dictionary& minSumLevelDict) const {
        return !days.empty() && roster.lock() == loaded && holidays.IsSameAs(holidayDict) &&
               shiftRows.IsSameAs(shiftDict) && minSumLevels.IsSameAs(minSumLevelDict);
    }
};

TermFacts& Facts() {
    static TermFacts facts;
    return facts;
}

void ReadPartners(ShiftFacts& shift, const Dictionary& minSumLevels) {
    const qint64 shiftID = shift.shift.Shift_ID();
    const Variant* partners = minSumLevels.Find(shiftID);
    if (!partners)
        return;
    for (const Variant& partnerID : partners->ArrayValue()) {
        const qint64 id = partnerID.IntegerValue();
        const qint64 minimum =
            minSumLevels.Value(QStringLiteral("%1:%2").arg(shiftID).arg(id)).IntegerValue();
        shift.partners.push_back({id, minimum, HasCurrentTermShift(id) ? CurrentTermShiftIndex(id) : -1});
    }
}

// Built whole before it replaces the old facts, so a walk that fails leaves nothing half made.
const TermFacts& FactsOf(const std::shared_ptr<DailyRosterDictionary>& roster,
                         const Dictionary& minSumLevels) {
    const Dictionary holidays = PublicHolidayDict();
    const Dictionary shiftRows = ShiftDict(Shift::Types::AllShifts);
    if (Facts().Describes(roster, holidays, shiftRows, minSumLevels))
        return Facts();
    TermFacts facts{roster, holidays, shiftRows, minSumLevels, {}, {}};
    facts.days.reserve(static_cast<std::size_t>(roster->Count()));
    for (const Dictionary::Entry& entry : *roster) {
        const DailyRosterEntry day(entry);
        DayFacts dayFacts{day.DateTimeValue(), day.ShortDate(), {}, {}};
        // A day without a slot list (a damaged document) has nothing to report but keeps its row.
        dayFacts.slotList = day.ShiftAllocations.empty() ? VariantArray() : day.ShiftArray();
        const qint64 dayType = dayFacts.slotList.Count() > 0 ? ShiftDayType(dayFacts.date) : 0;
        for (const Variant& slotValue : dayFacts.slotList) {
            const Dictionary record = slotValue.DictionaryValue();
            const qint64 shiftID = record.Value(QStringLiteral("Shift_ID")).IntegerValue();
            ShiftFacts& shift = facts.shifts.try_emplace(shiftID, shiftID).first->second;
            if (!shift.shift.IsActiveOnDayType(dayType)) {
                dayFacts.running.push_back({nullptr, record, {}});
                continue;
            }
            if (shift.name.isNull()) {
                shift.name = shift.shift.Name();
                shift.levels = shift.shift.Participants();
                ReadPartners(shift, minSumLevels);
            }
            dayFacts.running.push_back(
                {&shift, record,
                 dayFacts.text + QLatin1Char(' ') + shift.name + QStringLiteral(" shift unallocated")});
        }
        facts.days.push_back(std::move(dayFacts));
    }
    Facts() = std::move(facts);
    return Facts();
}

// The holder's Reg_ID, read as AllocatedRegID reads it; the key is nearly always where the term's set-up
// put it.
qint64 HolderID(const Dictionary& record) {
    if (record.Count() == 2) {
        const Variant& key = record.Key(1);
        if (key.IsString() && key.StringValue() == kAllocatedReg)
            return record.ValueAt(1).IntegerValue();
    }
    return AllocatedRegID(record);
}

// The participants of one walk: Reg_ID to registrar and level, read once.
struct Participants {
    std::unordered_map<qint64, std::shared_ptr<Registrar>> byID;
    std::unordered_map<const Registrar*, qint64> levels;

    Participants() {
        for (const std::shared_ptr<Registrar>& registrar : Registrars()) {
            byID.emplace(registrar->Reg_ID(), registrar);
            levels.emplace(registrar.get(), registrar->Level());
        }
    }
    std::shared_ptr<Registrar> Find(qint64 regID) const {
        if (regID <= 0)
            return nullptr;
        const auto found = byID.find(regID);
        return found == byID.end() ? nullptr : found->second;
    }
    qint64 Level(const Registrar& registrar) const {
        const auto found = levels.find(&registrar);
        return found == levels.end() ? registrar.Level() : found->second;
    }
};

} // namespace

ValidationReport ValidateRoster() {
    auto roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    const TermFacts& facts = FactsOf(roster, MinSumLevelDict());
    const Participants participants;
    ValidationReport report;
    qint64 row = 0;

    for (const DayFacts& day : facts.days) {
        const QDate& date = day.date;
        const QString& dateText = day.text;
        for (const SlotFacts& slot : day.running) {
            if (!slot.shift)
                continue;
            const ShiftFacts& shift = *slot.shift;
            const QString& name = shift.name;
            const qint64 regID = HolderID(slot.record);
            if (regID <= 0) {
                report.Lines << slot.unallocatedLine;
                continue;
            }
            const std::shared_ptr<Registrar> registrar = participants.Find(regID);
            if (!registrar)
                continue; // a holder outside the term: nothing of theirs to test
            const qint64 level = participants.Level(*registrar);

            auto addIssue = [&](const QString& message, const QString& line) {
                report.Records.push_back({date, row, registrar, registrar->ColumnIndex, message});
                report.Lines << line;
            };
            auto who = [&] {
                return dateText + QLatin1Char(' ') + registrar->LastName() + QStringLiteral(", ") +
                       registrar->FirstName() + QStringLiteral(": ");
            };

            const qint64 levelBit = level >= 1 && level <= 5 ? qint64(1) << (level - 1) : 0;
            if (!IsParticipant(levelBit, shift.levels)) {
                const QString message = QStringLiteral("Year %1 Regs do not participate in ").arg(level) +
                                        name + QStringLiteral(" shifts");
                addIssue(message, who() + message);
            }
            if (registrar->OnLeave(date)) {
                const QString message = QStringLiteral("Reg is on leave, but also allocated to ") + name;
                addIssue(message, who() + message);
            }
            for (const ShiftFacts::Partner& partner : shift.partners) {
                // A partner outside the term's shift set is held by nobody.
                if (partner.termIndex < 0)
                    continue;
                const std::shared_ptr<Registrar> holder =
                    participants.Find(HolderID(day.slotList.At(partner.termIndex).DictionaryValue()));
                if (!holder || level + participants.Level(*holder) >= partner.minimum)
                    continue;
                const QString message = QStringLiteral("Minimum seniority conflict") + kEOL + name +
                                        QStringLiteral(" and ") + Shift(partner.id).Name() +
                                        QStringLiteral(", minimum is %1").arg(partner.minimum);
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
