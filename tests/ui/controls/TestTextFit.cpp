// Texts fitted to boxes of fixed width: the small font, labels that step their font down and then elide,
// list headings that do the same, and elided list cells whose tooltip shows the whole text.
#include "TestRegistry.h"

#include "ui/controls/EditableListBox.h"
#include "ui/controls/FittedLabel.h"
#include "ui/controls/Fonts.h"
#include "ui/controls/ListColumns.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

// A name long enough to overflow both the 80-pixel label and the Name column of the 182-wide list,
// so each of those tests starts from an elided text.
const QString kLong = QStringLiteral("Featherstonehaugh-Worthington, Maximiliana");

// The tests' own measure of fit: the pixel width the text takes in the font, as QFontMetrics
// reports it. Every "fits" check below compares this number against a width.
int Advance(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

// The tooltip a hover at the point brings up, empty when none shows.
QString TipAt(QWidget* widget, const QPoint& at) {
    // Any earlier tooltip is hidden first, and the code waits until it is gone. Otherwise
    // isVisible() and text() could report the previous hover. If it never goes, the marker string
    // can match no expected tip, so the compare fails with a readable message.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(an earlier tooltip stays)");
    // The help event carries both the local point and its global position, and sendEvent delivers
    // it at once. The tooltip state can therefore be read on the next line.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Keeps the application font from construction and puts it back in the destructor. A test that
// calls QApplication::setFont then leaves it as found, even when a failing QCOMPARE returns early.
class AppFontGuard {
public:
    AppFontGuard() : mFont(QApplication::font()) {}
    ~AppFontGuard() { QApplication::setFont(mFont); }

private:
    QFont mFont;
};

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    // Three system fonts are tried: the current one, a 15-pixel one and a 13-point one. Each time
    // the small font must be strictly smaller and at least three quarters of the system size. For
    // 15 px, 15 * 3 / 4 is 11 in integer division, so the small font may be 11 to 14 pixels.
    void smallSystemIsSmallerThanSystem() {
        AppFontGuard restore;
        QFont pixels = QApplication::font();
        pixels.setPixelSize(15);
        QFont points = QApplication::font();
        points.setPointSizeF(13);
        for (const QFont& system : {QApplication::font(), pixels, points}) {
            QApplication::setFont(system);
            QCOMPARE(Fonts::System(), system);
            // QFontInfo resolves point and pixel fonts alike to pixels, so the two sizes are
            // compared in one unit.
            const int small = QFontInfo(Fonts::SmallSystem()).pixelSize();
            QVERIFY2(small < QFontInfo(system).pixelSize() && small >= QFontInfo(system).pixelSize() * 3 / 4,
                     qPrintable(system.toString()));
        }
    }

    void labelKeepsShrinksOrElidesItsText() {
        const QFont system = Fonts::System();
        const QFont bold = Fonts::Bold(system);
        const QFont small = Fonts::SmallSystem();
        const QString title = QStringLiteral("2027 Term 1 (1 Feb 2027 - 2 May 2027)");
        // Each case sets a font and a width derived from the title's advance. It then says whether
        // the shown font must differ from the set one (narrower) and whether the text must be cut
        // (elided).
        const struct {
            const char* name;
            QFont font;
            int width;
            bool narrower;
            bool elided;
        } cases[] = {
            {"fits", bold, Advance(bold, title), false, false},
            // Fits once narrower or smaller; bold stays bold.
            {"a little too wide", bold, (Advance(bold, title) + Advance(Fonts::Bold(small), title)) / 2, true,
             false},
            {"too wide even small", system, Advance(small, title) / 2, true, true},
        };
        // For the middle case the width is halfway between the bold and small-bold advances. If
        // bold needs 260 px and small bold 210 px, the width is 235: too narrow for bold, wide
        // enough for small bold, so the font changes but nothing is elided.
        for (const auto& c : cases) {
            FittedLabel label(title);
            label.setFont(c.font);
            label.resize(c.width, 20);
            QCOMPARE(label.text(), title);
            // The rule every case keeps: the shown text, measured in the shown font, fits the
            // label's width.
            QVERIFY2(Advance(label.ShownFont(), label.ShownText()) <= c.width, c.name);
            QCOMPARE(label.ShownFont().bold(), c.font.bold());
            QCOMPARE(label.ShownFont() != c.font, c.narrower);
            // The label never steps below the small font's pixel size. Below that it elides
            // instead.
            QVERIFY(QFontInfo(label.ShownFont()).pixelSize() >= QFontInfo(small).pixelSize());
            QCOMPARE(label.Elided(), c.elided);
            if (c.elided) {
                // An elided text ends in the ellipsis character, and what precedes it is a prefix
                // of the title. More than five characters must remain, so the label does not fall
                // back to a stub.
                QVERIFY(label.ShownText().endsWith(QChar(0x2026)));
                QVERIFY(title.startsWith(label.ShownText().chopped(1)));
                QVERIFY(label.ShownText().size() > 5);
            } else {
                QCOMPARE(label.ShownText(), title);
            }
        }
    }

    // A text that fits in the condensed face of the label's font at full size gets that face at full size:
    // the letters keep their height, where a smaller size of the normal face would shrink them.
    void labelNarrowsBeforeItShrinks() {
        const QString title = QStringLiteral("2027 Term 1 (1 Feb 2027 - 2 May 2027)");
        for (const QFont& font : {Fonts::System(), Fonts::Bold(Fonts::System())}) {
            QFont condensed = font;
            condensed.setStretch(QFont::SemiCondensed);
            const QFontInfo face(condensed);
            // The test is skipped unless the resolved face is a real condensed style of the same
            // family. A substituted family or a face without that style would make the width
            // comparison meaningless.
            if (!face.styleName().contains(QStringLiteral("Condensed")) ||
                face.family() != QFontInfo(font).family())
                QSKIP(qPrintable("no condensed face of " + QFontInfo(font).family() + " is installed"));
            // The width is exactly what the condensed face needs, which the next line checks is
            // less than the normal face needs. Only narrowing, not shrinking, can then keep the
            // whole title.
            const int width = Advance(condensed, title);
            QVERIFY(width < Advance(font, title));
            FittedLabel label(title);
            label.setFont(font);
            label.resize(width, 20);
            QCOMPARE(label.ShownText(), title);
            QCOMPARE(label.ShownFont().stretch(), int(QFont::SemiCondensed));
            QCOMPARE(QFontInfo(label.ShownFont()).styleName(), face.styleName());
            // Same pixel size as the set font: the letters kept their height.
            QCOMPARE(QFontInfo(label.ShownFont()).pixelSize(), QFontInfo(font).pixelSize());
            QCOMPARE(label.ShownFont().bold(), font.bold());
        }
    }

    // What is painted is the fitted text, right-aligned like the label, and the tooltip shows it whole.
    void labelPaintsTheFittedTextAndTellsTheWholeOne() {
        QWidget window;
        // Right-aligned and 80 pixels wide, the label cannot hold kLong, so it must elide.
        auto* label = new FittedLabel(kLong, &window);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, 0, 80, 20);
        // A plain QLabel with the same alignment and size is given the fitted text and font.
        // Comparing the two grabs pixel for pixel shows the label paints exactly what QLabel would
        // paint for that text.
        auto* reference = new QLabel(&window);
        reference->setAlignment(label->alignment());
        reference->setGeometry(0, 30, 80, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(label->Elided());
        reference->setText(label->ShownText());
        reference->setFont(label->ShownFont());
        QCOMPARE(label->grab().toImage(), reference->grab().toImage());

        // While elided, the tooltip is the whole text. A tooltip set on the label follows it after
        // a newline.
        QCOMPARE(TipAt(label, QPoint(40, 10)), kLong);
        label->setToolTip(QStringLiteral("Own tip"));
        QCOMPARE(TipAt(label, QPoint(40, 10)), kLong + QStringLiteral("\nOwn tip"));
        // Wide enough again: only its own tooltip, exactly.
        label->resize(Advance(label->font(), kLong) + 2, 20);
        QVERIFY(!label->Elided());
        QCOMPARE(label->ShownText(), kLong);
        QCOMPARE(TipAt(label, QPoint(40, 10)), QStringLiteral("Own tip"));
    }

    void headingsNarrowThenElide() {
        EditableListBox list;
        const QString shared = QStringLiteral("Shift Of The Pair");
        ListColumns::SetHeadings(&list, QStringLiteral("Rule No\t%1\tMin Combined Years\t ").arg(shared));
        ListColumns::SetWidths(&list, QStringLiteral("50,*,120,20"));
        QHeaderView* header = list.horizontalHeader();
        // The header margin counts on both sides: a heading fits when its advance is at most the
        // section width less twice this margin.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // A heading that keeps the header's font has no FontRole, so the header font stands in. A
        // heading given a smaller font carries it in FontRole.
        const auto fontOf = [&](int column) {
            const QVariant font = list.horizontalHeaderItem(column)->data(Qt::FontRole);
            return font.isValid() ? font.value<QFont>() : header->font();
        };
        // The shared column opens too narrow for its heading and then takes what a wider list leaves.
        list.resize(240, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // At 240 wide, column 1 is too narrow for its heading, so the item carries the whole
        // heading in ToolTipRole.
        QCOMPARE(list.horizontalHeaderItem(1)->data(Qt::ToolTipRole).toString(), shared);
        list.resize(600, 200);
        // QTRY waits because the star column takes its new width only after the resize has been
        // handled.
        QTRY_VERIFY(header->sectionSize(1) > 300);
        QCOMPARE(fontOf(1), header->font());
        QCOMPARE(header->sectionSize(3), 20);
        for (int column = 0; column < 4; ++column) {
            const QString text = list.horizontalHeaderItem(column)->text();
            QVERIFY2(Advance(fontOf(column), text) <= header->sectionSize(column) - 2 * margin,
                     qPrintable(text));
            QVERIFY(!list.horizontalHeaderItem(column)->data(Qt::ToolTipRole).isValid());
        }
        // "Rule No" fits 50 px in the header font, while "Min Combined Years" at 120 px needs a
        // smaller one.
        QCOMPARE(fontOf(0), header->font());
        QVERIFY(fontOf(2) != header->font());

        // Narrower than the small font needs: elided by the header, whole in its tooltip; wide again: as
        // designed.
        header->resizeSection(2, 50);
        QCOMPARE(list.horizontalHeaderItem(2)->data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Min Combined Years"));
        // Widened to 300, the section gets the header font back and loses the tooltip.
        header->resizeSection(2, 300);
        QCOMPARE(fontOf(2), header->font());
        QVERIFY(!list.horizontalHeaderItem(2)->data(Qt::ToolTipRole).isValid());
    }

    void elidedCellShowsItsWholeTextAsTooltip() {
        EditableListBox list;
        ListColumns::SetHeadings(&list, QStringLiteral(" \tName\tYear"));
        ListColumns::SetWidths(&list, QStringLiteral("20,*,40"));
        // Columns 0 and 2 are fixed at 20 and 40, which leaves the Name column too narrow for
        // kLong but wide enough for the two short names.
        list.resize(182, 200);
        list.AddRow({QString(), kLong, QStringLiteral("3")});
        list.AddRow({QString(), QStringLiteral("Lee, Al"), QStringLiteral("1")});
        list.AddRow({QString(), QStringLiteral("Ng, Bo"), QStringLiteral("2")});
        list.item(0, 1)->setToolTip(QStringLiteral("Part-time"));
        list.item(2, 1)->setToolTip(QStringLiteral("Part-time"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.columnWidth(0), 20);
        // The centre of the row's Name cell, in viewport coordinates, because the viewport is the
        // widget that receives the help event.
        const auto at = [&](int row) { return list.visualRect(list.model()->index(row, 1)).center(); };
        // The three rows cover the cases. An elided cell with its own tip gives the whole text, a
        // newline and the tip. A cell that fits with no tip gives nothing. A cell that fits with a
        // tip gives only the tip. Clearing row 0's tip then leaves just the whole text.
        QCOMPARE(TipAt(list.viewport(), at(0)), kLong + QStringLiteral("\nPart-time"));
        QCOMPARE(TipAt(list.viewport(), at(1)), QString());
        QCOMPARE(TipAt(list.viewport(), at(2)), QStringLiteral("Part-time"));
        list.item(0, 1)->setToolTip(QString());
        QCOMPARE(TipAt(list.viewport(), at(0)), kLong);
    }
};

PLENMOOR_TEST(TestTextFit)
#include "TestTextFit.moc"
