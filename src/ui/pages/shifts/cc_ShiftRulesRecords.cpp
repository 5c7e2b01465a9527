// The Shift Rules page's rule list and its editor: listing the rules of the chosen type, showing the
// selected rule in the popups, and Save.
#include "ui/pages/shifts/cc_ShiftRules.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "core/model/ShiftRuleText.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ListColumns.h"
#include "ui/controls/ProgramPopupMenu.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

// Case-insensitive match of a rule type against a tag, so "minsumlevel" and "MinSumLevel" count as
// the same type.
bool Is(const QString& type, const char* tag) {
    return type.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// A rule text that cannot be read (a damaged document) lists like a rule never saved.
Roster::ShiftRuleValues ReadListed(const QString& text) {
    // Only a JSONException is turned into empty values; any other exception from the reader still
    // reaches the caller.
    try {
        return Roster::ReadShiftRuleText(text);
    } catch (const JSONException&) {
        return {};
    }
}

// Shift_ID to name from the model's cached dictionary of all shifts; a shift deleted since a rule was
// saved has no entry and shows an empty name.
QHash<qint64, QString> ShiftNames() {
    QHash<qint64, QString> names;
    // Keys are taken as integers so that they match the Shift1 and Shift2 numbers read from a rule
    // text.
    for (const auto& [id, shift] : Roster::ShiftDict(Roster::Shift::Types::AllShifts))
        names.insert(id.IntegerValue(),
                     shift.DictionaryValue().Lookup(QStringLiteral("Name"), Variant()).StringValue());
    return names;
}

} // namespace

// Rebuilds the list for the type chosen in pum_Type. Each rule becomes one row, in key order,
// numbered from 1 and tagged with the rule's key. Each rule also gets an entry of Type, Shift1,
// Shift2 and, for minimum seniority rules, MinSumLevel, filed under that same key.
void cc_ShiftRules::RefreshListbox() {
    lb_List()->RemoveAllRows();
    // With no type chosen, the list stays empty and nothing is queried.
    if (pum_Type()->SelectedRowIndex() == -1)
        return;
    const QString tag = SelectedTypeTag();
    // The type tag is bound as a parameter; the table and key names come from the page itself.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT ") + PrimaryKeyName() + QStringLiteral(", Type, Rule FROM ") + TableName() +
            QStringLiteral(" WHERE Type = ?ORDER BY ") + PrimaryKeyName(),
        {tag});
    Dictionary source;
    mSourceDict = source;
    const bool minSumLevel = Is(tag, "MinSumLevel");
    // Only these two types have columns; for any other tag the queried rows are not shown.
    if (!minSumLevel && !Is(tag, "AllowTogether")) {
        lb_List()->SetListIndex(lb_List()->LastRowIndex());
        return;
    }
    if (minSumLevel) {
        ListColumns::SetHeadings(lb_List(),
                                 QStringLiteral("Rule No\tShift 1\tShift 2\tMin Combined Years\t "));
        // Each button string has one entry per heading, so the trash button lands in the last,
        // untitled column.
        lb_List()->SetBuiltInButtons(QStringLiteral(",,,,trash"));
        ListColumns::SetWidths(lb_List(), QStringLiteral("50,*,*,120,20"));
    } else {
        ListColumns::SetHeadings(lb_List(), QStringLiteral("Rule No\tShift 1\tShift 2\t "));
        lb_List()->SetBuiltInButtons(QStringLiteral(",,,trash"));
        ListColumns::SetWidths(lb_List(), QStringLiteral("50,*,*,20"));
    }
    // The walk over all shifts is skipped when the type has no rules.
    const QHash<qint64, QString> names = rows.IsEmpty() ? QHash<qint64, QString>() : ShiftNames();
    lb_List()->setUpdatesEnabled(false);
    // All rows at once: adding thousands of rows one by one costs the view far more than filling them.
    lb_List()->setRowCount(static_cast<int>(rows.RowCount()));
    // Rule No is the row's position, not its key: the third rule listed shows 3 and fills row 2,
    // whatever its key.
    int number = 1;
    for (const auto& row : rows.rows) {
        const qint64 ruleID = row[0].IntegerValue();
        const QString type = row[1].StringValue();
        const QString text = row[2].StringValue();
        const Roster::ShiftRuleValues values = ReadListed(text);
        QStringList cells{QString::number(number)};
        // An empty text gets blank shift cells; a text that failed to read still looks up the
        // empty values from ReadListed.
        if (!text.isEmpty())
            cells << names.value(values.Shift1) << names.value(values.Shift2);
        else
            cells << QString() << QString();
        if (minSumLevel)
            cells << (values.MinSumLevel > 0 ? QString::number(values.MinSumLevel) : QString());
        const int added = number - 1;
        // cells.value returns an empty string past its end, so the trash column gets empty text.
        for (int column = 0; column < lb_List()->columnCount(); ++column)
            lb_List()->SetCellText(added, column, cells.value(column));
        lb_List()->SetRowTag(added, ruleID);
        Dictionary entry;
        entry.Set(QStringLiteral("Type"), type);
        entry.Set(QStringLiteral("Shift1"), values.Shift1);
        entry.Set(QStringLiteral("Shift2"), values.Shift2);
        if (minSumLevel)
            entry.Set(QStringLiteral("MinSumLevel"), values.MinSumLevel);
        source.Set(ruleID, entry);
        ++number;
    }
    lb_List()->setUpdatesEnabled(true);
    // Every refresh, including the one at the end of Save, ends with the last row selected.
    lb_List()->SetListIndex(lb_List()->LastRowIndex());
}

// With no row selected, the editors are disabled and cleared. Otherwise they are enabled with
// their contents kept, then set from the cached entry of mSelectedID.
void cc_ShiftRules::RefreshSingleSelection() {
    if (lb_List()->ListIndex() == -1) {
        ToggleControls(false, true);
        lbl_TitleSingle()->setText(QStringLiteral("No Selection"));
        return;
    }
    ToggleControls(true, false);
    const Dictionary entry = mSourceDict.value().Value(mSelectedID).DictionaryValue();
    const QString type = entry.Value(QStringLiteral("Type")).StringValue();
    // A key missing from the entry reads through an empty Variant.
    auto number = [&](const char* key) {
        return entry.Lookup(QString::fromLatin1(key), Variant()).IntegerValue();
    };
    // The rule's stored type, not the type popup, picks the title and the popups to set; only a
    // minimum seniority rule sets pum_MinSumLevel.
    if (Is(type, "MinSumLevel")) {
        lbl_TitleSingle()->setText(QStringLiteral("Minimum Seniority Rule"));
        pum_Shift1()->SelectRowTagValue(number("Shift1"));
        pum_Shift2()->SelectRowTagValue(number("Shift2"));
        pum_MinSumLevel()->SelectRowTagValue(number("MinSumLevel"));
    } else if (Is(type, "AllowTogether")) {
        lbl_TitleSingle()->setText(QStringLiteral("Allow Together"));
        pum_Shift1()->SelectRowTagValue(number("Shift1"));
        pum_Shift2()->SelectRowTagValue(number("Shift2"));
    }
}

// Shows the level popup only for minimum seniority rules and hides the third shift for both known
// types; any other tag leaves visibility as it was. Enabling covers every listed editor, hidden
// ones included, and clearing resets each popup to no selection.
void cc_ShiftRules::ToggleControls(bool enable, bool clear) {
    const QString tag = SelectedTypeTag();
    if (Is(tag, "MinSumLevel")) {
        lbl_MinSumLevel()->setVisible(true);
        pum_MinSumLevel()->setVisible(true);
        lbl_Shift3()->setVisible(false);
        pum_Shift3()->setVisible(false);
    } else if (Is(tag, "AllowTogether")) {
        for (QWidget* editor :
             {static_cast<QWidget*>(lbl_MinSumLevel()), static_cast<QWidget*>(pum_MinSumLevel()),
              static_cast<QWidget*>(lbl_Shift3()), static_cast<QWidget*>(pum_Shift3())})
            editor->setVisible(false);
    }
    for (QWidget* editor : {static_cast<QWidget*>(pum_MinSumLevel()), static_cast<QWidget*>(pum_Shift1()),
                            static_cast<QWidget*>(pum_Shift2()), static_cast<QWidget*>(pum_Shift3()),
                            static_cast<QWidget*>(btn_Save())})
        editor->setEnabled(enable);
    if (!clear)
        return;
    for (ProgramPopupMenu* popup : {pum_MinSumLevel(), pum_Shift1(), pum_Shift2(), pum_Shift3()})
        popup->SetListIndexOnly(-1);
}

void cc_ShiftRules::SaveRecord() {
    // Save is disabled without a selection; a press that slips through still writes nothing.
    if (mSelectedID == -1 || !mSourceDict || !mSourceDict->HasKey(mSelectedID))
        return;
    // The type comes from the selected rule's cached entry, so a save writes the same kind of text
    // that the rule was listed with.
    const QString type =
        mSourceDict->Value(mSelectedID).DictionaryValue().Value(QStringLiteral("Type")).StringValue();
    const bool minSumLevel = Is(type, "MinSumLevel");
    if (!minSumLevel && !Is(type, "AllowTogether"))
        return;
    // Both shift popups need a selection, and the level popup does too for a minimum seniority
    // rule; otherwise a message is shown and nothing is written.
    const bool filled = pum_Shift1()->SelectedRowIndex() != -1 && pum_Shift2()->SelectedRowIndex() != -1 &&
                        (!minSumLevel || pum_MinSumLevel()->SelectedRowIndex() != -1);
    if (!filled) {
        MsgBox(QStringLiteral("Please fill in all fields"));
        return;
    }
    // Each popup's row tag is the number that gets stored: a shift key or a level.
    auto tagOf = [](ProgramPopupMenu* popup) {
        return popup->RowTag(popup->SelectedRowIndex()).IntegerValue();
    };
    // Two arguments build an allow-together text; three build a minimum seniority text.
    const QString text = minSumLevel ? Roster::ShiftRuleText(tagOf(pum_Shift1()), tagOf(pum_Shift2()),
                                                             tagOf(pum_MinSumLevel()))
                                     : Roster::ShiftRuleText(tagOf(pum_Shift1()), tagOf(pum_Shift2()));
    Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE ") + TableName() +
                                         QStringLiteral(" SET Rule = ? WHERE ") + PrimaryKeyName() +
                                         QStringLiteral(" = ?"),
                                     {text, mSelectedID});
    // Dropping the cached rules makes later readers of that cache see the new text.
    Roster::DropCachedShiftRules();
    RefreshListbox();
    // The document is marked as changed only after the write and the refresh.
    Module_Database::SetChanged(true);
}
