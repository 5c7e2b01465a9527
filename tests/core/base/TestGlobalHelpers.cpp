// The shared helpers, mostly as tables of cases.
#include "HookGuard.h"
#include "TestRegistry.h"

#include "core/base/Clock.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Pictures.h"
#include "core/document/FileTypes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace Module_Global;

namespace {

// Pins the default locale for the guard's lifetime.
class LocaleGuard : public HookGuard {
public:
    // The lambda captures the default locale before it is replaced, so the guard restores that
    // earlier locale and not the pinned one.
    explicit LocaleGuard(const QLocale& locale)
        : HookGuard([previous = QLocale()] { QLocale::setDefault(previous); }) {
        QLocale::setDefault(locale);
    }
};

} // namespace

class TestGlobalHelpers : public QObject {
    Q_OBJECT
private slots:
    // EncodeCSV always wraps the value in double quotes and doubles any quote inside it, as a"b
    // becomes "a""b". Commas and newlines need only the wrapping. Empty text becomes a lone pair
    // of quotes.
    void encodeCSV_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("quote inside") << "a\"b"
                                      << "\"a\"\"b\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("comma and newline only wrapped") << "x,y\nz"
                                                        << "\"x,y\nz\"";
    }
    void encodeCSV() {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeCSV(value), encoded);
    }

    // ParameterStringify joins name=value pairs with &, percent-encoding spaces, = and & in names
    // and values alike. Values beyond the last name are dropped, and no names give empty text.
    void parameterStringify_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("query");
        QTest::newRow("two pairs") << QStringList{"country", "year"} << QStringList{"AU", "2026"}
                                   << "country=AU&year=2026";
        QTest::newRow("one pair") << QStringList{"a"} << QStringList{"b"} << "a=b";
        QTest::newRow("empty value") << QStringList{"location"} << QStringList{""} << "location=";
        QTest::newRow("encoded") << QStringList{"q x"} << QStringList{"a=b&c d"} << "q%20x=a%3Db%26c%20d";
        QTest::newRow("none") << QStringList{} << QStringList{} << "";
        QTest::newRow("extra values ignored") << QStringList{"a"} << QStringList{"1", "2"} << "a=1";
    }
    void parameterStringify() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QString, query);
        QCOMPARE(ParameterStringify(names, values), query);
    }

    // Fewer values than names is the opposite case to extra values: instead of being ignored, it
    // throws OutOfBoundsException.
    void parameterStringifyNeedsAValuePerName() {
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, ParameterStringify({"a", "b"}, {"1"}));
    }

    // DaysTo counts calendar days and goes negative when the second date is earlier. In leap year
    // 2028, 1 Feb to 1 Mar gives 29.
    void daysTo_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("days");
        QTest::newRow("same day") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << qint64(0);
        QTest::newRow("backwards") << QDate(2026, 3, 1) << QDate(2026, 2, 28) << qint64(-1);
        QTest::newRow("leap year") << QDate(2028, 2, 1) << QDate(2028, 3, 1) << qint64(29);
        // Spans the April daylight-saving change in Sydney: still whole calendar days.
        QTest::newRow("across DST") << QDate(2026, 4, 1) << QDate(2026, 4, 30) << qint64(29);
    }
    // The date-time form must give the same count, so it compares calendar dates and ignores the
    // clock. From 23:30 on 1 April to 00:10 on 30 April, Sydney time, is 28 days and 40 minutes,
    // yet the answer is 29. On the same day, 23:30 to 00:10 still gives 0.
    void daysTo() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, days);
        QCOMPARE(DaysTo(from, to), days);
        QCOMPARE(DaysTo(QDateTime(from, QTime(23, 30), QTimeZone("Australia/Sydney")),
                        QDateTime(to, QTime(0, 10), QTimeZone("Australia/Sydney"))),
                 days);
    }

    // DayFromDayOfWeek maps 1 to 7 onto Sunday to Saturday and gives empty text for 0 and 8.
    // DayOfWeek likewise counts Sunday as 1 and Saturday as 7.
    void weekdays() {
        const QStringList names = {"",         "Sunday", "Monday",   "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday", ""};
        for (int i = 0; i <= 8; ++i)
            QCOMPARE(DayFromDayOfWeek(i), names[i]);
        QCOMPARE(DayOfWeek(QDate(2026, 12, 13)), 1); // a Sunday
        QCOMPARE(DayOfWeek(QDate(2026, 12, 12)), 7); // a Saturday
    }

    // FromSQLDate accepts only four-digit year, two-digit month and day separated by hyphens,
    // naming a real date. Slashes, single digits, a time part, 30 February or empty text all give
    // an invalid date. SQLDate pads years below 1000 to four digits and gives empty text for an
    // invalid date.
    void datesAsText() {
        QCOMPARE(SQLDate(QDate(2026, 2, 3)), QString("2026-02-03"));
        QCOMPARE(FromSQLDate("2026-02-03"), QDate(2026, 2, 3));
        QVERIFY(!FromSQLDate("03/02/2026").isValid());
        QVERIFY(!FromSQLDate("2026-02-30").isValid());
        QVERIFY(!FromSQLDate("2026-2-3").isValid());
        QVERIFY(!FromSQLDate("2026-02-03 10:00").isValid());
        QVERIFY(!FromSQLDate("").isValid());
        QCOMPARE(SQLDate(QDate(987, 12, 31)), QString("0987-12-31"));
        QCOMPARE(SQLDate(QDate()), QString());
        const QDate date(2026, 2, 3);
        QCOMPARE(ParseShortDate(ShortDate(date)), date);
        QCOMPARE(ParseShortDate(MediumDate(date)), date);
        QVERIFY(MediumDate(date).contains("Feb"));
        {
            // With the clock guard set to 15:45 on 12 December 2026, TodaysDate must drop the time
            // and give midnight of that day.
            ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(15, 45)));
            QCOMPARE(TodaysDate(), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
        }
    }

    // The medium date as each locale shows it, and read back from that text.
    void mediumDates_data() {
        // Each row is also read back through ParseMediumDate and ParseShortDate, so every shown
        // form must parse in the locale that produced it.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_AU") << "en_AU" << QDate(2024, 2, 5) << "5 Feb 2024";
        QTest::newRow("en_AU June") << "en_AU" << QDate(2024, 6, 1) << "1 June 2024";
        QTest::newRow("en_AU September") << "en_AU" << QDate(2024, 9, 30) << "30 Sept 2024";
        QTest::newRow("en_GB, no leading zero beside dd/MM/yyyy")
            << "en_GB" << QDate(2024, 2, 5) << "5 Feb 2024";
        QTest::newRow("en_GB September") << "en_GB" << QDate(2024, 9, 3) << "3 Sept 2024";
        QTest::newRow("en_IE") << "en_IE" << QDate(2024, 2, 5) << "5 Feb 2024";
        QTest::newRow("en_ZA, two digits as its long date has them")
            << "en_ZA" << QDate(2024, 2, 5) << "05 Feb 2024";
        QTest::newRow("en_US") << "en_US" << QDate(2024, 2, 5) << "Feb 5, 2024";
        QTest::newRow("en_US December") << "en_US" << QDate(2024, 12, 25) << "Dec 25, 2024";
        QTest::newRow("en_CA") << "en_CA" << QDate(2024, 9, 5) << "Sept 5, 2024";
        QTest::newRow("C") << "C" << QDate(2024, 2, 5) << "5 Feb 2024";
        QTest::newRow("de_DE") << "de_DE" << QDate(2024, 2, 5) << "05. Feb. 2024";
        QTest::newRow("de_DE March, not abbreviated") << "de_DE" << QDate(2024, 3, 5) << "05. März 2024";
        QTest::newRow("de_DE May") << "de_DE" << QDate(2024, 5, 1) << "01. Mai 2024";
        QTest::newRow("de_DE June") << "de_DE" << QDate(2024, 6, 30) << "30. Juni 2024";
        QTest::newRow("de_DE September") << "de_DE" << QDate(2024, 9, 2) << "02. Sept. 2024";
        QTest::newRow("de_AT January") << "de_AT" << QDate(2024, 1, 5) << "05. Jän. 2024";
        QTest::newRow("de_CH") << "de_CH" << QDate(2024, 12, 5) << "05. Dez. 2024";
        QTest::newRow("fr_FR") << "fr_FR" << QDate(2024, 2, 5) << "05 févr. 2024";
        QTest::newRow("fr_FR August") << "fr_FR" << QDate(2024, 8, 15) << "15 août 2024";
        QTest::newRow("nl_NL") << "nl_NL" << QDate(2024, 3, 5) << "05 mrt. 2024";
        QTest::newRow("es_ES, words between the fields left out")
            << "es_ES" << QDate(2024, 2, 5) << "5 feb 2024";
        QTest::newRow("pt_BR") << "pt_BR" << QDate(2024, 2, 5) << "05 fev. 2024";
        QTest::newRow("sv_SE") << "sv_SE" << QDate(2024, 2, 5) << "05 feb. 2024";
        QTest::newRow("da_DK, 'den' goes with the weekday")
            << "da_DK" << QDate(2024, 2, 5) << "05. feb. 2024";
        QTest::newRow("hu_HU, weekday last") << "hu_HU" << QDate(2024, 2, 5) << "2024. febr. 05.";
        QTest::newRow("ja_JP, month a number") << "ja_JP" << QDate(2024, 2, 5) << "2024年2月5日";
        QTest::newRow("sc_IT, the weekday's word goes with it")
            << "sc_IT" << QDate(2024, 2, 5) << "05 fre de su 2024";
    }
    // The locale is pinned only for the duration of this row, and the guard restores the previous
    // default when the row ends.
    void mediumDates() {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        LocaleGuard pinned{QLocale(locale)};
        QCOMPARE(MediumDate(date), shown);
        QCOMPARE(ParseMediumDate(shown), date);
        QCOMPARE(ParseShortDate(shown), date);
    }

    // Every day of a leap year, in each locale: the text reads back through both readers, and no two marks
    // of punctuation meet (as "05.Feb..2024" or "2024-feb.-05" would).
    void mediumDatesReadBack_data() {
        QTest::addColumn<QString>("locale");
        // This list adds en_IN, en_NZ, fr_CH and ru_RU beyond the fixed table. Those locales are
        // checked only by round trip and by the punctuation rule, not against expected text.
        for (const char* name : {"en_AU", "en_GB", "en_US", "en_CA", "en_IE", "en_IN", "en_NZ", "en_ZA",
                                 "C",     "de_DE", "de_AT", "de_CH", "fr_FR", "fr_CH", "nl_NL", "es_ES",
                                 "pt_BR", "sv_SE", "da_DK", "hu_HU", "ru_RU", "ja_JP"})
            QTest::newRow(name) << name;
    }
    void mediumDatesReadBack() {
        QFETCH(QString, locale);
        LocaleGuard pinned{QLocale(locale)};
        // The pattern matches any two dots, slashes or hyphens in a row, in any mix.
        static const QRegularExpression doubled(QStringLiteral("[./-]{2}"));
        // The loop ends when the date reaches 1 January 2025, so all 366 days of 2024 are covered,
        // including 29 February.
        for (QDate date(2024, 1, 1); date.year() == 2024; date = date.addDays(1)) {
            const QString shown = MediumDate(date);
            QVERIFY2(!doubled.match(shown).hasMatch(), qPrintable(shown));
            QCOMPARE(ParseMediumDate(shown), date);
            QCOMPARE(ParseShortDate(shown), date);
            // The short form must also read back through ParseShortDate for every day in each
            // locale.
            QCOMPARE(ParseShortDate(ShortDate(date)), date);
        }
    }

    // Index 0 and the Teal entry give their palette colours, and 21 gives white. Index 22 and the
    // out-of-range -1 both give black.
    void palettes() {
        QCOMPARE(DIstinctColor(0), QColor("#800000"));
        QCOMPARE(DIstinctColor(DistinctColorEnum::Teal), QColor("#469990"));
        QCOMPARE(DIstinctColor(21), QColor("#FFFFFF"));
        QCOMPARE(DIstinctColor(22), QColor("#000000"));
        QCOMPARE(DIstinctColor(-1), QColor("#000000"));
        using E = GenericButtonEnum;
        QCOMPARE(GenericButtonColor(E::Text, E::Hover), QColor("#000FF0"));
        QCOMPARE(GenericButtonColor(E::Fill, E::Normal), QColor("#EEEEEE"));
        QCOMPARE(GenericButtonColor(E::Hover, E::Normal), QColor("#000000"));
        QCOMPARE(GenericButtonColor(E::Border, E::Fill), QColor("#000000"));
        // ColorFromTransparencyARGB reads the top byte as transparency, so alpha is 255 minus it.
        // Here 0x40 gives 191, and 0x00 gives a fully opaque 255.
        QCOMPARE(ColorFromTransparencyARGB(0x40FF8000u), QColor(255, 128, 0, 255 - 0x40));
        QCOMPARE(ColorFromTransparencyARGB(0x00123456u).alpha(), 255);
    }

    // GetValue looks up the outer key, then the inner key, and the inner lookup ignores case, so
    // "name" finds "Name". A missing key at either level throws KeyNotFoundException. An outer
    // value that is not a dictionary, such as 3, throws TypeMismatchException.
    void getValueAndJson() {
        Dictionary inner;
        inner.Set("Name", "Night");
        Dictionary outer;
        outer.Set(7, inner);
        outer.Set("flat", 3);
        QCOMPARE(GetValue(outer, 7, "name").StringValue(), QString("Night"));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, GetValue(outer, 8, "Name"));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, GetValue(outer, 7, "Other"));
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, GetValue(outer, "flat", "Name"));
        // IsValidJSON accepts a complete array with nested objects and null, but rejects text that
        // stops partway.
        QVERIFY(IsValidJSON("[1, {\"a\": null}]"));
        QVERIFY(!IsValidJSON("[1, "));

        std::vector<qint64> target{1, 2};
        AppendArray(target, {3, 4});
        QCOMPARE(target, (std::vector<qint64>{1, 2, 3, 4}));
        // Appending a vector to itself must give 8 elements, the four present before the call
        // copied once each.
        AppendArray(target, target);
        QCOMPARE(target.size(), size_t(8));
    }

    // CenterPictureRect shrinks the picture to fit the area, keeping its aspect ratio, never
    // enlarges it, and centres the result. For 300x200 into 200x100, fitting the width gives
    // 200x133, which is too tall, so fitting the height gives 150x100 at x 25. For 100x400 into
    // 200x100, the quarter scale gives 25x100, and x = (200 - 25) / 2 = 87.5 is stored as 87.
    void centerPicture_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("fits") << QSize(200, 100) << QSize(50, 20) << QRect(75, 40, 50, 20);
        QTest::newRow("wide into square") << QSize(200, 200) << QSize(400, 100) << QRect(0, 75, 200, 50);
        QTest::newRow("tall into wide") << QSize(200, 100) << QSize(100, 400) << QRect(87, 0, 25, 100);
        QTest::newRow("wide, too tall after") << QSize(200, 100) << QSize(300, 200) << QRect(25, 0, 150, 100);
        QTest::newRow("tall into tall") << QSize(100, 200) << QSize(150, 600) << QRect(25, 0, 50, 200);
    }
    void centerPicture() {
        QFETCH(QSize, area);
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        QCOMPARE(CenterPictureRect(area.width(), area.height(), picture.width(), picture.height()), drawn);
    }

    // A null image draws nothing, so the centre stays white. The 50x20 red image then covers x 75
    // to 124, leaving x 74 white.
    void centerPictureDrawsTheImageAndNothingForNone() {
        QImage canvas(200, 100, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QImage red(50, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QPainter painter(&canvas);
        CenterPicture(painter, 200, 100, QImage());
        QCOMPARE(canvas.pixelColor(100, 50), QColor(Qt::white));
        CenterPicture(painter, 200, 100, red);
        painter.end();
        QCOMPARE(canvas.pixelColor(100, 50), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(74, 50), QColor(Qt::white));
    }

    // CentreWrapLines always returns two lines here. When the text fits, the second line is empty.
    // When the width fits only one word, the break falls between words. A word wider than the
    // width is kept whole on the first line.
    void centreWrapLines() {
        QFont font("DejaVu Sans");
        font.setPixelSize(12);
        QFontMetricsF metrics(font);
        const int wide = 1000;
        QCOMPARE(CentreWrapLines(metrics, "Night shift", wide), (QStringList{"Night shift", ""}));
        // One pixel more than "Weekend" lets that word fit alone but not with " day".
        const int oneWord = static_cast<int>(metrics.horizontalAdvance("Weekend") + 1);
        QCOMPARE(CentreWrapLines(metrics, "Weekend day shift", oneWord),
                 (QStringList{"Weekend", "day shift"}));
        QCOMPARE(CentreWrapLines(metrics, "Extraordinarily long", 5), (QStringList{"Extraordinarily", ""}));
    }

    // PlenmoorDatabase must return the same object on each call. DocumentExtension's length of 9
    // matches ".qvdblite" counted with its dot. Text's 17 extensions are the same ones its dialog
    // filter lists.
    void fileTypes() {
        FileTypes1::Initialize();
        const FileType& db = FileTypes1::PlenmoorDatabase();
        QCOMPARE(&db, &FileTypes1::PlenmoorDatabase());
        QCOMPARE(db.Extensions, QString(".qvdblite"));
        QCOMPARE(DocumentExtension().size(), 9);
        QVERIFY(db.IsRegistered());
        QVERIFY(!db.Imported);
        QVERIFY(FileTypes1::CSV().UTI.isEmpty());
        QVERIFY(FileTypes1::CSV().IsRegistered());
        QCOMPARE(ImageFileTypes::Jpeg().ExtensionList(), (QStringList{".jfif", ".jpe", ".jpeg", ".jpg"}));
        QCOMPARE(FileTypes1::Text().ExtensionList().size(), 17);
        QCOMPARE(DocFileTypes::Text().Extensions, FileTypes1::Text().Extensions);
        QCOMPARE(DocFileTypes::Pdf().MacType, QString("PDF "));
    }

    // A dialog names each type as a user reads it, with the patterns of all its extensions; the code
    // name that the desktop and the drop area know it by stays as it was.
    void fileTypeFilters_data() {
        QTest::addColumn<const FileType*>("type");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("codeName");
        // Both Text types share this filter, since they carry the same extensions.
        const QString text =
            "Plain text (*.asc *.ascii *.bas *.c *.class *.cp *.cpp *.h *.hp *.hpp *.i3 *.java "
            "*.m2 *.m3 *.mak *.text *.txt)";
        QTest::newRow("roster") << &FileTypes1::PlenmoorDatabase() << "Plenmoor roster (*.qvdblite)"
                                << "PlenmoorDatabase";
        QTest::newRow("csv") << &FileTypes1::CSV() << "CSV text (*.csv)"
                             << "csv";
        QTest::newRow("pdf") << &DocFileTypes::Pdf() << "PDF document (*.pdf)"
                             << "application/pdf";
        QTest::newRow("jpeg") << &ImageFileTypes::Jpeg() << "JPEG picture (*.jfif *.jpe *.jpeg *.jpg)"
                              << "image/jpeg";
        QTest::newRow("png") << &ImageFileTypes::Png() << "PNG picture (*.png)"
                             << "image/png";
        QTest::newRow("any") << &FileTypes1::Any() << "Any file (*.*)"
                             << "special/any";
        QTest::newRow("text") << &FileTypes1::Text() << text << "text/plain";
        QTest::newRow("document text") << &DocFileTypes::Text() << text << "text/plain";
    }
    // DialogFilter gives the readable name followed by one pattern per extension, in ExtensionList
    // order. ToString gives the code name instead.
    void fileTypeFilters() {
        QFETCH(const FileType*, type);
        QFETCH(QString, filter);
        QFETCH(QString, codeName);
        QCOMPARE(type->DialogFilter(), filter);
        QCOMPARE(type->ToString(), codeName);
    }

    // Each named picture must load as a non-null image. An unknown name gives a null image, and a
    // second request for it also gives null.
    void pictures() {
        for (const QImage& picture :
             {Pictures::iconadd(), Pictures::iconremove(), Pictures::iconcollection(),
              Pictures::icontrashcan(), Pictures::iconcalendar(), Pictures::rainbowtamsel(),
              Pictures::Plenmoorlogo(), Pictures::ExportRegistrars(), Pictures::CopyRegistrarData(),
              Pictures::RegistrarLeave(), Pictures::RegistrarLeaveSelectandCopy()})
            QVERIFY(!picture.isNull());
        QVERIFY(Pictures::Load("nosuchpicture").isNull());
        QVERIFY(Pictures::Load("nosuchpicture").isNull());
    }
};

PLENMOOR_TEST(TestGlobalHelpers)
#include "TestGlobalHelpers.moc"
