// The year advance: every registrar moves up a level, mid-year ones after a question each, and those past
// the last level leave the document with their leave.
#include "ui/pages/registrars/cc_Registrars.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/document/Database.h"

void cc_Registrars::btn_LevelUp_Action() {
    Dialogs::AlertRequest question;
    question.icon = Dialogs::Icon::Caution;
    question.message = QStringLiteral("Do you want to advance all registrars by a year?");
    question.explanation = QStringLiteral("Current PFs will be removed.");
    question.actionCaption = QStringLiteral("Proceed");
    question.cancelCaption = QStringLiteral("Cancel");
    if (Dialogs::Instance().Alert(question) == Dialogs::Action)
        LevelUp();
}

void cc_Registrars::LevelUp() {
    SQLiteDatabase& db = Module_Database::DB();
    try {
        Transaction transaction(db);
        db.ExecuteSQL(QStringLiteral("UPDATE Registrars SET Level = Level + 1 WHERE Transition = 'start'"));
        Module_Database::SetChanged(true);
        const RowSet midYear = db.SelectSQL(QStringLiteral(
            "SELECT Reg_ID, LastName, FirstName, Level FROM Registrars WHERE Transition = 'mid'"));
        for (const auto& row : midYear.rows) {
            Dialogs::AlertRequest question;
            question.icon = Dialogs::Icon::Caution;
            question.message = QStringLiteral("Do you want to advance ") + row[2].StringValue() +
                               QStringLiteral(" ") + row[1].StringValue() + QStringLiteral(" to Year ") +
                               QString::number(row[3].IntegerValue() + 1) + QStringLiteral("?");
            question.explanation = QStringLiteral("(marked as transition mid year)");
            question.actionCaption = QStringLiteral("Yes");
            question.cancelCaption = QStringLiteral("Cancel");
            if (Dialogs::Instance().Alert(question) != Dialogs::Action)
                continue;
            db.ExecuteSQL(QStringLiteral("UPDATE Registrars SET Level = Level + 1 WHERE Reg_ID = ?"),
                          {row[0]});
            Module_Database::SetChanged(true);
        }
        // Leave of the registrars who leave goes first, while their rows still say who they are.
        db.ExecuteSQL(QStringLiteral(
            "DELETE FROM Leave WHERE Reg_fID IN (SELECT Reg_ID FROM Registrars WHERE Level > 5)"));
        db.ExecuteSQL(QStringLiteral("DELETE FROM Registrars WHERE Level > 5"));
        Module_Database::SetChanged(true);
        transaction.Commit();
    } catch (const DatabaseException& error) {
        // The transaction guard has rolled everything back by now.
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return;
    }
    RefreshRegistrarListbox();
}
