// Column headings and widths given as design texts: fixed widths stay, star columns share the rest.
#include "TestRegistry.h"

#include "ui/controls/ListColumns.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

class TestListColumns : public QObject {
    Q_OBJECT

private slots:
    void starColumnsShareWhatTheFixedOnesLeaveAsTheListGrows() {
        QTableWidget list;
        // Neither a vertical scroll bar nor the row header takes width from the viewport, so the
        // star arithmetic below stays exact.
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.verticalHeader()->hide();
        ListColumns::SetHeadings(&list, QStringLiteral("Rule No\tShift 1\tShift 2\t "));
        // Numbers are fixed pixel widths, and each "*" column takes an equal part of what the
        // fixed columns leave.
        ListColumns::SetWidths(&list, QStringLiteral("50,*,*,20"));
        QCOMPARE(list.columnCount(), 4);
        QCOMPARE(list.horizontalHeaderItem(3)->text(), QStringLiteral(" "));
        // The test resizes the list between two widths: the fixed columns keep their widths, while
        // the star columns follow the list.
        for (int width : {400, 600}) {
            list.resize(width, 200);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            const int viewport = list.viewport()->width();
            QCOMPARE(list.columnWidth(0), 50);
            QCOMPARE(list.columnWidth(3), 20);
            // The remainder is split evenly, and any odd pixel leaves the two star columns at most
            // one apart.
            QVERIFY(qAbs(list.columnWidth(1) - list.columnWidth(2)) <= 1);
            // For a viewport 396 wide, 396 - 50 - 20 leaves 326, shared as 163 and 163.
            QCOMPARE(list.columnWidth(1) + list.columnWidth(2), viewport - 70);
        }
        // The user cannot drag a fixed column wider.
        QCOMPARE(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
};

PLENMOOR_TEST(TestListColumns)

#include "TestListColumns.moc"
