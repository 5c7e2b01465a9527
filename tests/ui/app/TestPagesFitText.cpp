// Every page at the window's opening size, on a term of 60 registrars with long names: no label and no list
// heading loses part of its text, in the pinned locale and in one whose dates are long.
#include "ShellTestSupport.h"
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "ui/controls/FittedLabel.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/SegmentedButton.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/pages/import/ImportStepCheckBox.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ShellTest;

namespace {

// Saves the default locale, installs the given one and restores the saved one on destruction, even
// when a failed QCOMPARE returns early.
class LocaleGuard {
public:
    // mLocale is initialised before the body runs, so it holds the default from before setDefault.
    explicit LocaleGuard(const QLocale& locale) : mLocale(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(mLocale); }

private:
    QLocale mLocale;
};

// The large term with long names, and a later term without a roster, which the Rosters page opens on.
void BuildLongNamesDocument() {
    // Prefixes every registrar's first and last name. The replace calls apply the same prefixes to
    // the quoted name strings held in each term's Participants, so the stored participants keep
    // matching the renamed registrars.
    TermFixtures::BuildLargeTermDocument();
    auto& db = Module_Database::DB();
    db.ExecuteSQL(QStringLiteral("UPDATE Registrars SET LastName = 'Featherstonehaugh-' || LastName, "
                                 "FirstName = 'Maximiliana-' || FirstName"));
    db.ExecuteSQL(
        QStringLiteral("UPDATE Terms SET Participants = replace(replace(Participants, "
                       "'\"Surname', '\"Featherstonehaugh-Surname'), '\"Given', '\"Maximiliana-Given')"));
    db.ExecuteSQL(QStringLiteral("INSERT INTO Terms (Year, TermNo, StartDate, EndDate) "
                                 "VALUES (2099, 4, '2099-09-28', '2099-12-27')"));
}

// What of the page's visible texts is cut: "name: text (needs n, has m)".
QStringList CutTexts(QWidget* page) {
    // Collects one line per control whose text needs more room than it has.
    QStringList cut;
    // Records only when the need strictly exceeds the room; an exact fit passes.
    const auto note = [&cut](const QObject* control, const QString& text, int needs, int has) {
        if (needs > has)
            cut << QStringLiteral("%1: %2 (needs %3, has %4)")
                       .arg(control->objectName(), text)
                       .arg(needs)
                       .arg(has);
    };
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // Empty labels and labels not visible to the page, such as those on hidden tabs, are
        // skipped.
        if (label->text().isEmpty() || !label->isVisibleTo(page))
            continue;
        const QRect box = label->contentsRect();
        // A wrapped label is measured by the height its text needs when wrapped to the box's
        // width.
        if (label->wordWrap()) {
            const QRect needed =
                QFontMetrics(label->font()).boundingRect(box, Qt::TextWordWrap, label->text());
            note(label, label->text(), needed.height(), box.height());
        } else if (auto* fitted = qobject_cast<FittedLabel*>(label)) {
            // An elided FittedLabel gets a need of box width + 1 so it is always recorded; a need
            // of 0 records nothing. The second check measures in ShownFont, which may differ from
            // the label's font.
            note(label, label->text(), fitted->Elided() ? box.width() + 1 : 0, box.width());
            note(label, label->text(), QFontMetrics(fitted->ShownFont()).horizontalAdvance(label->text()),
                 box.width());
        } else {
            note(label, label->text(), QFontMetrics(label->font()).horizontalAdvance(label->text()),
                 box.width());
        }
    }
    for (QHeaderView* header : page->findChildren<QHeaderView*>()) {
        // Only visible horizontal headers that have a model are measured.
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(page) || !header->model())
            continue;
        // The style's header margin is added on both sides of the text before comparing with the
        // section size.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (text.trimmed().isEmpty() || header->isSectionHidden(section))
                continue;
            // Uses the model's FontRole font when it gives one, otherwise the header's own font.
            const QVariant font = header->model()->headerData(section, Qt::Horizontal, Qt::FontRole);
            const QFont shown = font.isValid() ? font.value<QFont>() : header->font();
            note(header->parentWidget(), text, QFontMetrics(shown).horizontalAdvance(text) + 2 * margin,
                 header->sectionSize(section));
        }
    }
    return cut;
}

// Repeats passes until one pass ticks nothing, so steps that only become visible after another is
// ticked are also ticked.
void TickEveryStep(QWidget* page) {
    for (bool ticked = true; ticked;) {
        ticked = false;
        for (ImportStepCheckBox* step : page->findChildren<ImportStepCheckBox*>()) {
            if (step->isVisibleTo(page) && !step->isChecked()) {
                step->click();
                ticked = true;
            }
        }
    }
}

} // namespace

class TestPagesFitText : public QObject {
    Q_OBJECT

private slots:
    // The pinned row keeps the current default locale; the other uses the C locale.
    void everyPageShowsItsTextsWhole_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("pinned") << QLocale();
        QTest::newRow("long dates") << QLocale::c();
    }

    // The guard is built before the fixture, so the locale is restored only after the fixture is
    // destroyed.
    void everyPageShowsItsTextsWhole() {
        QFETCH(QLocale, locale);
        LocaleGuard restore(locale);
        Fixture f;
        f.Start();
        BuildLongNamesDocument();
        QStringList cut;
        const auto check = [&cut](QWidget* page, const QString& where) {
            // Lets pending layout events run so that sizes are settled before they are measured.
            QApplication::processEvents();
            for (const QString& text : CutTexts(page))
                cut << where + QStringLiteral(" ") + text;
        };
        SegmentedButton* bar = f.window()->NavigationSegmentedButton();
        for (int segment = 0; segment < bar->SegmentCount(); ++segment) {
            QTest::mouseClick(bar->SegmentButton(segment), Qt::LeftButton);
            QWidget* page = f.window()->CurrentPage();
            // Every page must span the full opening width of 1100.
            QCOMPARE(page->size(), QSize(1100, page->height()));
            const QString name = page->objectName();
            check(page, name);
            // The import tabs with every step ticked, so that their lists and counts show.
            for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    tabs->setCurrentIndex(tab);
                    TickEveryStep(page);
                    check(page, name + QStringLiteral(" tab ") + tabs->tabText(tab));
                }
            }
            // The Rosters page is checked in two stages. The action button leads to the Start
            // stage with its participants. Choosing term 0 then leads to the Export stage, whose
            // list has one column for each of the 60 registrars.
            if (auto* rosters = qobject_cast<cc_Rosters*>(page)) {
                rosters->btn_Action()->click();
                QCOMPARE(rosters->CurrentStage(), cc_Rosters::Stages::Start);
                check(page, name + QStringLiteral(" participants"));
                rosters->pum_Term()->setCurrentIndex(0);
                QCOMPARE(rosters->CurrentStage(), cc_Rosters::Stages::Export);
                QCOMPARE(rosters->lb_Registrars()->ColumnCount(), 60);
                check(page, name + QStringLiteral(" roster"));
            }
        }
        // Every cut found on every page is reported in one failure, one per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

PLENMOOR_TEST(TestPagesFitText)
#include "TestPagesFitText.moc"
