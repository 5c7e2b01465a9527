/*
 * Decides for each registrar of the loaded term whether it may take a shift on all focus days,
 * starting with every flag true and only ever clearing them. A focus day on which the shift does
 * not run (public holidays aside) or is already held clears every flag and ends the day loop.
 * Otherwise each registrar still in the running is tested against participation, leave, its two
 * slots and the partners' holders, and then against its rest-day allocations.
 */
#include "core/rules/ShiftCandidates.h"

#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/SlotHolder.h"

namespace Roster {

namespace {

// A shift paired with this one for seniority, and the smallest sum of levels allowed with it.
struct Partner {
    qint64 shiftID;
    qint64 minimum;
};

std::vector<Partner> SeniorityPartners(const Shift& shift) {
    std::vector<Partner> partners;
    // Maps a shift ID to its partner IDs, and the key "shift:partner" to that pair's minimum; a
    // shift with no entry has no partners.
    const Dictionary rules = MinSumLevelDict();
    const Variant* list = rules.Find(shift.Shift_ID());
    if (!list)
        return partners;
    for (const Variant& partnerID : list->ArrayValue()) {
        const QString pairKey = QStringLiteral("%1:%2").arg(shift.Shift_ID()).arg(partnerID.IntegerValue());
        partners.push_back({partnerID.IntegerValue(), rules.Value(pairKey).IntegerValue()});
    }
    return partners;
}

// The slots of the day leave room for the shift.
bool SlotsAllow(const DailyAllocation& day, const Shift& shift, bool shiftIsNonOT) {
    // Example: a NonOT shift on a day whose OT slot is taken passes only when AllowTogether
    // accepts that OT shift.
    const std::optional<Shift>& own = shiftIsNonOT ? day.NonOT : day.OT;
    const std::optional<Shift>& other = shiftIsNonOT ? day.OT : day.NonOT;
    return !own && (!other || shift.AllowTogether(*other));
}

} // namespace

std::vector<bool> ShiftCandidates(const std::vector<QDate>& focusDays, const Shift& shift, bool applyRules,
                                  const std::vector<QDate>& restDays) {
    const auto& registrars = Registrars();
    std::vector<bool> flags(registrars.size(), true);
    auto refuseAll = [&flags] { flags.assign(flags.size(), false); };

    // Looked up once, before the day loop; with rules off there are no partners and every
    // registrar participates.
    const std::vector<Partner> partners = applyRules ? SeniorityPartners(shift) : std::vector<Partner>();
    const bool shiftIsNonOT = shift.Type() == Shift::Types::NonOT;
    std::vector<bool> participates(registrars.size(), true);
    if (applyRules) {
        for (std::size_t i = 0; i < registrars.size(); ++i)
            participates[i] = registrars[i]->IsParticipantIn(shift);
    }

    for (const QDate& day : focusDays) {
        if (!shift.IsActiveOnDate(day) &&
            ShiftDayType(day) != static_cast<qint64>(Shift::Types::PublicHoliday)) {
            refuseAll();
            break;
        }
        if (HolderOf(day, shift).IsHeld()) {
            refuseAll();
            break;
        }
        // Read once per day and shared by all registrars.
        std::vector<SlotHolder> partnerHolders;
        partnerHolders.reserve(partners.size());
        for (const Partner& partner : partners)
            partnerHolders.push_back(PartnerHolderOf(day, partner.shiftID));

        for (std::size_t i = 0; i < registrars.size(); ++i) {
            // A registrar refused on an earlier day stays refused.
            if (!flags[i])
                continue;
            Registrar& registrar = *registrars[i];
            if (!participates[i] || registrar.OnLeave(day) ||
                !SlotsAllow(*registrar.Allocation(day), shift, shiftIsNonOT)) {
                flags[i] = false;
                continue;
            }
            for (std::size_t p = 0; p < partners.size(); ++p) {
                const SlotHolder& held = partnerHolders[p];
                // A partner slot with no holder, or held by a non-participant, sets no bound.
                // Example: levels 2 and 1 against a minimum of 4 sum to 3, so the registrar is
                // refused.
                if (held.Holder && registrar.Level() + held.Holder->Level() < partners[p].minimum)
                    flags[i] = false;
            }
        }
    }

    for (const QDate& day : restDays) {
        for (std::size_t i = 0; i < registrars.size(); ++i) {
            if (!flags[i])
                continue;
            const std::shared_ptr<DailyAllocation> allocation = registrars[i]->Allocation(day);
            // Any shift of either kind on a rest day refuses the registrar.
            if (allocation->NonOT || allocation->OT)
                flags[i] = false;
        }
    }
    return flags;
}

} // namespace Roster
