// The year advance: its confirmation, the question for each mid-year registrar, the removal of those past
// the last level together with their leave, and the rollback of everything when a step fails.
#include "TestRegistry.h"

#include "RegistrarsPageSupport.h"

#include <QLabel>
#include <QPushButton>

using namespace RegistrarsTest;

using LevelMap = QMap<qint64, qint64>;

namespace {

QStringList Registrars() {
    return {"INSERT INTO Registrars (Reg_ID, LastName, FirstName, Level, Transition) VALUES "
            "(1, 'Ames', 'Ann', 4, 'start'), (2, 'Bell', 'Bob', 5, 'start'), (3, 'Cole', 'Cal', 2, 'mid'), "
            "(4, 'Dunn', 'Dee', 5, 'mid'), (5, 'Egan', 'Eve', 3, 'mid'), (6, 'Fay', 'Fin', 1, 'Mid'), "
            "(7, 'Gray', 'Gus', 6, 'other')",
            "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
            "(2, 'Annual Leave', '2026-01-05', '2026-01-09'), (4, 'ADO', '2026-02-02', '2026-02-02'), "
            "(1, 'Study Leave', '2026-03-02', '2026-03-03')"};
}

// Reg_ID to level; a removed registrar is missing.
LevelMap Levels() {
    LevelMap levels;
    for (const auto& row : Module_Database::DB().SelectSQL("SELECT Reg_ID, Level FROM Registrars").rows)
        levels.insert(row[0].IntegerValue(), row[1].IntegerValue());
    return levels;
}

QList<qint64> LeaveOwners() {
    QList<qint64> owners;
    for (const auto& row : Module_Database::DB().SelectSQL("SELECT Reg_fID FROM Leave ORDER BY Reg_fID").rows)
        owners << row[0].IntegerValue();
    return owners;
}

QPushButton* LevelUpButton(Page& p) {
    return p->findChild<QPushButton*>(QStringLiteral("btn_LevelUp"));
}

} // namespace

class TestYearAdvance : public QObject {
    Q_OBJECT

private slots:
    void cancelChangesNothing() {
        Page p(Registrars());
        ScriptedDialogsGuard dialogs;
        const LevelMap before = Levels();
        dialogs->NextAlert(Dialogs::Cancel);
        QTest::mouseClick(LevelUpButton(p), Qt::LeftButton);
        QCOMPARE(dialogs->shown().size(), size_t(1));
        const ScriptedDialogs::Shown& asked = dialogs->shown()[0];
        QCOMPARE(asked.message, QStringLiteral("Do you want to advance all registrars by a year?"));
        QCOMPARE(asked.explanation, QStringLiteral("Current PFs will be removed."));
        QCOMPARE(asked.buttons, QStringList({"Proceed", "Cancel"}));
        QCOMPARE(asked.icon, Dialogs::Icon::Caution);
        QCOMPARE(Levels(), before);
        QVERIFY(!Module_Database::Changed());
    }

    void advance_data() {
        QTest::addColumn<QList<int>>("answers"); // for Cole, Dunn, Egan in that order
        QTest::addColumn<LevelMap>("levels");
        QTest::addColumn<QList<qint64>>("leaveOwners");
        QTest::newRow("yes to all") << QList<int>{Dialogs::Action, Dialogs::Action, Dialogs::Action}
                                    << LevelMap{{1, 5}, {3, 3}, {5, 4}, {6, 1}} << QList<qint64>{1};
        QTest::newRow("cancel keeps the level")
            << QList<int>{Dialogs::Cancel, Dialogs::Cancel, Dialogs::Action}
            << LevelMap{{1, 5}, {3, 2}, {4, 5}, {5, 4}, {6, 1}} << QList<qint64>{1, 4};
    }

    void advance() {
        QFETCH(QList<int>, answers);
        QFETCH(LevelMap, levels);
        QFETCH(QList<qint64>, leaveOwners);
        Page p(Registrars());
        ScriptedDialogsGuard dialogs;
        p.Select(1);
        dialogs->NextAlert(Dialogs::Action);
        for (int answer : answers)
            dialogs->NextAlert(answer);
        QTest::mouseClick(LevelUpButton(p), Qt::LeftButton);

        // Mid-year registrars are asked about the level after their own, once each; "Mid" and "other" are
        // neither raised nor asked about, and a level already past the last goes.
        QCOMPARE(dialogs->Texts(), QStringList({"Do you want to advance all registrars by a year?",
                                                "Do you want to advance Cal Cole to Year 3?",
                                                "Do you want to advance Dee Dunn to Year 6?",
                                                "Do you want to advance Eve Egan to Year 4?"}));
        const ScriptedDialogs::Shown& question = dialogs->shown()[1];
        QCOMPARE(question.explanation, QStringLiteral("(marked as transition mid year)"));
        QCOMPARE(question.buttons, QStringList({"Yes", "Cancel"}));
        QCOMPARE(question.icon, Dialogs::Icon::Caution);
        QVERIFY(!dialogs->unanswered());

        QCOMPARE(Levels(), levels);
        QCOMPARE(LeaveOwners(), leaveOwners);
        QVERIFY(Module_Database::Changed());
        // The list is reloaded and the registrar selected before is no longer being edited.
        QCOMPARE(p->lb_Registrars()->RowCount(), levels.size());
        QCOMPARE(p->findChild<QLabel*>("lbl_RegCount")->text(),
                 QStringLiteral("Total: %1").arg(levels.size()));
        QCOMPARE(p->SelectedID(), -1);
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QStringLiteral("No Selection"));
        QCOMPARE(p->lb_Registrars()->CellText(p.RowOf(1), 1), QStringLiteral("5"));
    }

    void withoutRegistrarsNothingIsAskedButTheDocumentIsMarked() {
        Page p(QStringList{});
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        QTest::mouseClick(LevelUpButton(p), Qt::LeftButton);
        QCOMPARE(dialogs->shown().size(), size_t(1));
        QVERIFY(Module_Database::Changed());
    }

    void aFailureRollsBackTheWholeAdvance() {
        QStringList statements = Registrars();
        statements
            << "CREATE TRIGGER keep BEFORE DELETE ON Registrars BEGIN SELECT RAISE(ABORT, 'kept'); END";
        Page p(statements);
        ScriptedDialogsGuard dialogs;
        const LevelMap before = Levels();
        const QList<qint64> owners = LeaveOwners();
        p.Select(3);
        for (int answer : {Dialogs::Action, Dialogs::Action, Dialogs::Action, Dialogs::Action})
            dialogs->NextAlert(answer);
        QTest::mouseClick(LevelUpButton(p), Qt::LeftButton);
        QCOMPARE(dialogs->Texts().size(), 5);
        QCOMPARE(dialogs->Texts().last(), QStringLiteral("An error occurred. kept"));
        // The answered questions are undone with the rest, and the leave of those who would have gone stays.
        QCOMPARE(Levels(), before);
        QCOMPARE(LeaveOwners(), owners);
        // The list was not reloaded: the registrar is still selected and shown.
        QCOMPARE(p->SelectedID(), 3);
        QCOMPARE(p->lb_Registrars()->CellText(p.RowOf(3), 1), QStringLiteral("2"));
        // A later advance works on the untouched document.
        Fixtures::Exec({"DROP TRIGGER keep"});
        dialogs->Clear();
        for (int answer : {Dialogs::Action, Dialogs::Cancel, Dialogs::Cancel, Dialogs::Cancel})
            dialogs->NextAlert(answer);
        QTest::mouseClick(LevelUpButton(p), Qt::LeftButton);
        QCOMPARE(Levels().value(1), 5);
        QVERIFY(!Levels().contains(2));
    }
};

PLENMOOR_TEST(TestYearAdvance)
#include "TestYearAdvance.moc"
