// The silent edit controls: ordinary changes raise the wrapper's event, silent setters raise nothing.
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "ui/controls/ProgramCheckBox.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class TestSilentControls : public QObject {
    Q_OBJECT

    static void Fill(ProgramPopupMenu& popup, const std::vector<Variant>& tags) {
        // Each tag's string value also becomes its row text, so tags 10, 20 and 30 give rows "10",
        // "20" and "30".
        for (const Variant& tag : tags)
            popup.AddRow(tag.StringValue(), tag);
    }

private slots:
    void textFieldTypingAndSetTextRaiseButSetValueOnlyDoesNot() {
        ProgramTextField field;
        QSignalSpy changes(&field, &ProgramTextField::TextChange);
        // One typed key raises TextChange exactly once.
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(changes.count(), 1);
        // SetValueOnly replaces the text without raising TextChange.
        field.SetValueOnly(QStringLiteral("quiet"));
        QCOMPARE(field.text(), QStringLiteral("quiet"));
        QCOMPARE(changes.count(), 1);
        // After the silent setter the flag is still on, so the next keypress is heard again.
        QVERIFY(field.TriggerTextChangeEvent);
        QTest::keyClick(&field, Qt::Key_B);
        QCOMPARE(changes.count(), 2);
        // The ordinary setter is how a page lets its own handler store a value.
        field.setText(QStringLiteral("loud"));
        // Unlike SetValueOnly, the plain setText raises TextChange.
        QCOMPARE(changes.count(), 3);
    }

    void textFieldFlagOffSilencesTheUserUntilASilentSetterTurnsItOn() {
        ProgramTextField field;
        QSignalSpy changes(&field, &ProgramTextField::TextChange);
        // With the flag cleared, even the user's own typing raises nothing.
        field.TriggerTextChangeEvent = false;
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(changes.count(), 0);
        // Even with an empty string, the silent setter turns the flag back on, so typing is heard
        // again afterwards.
        field.SetValueOnly(QString());
        QVERIFY(field.TriggerTextChangeEvent);
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(changes.count(), 1);
    }

    void checkBoxClickRaisesActionSetValueOnlyDoesNot() {
        ProgramCheckBox box(QStringLiteral("Select All"));
        box.resize(120, 24);
        QSignalSpy actions(&box, &ProgramCheckBox::Action);
        // A click inside the box toggles it and raises Action once.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 12));
        QVERIFY(box.isChecked());
        QCOMPARE(actions.count(), 1);
        // SetValueOnly unchecks the box without raising Action and leaves ActionEnabled on, so the
        // later setChecked raises Action.
        box.SetValueOnly(false);
        QVERIFY(!box.isChecked());
        QCOMPARE(actions.count(), 1);
        QVERIFY(box.ActionEnabled);
        box.setChecked(true);
        QCOMPARE(actions.count(), 2);
    }

    void popupAddingAndRemovingRowsSelectsNothingAndRaisesNothing() {
        ProgramPopupMenu popup;
        QSignalSpy changes(&popup, &ProgramPopupMenu::ChangeTriggered);
        popup.AddRow(QStringLiteral("one"), 1);
        popup.AddRow(QStringLiteral("two"), 2);
        // AddRow never selects the new row, so the index stays -1.
        QCOMPARE(popup.SelectedRowIndex(), -1);
        // Rows added behind the class's back behave the same.
        popup.addItem(QStringLiteral("three"));
        QCOMPARE(popup.SelectedRowIndex(), -1);
        // Setting the current index directly raises ChangeTriggered once.
        popup.setCurrentIndex(1);
        QCOMPARE(changes.count(), 1);
        // Clearing the rows drops the current row without leaving a selection or raising a change.
        popup.RemoveAllRows();
        QCOMPARE(popup.count(), 0);
        QCOMPARE(popup.SelectedRowIndex(), -1);
        QCOMPARE(changes.count(), 1);
        // An emptied popup that gets a row again still selects nothing.
        popup.AddRow(QStringLiteral("again"));
        QCOMPARE(popup.SelectedRowIndex(), -1);
        QCOMPARE(changes.count(), 1);
    }

    void popupSetListIndexOnlyIsSilentAndAUserPickIsNot() {
        ProgramPopupMenu popup;
        Fill(popup, {10, 20, 30});
        QSignalSpy changes(&popup, &ProgramPopupMenu::ChangeTriggered);
        // SetListIndexOnly selects a row silently. Passing -1 clears the selection just as
        // silently.
        popup.SetListIndexOnly(2);
        QCOMPARE(popup.SelectedRowIndex(), 2);
        QCOMPARE(popup.SelectedRowValue(), QStringLiteral("30"));
        popup.SetListIndexOnly(-1);
        QCOMPARE(popup.SelectedRowIndex(), -1);
        QCOMPARE(changes.count(), 0);
        // A user's pick, through the keyboard of the closed popup.
        popup.SetListIndexOnly(0);
        // Down arrow moves the selection from row 0 to row 1 and, being a user's pick, raises one
        // change.
        QTest::keyClick(&popup, Qt::Key_Down);
        QCOMPARE(popup.SelectedRowIndex(), 1);
        QCOMPARE(changes.count(), 1);
    }

    void theWheelChangesNoRow() {
        ProgramPopupMenu popup;
        Fill(popup, {1, 2, 3});
        popup.SetListIndexOnly(1);
        ProgramComboBox combo;
        combo.AddRow(QStringLiteral("Annual"));
        combo.AddRow(QStringLiteral("Conference"));
        combo.setCurrentIndex(0);
        QSignalSpy popupChanges(&popup, &ProgramPopupMenu::ChangeTriggered);
        QSignalSpy comboChanges(&combo, &ProgramComboBox::Change);
        for (QWidget* box : {static_cast<QWidget*>(&popup), static_cast<QWidget*>(&combo)}) {
            // A delta of (0,-120) is one wheel notch downward, sent straight to each box.
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
            // The event is left unaccepted, so Qt passes it on to the parent instead of the box
            // changing its row.
            QVERIFY(!wheel.isAccepted());
        }
        QCOMPARE(popup.SelectedRowIndex(), 1);
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(popupChanges.count() + comboChanges.count(), 0);
    }

    void popupSetListIndexOnlyRefusesAMissingRowAndStaysAudible() {
        ProgramPopupMenu popup;
        Fill(popup, {1, 2});
        // On a two-row popup, 2 and -2 both throw OutOfBoundsException. Only -1 and 0 to count-1
        // are accepted.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, popup.SetListIndexOnly(2));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, popup.SetListIndexOnly(-2));
        // The refused calls leave the change flag on, so the next setCurrentIndex is still heard.
        QVERIFY(popup.TriggerChangeEvent);
        QSignalSpy changes(&popup, &ProgramPopupMenu::ChangeTriggered);
        popup.setCurrentIndex(1);
        QCOMPARE(changes.count(), 1);
    }

    void selectRowTagValue_data() {
        QTest::addColumn<QList<QVariant>>("tags");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        // Each case gives the tags added in order, the value searched for, and the row index
        // expected.
        auto row = [](const char* name, QList<QVariant> tags, QVariant value, int expected) {
            QTest::newRow(name) << tags << value << expected;
        };
        // With duplicate tags the first match, at index 2, wins.
        row("first of two equal tags", {1, 2, 7, 4, 5, 7}, 7, 2);
        // Integer 2 matches real 2.0.
        row("integer equals real", {1, 2, 3}, 2.0, 1);
        // Text matching ignores case.
        row("text ignores case", {"Weekday", "WEEKEND", "Night"}, "weekend", 1);
        row("no match", {1, 2, 3}, 9, -1);
        // Number 2 does not match the text "2".
        row("number is not its text", {1, 2, 3}, "2", -1);
        row("empty popup", {}, 1, -1);
    }

    void selectRowTagValue() {
        QFETCH(QList<QVariant>, tags);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        // Int and double stay numbers and everything else becomes text, so the cases compare
        // integers, reals and texts as such.
        auto toVariant = [](const QVariant& v) -> Variant {
            if (v.typeId() == QMetaType::Int)
                return v.toInt();
            if (v.typeId() == QMetaType::Double)
                return v.toDouble();
            return v.toString();
        };
        ProgramPopupMenu popup;
        for (const QVariant& tag : tags)
            popup.AddRow(tag.toString(), toVariant(tag));
        // The last row is preselected so that an expected -1 shows a miss clearing the selection
        // rather than leaving it.
        if (popup.count() > 0)
            popup.SetListIndexOnly(popup.count() - 1);
        QSignalSpy changes(&popup, &ProgramPopupMenu::ChangeTriggered);
        popup.SelectRowTagValue(toVariant(value));
        QCOMPARE(popup.SelectedRowIndex(), expected);
        // The search raises no change and leaves the flag on.
        QCOMPARE(changes.count(), 0);
        QVERIFY(popup.TriggerChangeEvent);
    }

    void selectRowTagValueGoesThroughAnOverriddenSetListIndexOnly() {
        struct CountingPopup : ProgramPopupMenu {
            int calls = 0;
            void SetListIndexOnly(qint64 index) override {
                // Counts every call that reaches the override.
                ++calls;
                ProgramPopupMenu::SetListIndexOnly(index);
            }
        } popup;
        Fill(popup, {1, 2, 3});
        popup.SelectRowTagValue(3);
        // Finding tag 3 makes two calls through the virtual SetListIndexOnly, so an override sees
        // the search's index changes.
        QCOMPARE(popup.calls, 2);
    }

    void rowTagsAreKeptPerRowAndMissingRowsAreRefused() {
        ProgramPopupMenu popup;
        popup.AddRow(QStringLiteral("a"), 5);
        // A row added without a tag has a null tag.
        popup.AddRow(QStringLiteral("b"));
        QCOMPARE(popup.RowTag(0), Variant(5));
        QVERIFY(popup.RowTag(1).IsNull());
        popup.SetRowTag(1, QStringLiteral("x"));
        QCOMPARE(popup.RowTag(1), Variant("x"));
        // Reading the tag of a missing row throws OutOfBoundsException.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, popup.RowTag(2));
    }

    void comboBoxRaisesChangeAndTextChangedUnlessSilenced() {
        ProgramComboBox combo;
        combo.AddRow(QStringLiteral("Annual"));
        combo.AddRow(QStringLiteral("Conference"));
        // Adding rows leaves the combo box with no current row.
        QCOMPARE(combo.currentIndex(), -1);
        QSignalSpy changes(&combo, &ProgramComboBox::Change);
        QSignalSpy texts(&combo, &ProgramComboBox::TextChanged);
        // Typing into the editable box's line edit raises TextChanged.
        QTest::keyClick(combo.lineEdit(), Qt::Key_X);
        QCOMPARE(texts.count(), 1);
        combo.setCurrentIndex(1);
        QCOMPARE(changes.count(), 1);
        // Clearing EnableChangeEvent mutes Change for index changes, but TextChanged still rises
        // from 1 to 2.
        combo.EnableChangeEvent = false;
        combo.setCurrentIndex(0);
        QTest::keyClick(combo.lineEdit(), Qt::Key_Y);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(texts.count(), 2);
    }

    void comboBoxSetTextOnlyLeavesTextAndRowsAndRaisesNothing() {
        ProgramComboBox combo;
        combo.AddRow(QStringLiteral("Annual"));
        combo.setCurrentIndex(0);
        QSignalSpy changes(&combo, &ProgramComboBox::Change);
        QSignalSpy texts(&combo, &ProgramComboBox::TextChanged);
        // SetTextOnly with an empty string leaves "Annual" shown and the single row in place, and
        // raises neither signal.
        combo.SetTextOnly(QString());
        QCOMPARE(combo.currentText(), QStringLiteral("Annual"));
        QCOMPARE(combo.count(), 1);
        QCOMPARE(changes.count() + texts.count(), 0);
    }
};

PLENMOOR_TEST(TestSilentControls)
#include "TestSilentControls.moc"
