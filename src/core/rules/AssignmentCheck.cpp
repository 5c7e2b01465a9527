// Roster::Registrar::CanAcceptShift: may this registrar take this shift on this day, or for its whole block?
#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/Term.h"
#include "core/rules/BlockPattern.h"
#include "core/rules/SlotHolder.h"

#include <vector>

namespace Roster {

namespace {

const QString kEOL = QStringLiteral("\n");

struct Partner {
    qint64 shiftID;
    qint64 minimum;
};

// MinSumLevelDict maps a shift ID to its list of partner IDs, and a "shift:partner" key such as
// "3:7" to the minimum sum of the two holders' levels.
std::vector<Partner> SeniorityPartners(const Shift& shift) {
    std::vector<Partner> partners;
    Dictionary rules = MinSumLevelDict();
    const Variant* list = rules.Find(shift.Shift_ID());
    if (!list)
        return partners;
    for (const Variant& partnerID : list->ArrayValue()) {
        const QString pairKey = QStringLiteral("%1:%2").arg(shift.Shift_ID()).arg(partnerID.IntegerValue());
        partners.push_back({partnerID.IntegerValue(), rules.Value(pairKey).IntegerValue()});
    }
    return partners;
}

} // namespace

bool Registrar::CanAcceptShift(const QDate& day, const Shift& shift, bool wholeBlock, bool applyRules) {
    QString message;
    // For callers that need only the answer, not the refusal text.
    return CanAcceptShift(day, shift, wholeBlock, applyRules, message);
}

bool Registrar::CanAcceptShift(const QDate& day, const Shift& shift, bool wholeBlock, bool applyRules,
                               QString& message) {
    const QString name = shift.Name();
    if (!shift.IsActiveOnDate(day)) {
        message = name + QStringLiteral(" is not applicable on this date");
        return false;
    }
    if (applyRules && !IsParticipantIn(shift)) {
        message = QStringLiteral("Year %1 Registrars do not participate in ").arg(Level()) + name +
                  QStringLiteral(" shifts");
        return false;
    }

    // With the whole block, the test starts at the block's first day. For a block starting on
    // Monday (2), a Wednesday (4) is at position 2, so the test starts two days earlier. A day
    // outside the pattern is refused with message untouched.
    const qint64 length = wholeBlock ? shift.Duration() : 1;
    QDate blockStart = day;
    if (length != 1) {
        const qint64 position = PositionInBlock(day, shift.BlockStartDay(), length);
        if (position < 0)
            return false;
        blockStart = day.addDays(-position);
    }

    // With applyRules false, participation, seniority and rest days are not tested. Holder, leave
    // and slot conflicts still are.
    const std::vector<Partner> partners = applyRules ? SeniorityPartners(shift) : std::vector<Partner>();
    const std::shared_ptr<Term> term = CurrentTerm();
    const QDate termStart = term->StartDate();
    const QDate termEnd = term->EndDate();
    const bool ownSlotIsNonOT = shift.Type() == Shift::Types::NonOT;

    for (qint64 k = 0; k < length; ++k) {
        const QDate blockDay = blockStart.addDays(k);
        // Block days outside the current term are not tested; the block can straddle the term's
        // ends.
        if (blockDay < termStart || blockDay > termEnd)
            continue;
        // Formatting a date costs more than the whole day's tests: only a refusal needs it.
        auto dateText = [&blockDay] { return Module_Global::ShortDate(blockDay); };

        const SlotHolder held = HolderOf(blockDay, shift);
        if (held.IsHeld()) {
            const QString holderName =
                held.Holder ? held.Holder->LastName() : QStringLiteral("registrar %1").arg(held.Reg_ID);
            message = dateText() + QLatin1Char(' ') + name + kEOL + QStringLiteral("Already assigned to ") +
                      holderName;
            return false;
        }
        if (OnLeave(blockDay)) {
            message = LastName() + QStringLiteral(" is on leave");
            return false;
        }
        std::shared_ptr<DailyAllocation> registrarDay = Allocation(blockDay);
        // A registrar's day has one NonOT and one OT slot, and the shift's type picks which one is
        // its own. A filled own slot refuses without setting message; a filled other slot must be
        // allowed together with this shift.
        const std::optional<Shift>& ownSlot = ownSlotIsNonOT ? registrarDay->NonOT : registrarDay->OT;
        const std::optional<Shift>& otherSlot = ownSlotIsNonOT ? registrarDay->OT : registrarDay->NonOT;
        if (ownSlot)
            return false;
        if (otherSlot && !shift.AllowTogether(*otherSlot)) {
            message = dateText() + QStringLiteral(" Allocation conflict") + kEOL + name +
                      QStringLiteral(" and ") + otherSlot->Name() + QStringLiteral(" not allowed together");
            return false;
        }
        for (const Partner& partner : partners) {
            const SlotHolder partnerHeld = PartnerHolderOf(blockDay, partner.shiftID);
            if (!partnerHeld.Holder)
                continue; // nobody, or a holder whose level is unknown
            // Levels 1 and 2 against a minimum of 4 give 3, which is a refusal.
            if (Level() + partnerHeld.Holder->Level() < partner.minimum) {
                message = dateText() + QStringLiteral(" Minimum seniority conflict") + kEOL + name +
                          QStringLiteral(" and ") + Shift(partner.shiftID).Name() +
                          QStringLiteral(", minimum is %1").arg(partner.minimum);
                return false;
            }
        }
    }

    if (!applyRules)
        return true;
    const qint64 restDays = shift.BlockDaysPost();
    // The rest days follow the block. For a length of 5 with 2 rest days, offsets 5 and 6 from
    // blockStart must have both slots empty; these days are not bounded by the term.
    if (wholeBlock && restDays > 0) {
        for (qint64 j = length; j < length + restDays; ++j) {
            std::shared_ptr<DailyAllocation> restDay = Allocation(blockStart.addDays(j));
            if (restDay->NonOT || restDay->OT) {
                message = name + QStringLiteral(" cannot have shifts for %1 days after block").arg(restDays);
                return false;
            }
        }
    }
    return true;
}

} // namespace Roster
