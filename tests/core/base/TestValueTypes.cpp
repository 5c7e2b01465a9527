// Dictionary, VariantArray and the JSON texts every stored roster goes through.
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/base/Variant.h"

#include <QTest>

// Qt test slots, each run by QTest as its own case; each slot ending in _data feeds rows to the
// slot of the same name without that suffix.
class TestValueTypes : public QObject {
    Q_OBJECT
private slots:
    // A key matches without regard to case, and a Set on a key already present keeps its first
    // spelling and its place, so three Sets of two keys leave a count of two with "Shift_ID"
    // first.
    void dictionaryKeepsOrderAndIgnoresCase() {
        Dictionary d;
        d.Set("Shift_ID", 3);
        d.Set("AllocatedReg", Variant());
        d.Set("shift_id", 4); // same key: first spelling stays, value is replaced
        QCOMPARE(d.Count(), 2);
        QCOMPARE(d.Key(0).StringValue(), QString("Shift_ID"));
        QCOMPARE(d.Value("SHIFT_ID").IntegerValue(), 4);
        QVERIFY(d.HasKey("allocatedreg"));
        QVERIFY(d.Value("AllocatedReg").IsNull());
        QVERIFY(!d.HasKey("Missing"));
        // Value throws on an absent key, while Lookup returns the fallback it is given, so code
        // that may meet a missing key has to use Lookup.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, d.Value("Missing"));
        QCOMPARE(d.Lookup("Missing", 7).IntegerValue(), 7);
        QVERIFY(d.Lookup("AllocatedReg", 7).IsNull()); // a stored null is not a missing key
    }

    // The integer 5 and the text "5" are two keys, yet the real 5.0 finds the integer key, in line
    // with Variant(3) == Variant(3.0) further down.
    void integerAndTextKeysAreDistinct() {
        Dictionary d;
        d.Set(5, "five");
        d.Set("5", "text five");
        QCOMPARE(d.Count(), 2);
        QCOMPARE(d.Value(5).StringValue(), QString("five"));
        QCOMPARE(d.Value(5.0).StringValue(), QString("five"));
    }

    // Removing the second of six keys moves each later key down one place, so the key that was at
    // index 2 is now at index 1, and every remaining value is still found under its own key.
    void removeKeepsTheRestFindable() {
        Dictionary d;
        for (int i = 0; i < 6; ++i)
            d.Set(QString("2026-01-0%1").arg(i + 1), i);
        d.Remove("2026-01-02");
        QCOMPARE(d.Count(), 5);
        QCOMPARE(d.Key(1).StringValue(), QString("2026-01-03"));
        for (int i : {0, 2, 3, 4, 5})
            QCOMPARE(d.Value(QString("2026-01-0%1").arg(i + 1)).IntegerValue(), i);
        // Removing a key that is no longer there throws rather than doing nothing.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, d.Remove("2026-01-02"));
    }

    // A dictionary of a few keys is searched in order, a larger one through an index: the answers are the
    // same at every size, across the size where the index is built.
    void manyKeysBehaveAsFew() {
        // Sizes 3 and 8 lie on one side of the size where the index is built, 9 and 40 on the
        // other, and every size runs the same checks.
        for (int size : {3, 8, 9, 40}) {
            Dictionary d;
            for (int i = 0; i < size; ++i)
                d.Set(QString("Key%1").arg(i), i);
            // "KEY0" matches "Key0" regardless of case, so the count stays at size and only the
            // value changes, to -1.
            d.Set("KEY0", -1);
            QCOMPARE(d.Count(), size);
            QCOMPARE(d.Key(0).StringValue(), QString("Key0"));
            QCOMPARE(d.Value("key0").IntegerValue(), -1);
            const QString middle = QString("Key%1").arg(size / 2);
            // A removal under the upper-case spelling must leave the index consistent, which the
            // lookups under a third spelling, "kEy", then check.
            d.Remove(middle.toUpper());
            QCOMPARE(d.Count(), size - 1);
            QVERIFY(!d.HasKey(middle));
            for (int i = 1; i < size; ++i) {
                if (i != size / 2)
                    QCOMPARE(d.Value(QString("kEy%1").arg(i)).IntegerValue(), i);
            }
            d.Set(middle, 99); // back, at the end
            QCOMPARE(d.Key(d.Count() - 1).StringValue(), middle);
            // Clone gives an independent dictionary: a key added to d afterwards is absent from
            // the copy, and the copy still holds the value 99.
            const Dictionary copy = d.Clone();
            d.Set("Extra", 1);
            QVERIFY(!copy.HasKey("extra"));
            QCOMPARE(copy.Value(middle.toLower()).IntegerValue(), 99);
            // After Clear the dictionary can be used again, and lookups on new keys still ignore
            // case.
            d.Clear();
            QVERIFY(!d.HasKey("Key1"));
            d.Set("a", 1);
            QCOMPARE(d.Value("A").IntegerValue(), 1);
        }
    }

    // A dictionary put in a VariantArray is shared, not copied: a Set through the dictionary read
    // back from the array shows in the original, and only Clone breaks the sharing.
    void containersAreSharedByReference() {
        Dictionary participant;
        VariantArray registrars;
        registrars.Append(participant);
        Dictionary sameObject = registrars.At(0).DictionaryValue();
        sameObject.Set("Level", 3);
        QCOMPARE(participant.Value("Level").IntegerValue(), 3);
        QVERIFY(Variant(participant) == registrars.At(0));
        Dictionary copy = participant.Clone();
        copy.Set("Level", 4);
        QCOMPARE(participant.Value("Level").IntegerValue(), 3);
        // The array holds one element, so index 1 is past the end and At throws
        // OutOfBoundsException.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, registrars.At(1));
    }

    void variantConversions_data() {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << Variant() << qint64(0) << QString();
        QTest::newRow("integer") << Variant(42) << qint64(42) << QString("42");
        // IntegerValue drops the fraction, so 2.9 reads as 2, while StringValue keeps "2.9".
        QTest::newRow("real truncates") << Variant(2.9) << qint64(2) << QString("2.9");
        QTest::newRow("numeric text") << Variant("12") << qint64(12) << QString("12");
        // Text reads as the integer of its leading digits, so "7 days" gives 7, and text with no
        // leading digits gives 0.
        QTest::newRow("leading digits") << Variant("7 days") << qint64(7) << QString("7 days");
        QTest::newRow("no digits") << Variant("OFF") << qint64(0) << QString("OFF");
    }
    void variantConversions() {
        QFETCH(Variant, value);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QCOMPARE(value.IntegerValue(), integer);
        QCOMPARE(value.StringValue(), text);
    }

    // Text compares without regard to case, and an integer equals the same value as a real, but
    // null differs from 0 and the text "3" differs from the integer 3.
    void variantEquality() {
        QVERIFY(Variant("Annual Leave") == Variant("ANNUAL LEAVE"));
        QVERIFY(Variant(3) == Variant(3.0));
        QVERIFY(Variant() == Variant());
        QVERIFY(Variant() != Variant(0));
        QVERIFY(Variant("3") != Variant(3));
        // A null asked for a dictionary throws NilObjectException, and an integer asked for an
        // array throws TypeMismatchException, so the exception type tells a null apart from a
        // wrong type.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Variant().DictionaryValue());
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, Variant(3).ArrayValue());
    }

    // Generate writes keys in insertion order ("b" before "a") with no spaces, and writes a stored
    // null as null.
    void compactJsonIsExact() {
        Dictionary slot;
        slot.Set("Shift_ID", 3);
        slot.Set("AllocatedReg", Variant());
        QCOMPARE(Json::Generate(slot), QString(R"({"Shift_ID":3,"AllocatedReg":null})"));

        Dictionary mixed;
        mixed.Set("b", VariantArray{1, 2.5, true, "x\"y\\z\n"});
        mixed.Set("a", Dictionary());
        mixed.Set("c", VariantArray());
        // A whole real keeps its decimal point, 2.0 rather than 2, so it reads back as a real;
        // quotes, backslashes and newlines in text are escaped.
        mixed.Set("d", 2.0);
        QCOMPARE(Json::Generate(mixed),
                 QString("{\"b\":[1,2.5,true,\"x\\\"y\\\\z\\n\"],\"a\":{},\"c\":[],\"d\":2.0}"));
    }

    // For Generate to give back the input byte for byte, Parse must keep key order, key spelling,
    // integers beyond a double's precision, and the distinction between Integer and Double.
    void parseAndWriteRoundTrip() {
        const QString text =
            R"({"2026-02-03":[{"Shift_ID":12,"AllocatedReg":null},{"Shift_ID":2,"AllocatedReg":5}],)"
            R"("Zeta":{"Name":"Ünïcode ✓","Level":-3,"Big":9007199254740993,"Rate":0.1},"alpha":[]})";
        Variant parsed = Json::Parse(text);
        QCOMPARE(Json::Generate(parsed), text);
        Dictionary root = parsed.DictionaryValue();
        QCOMPARE(root.Key(0).StringValue(), QString("2026-02-03"));
        // Key 2 is "alpha": keys keep their input order, and "alpha" is not sorted ahead of
        // "Zeta".
        QCOMPARE(root.Key(2).StringValue(), QString("alpha"));
        Dictionary zeta = root.Value("zeta").DictionaryValue();
        QCOMPARE(zeta.Value("BIG").GetType(), Variant::Type::Integer);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so only reading it as
        // an integer keeps its last digit.
        QCOMPARE(zeta.Value("Big").IntegerValue(), Q_INT64_C(9007199254740993));
        QCOMPARE(zeta.Value("rate").GetType(), Variant::Type::Double);
        Dictionary slot = root.Value("2026-02-03").ArrayValue().At(0).DictionaryValue();
        QVERIFY(slot.HasKey("allocatedreg"));
        QVERIFY(slot.Value("AllocatedReg").IsNull());
        // The expanded form reads back to the same compact text.
        QCOMPARE(Json::Generate(Json::Parse(Json::GenerateExpanded(parsed))), text);
    }

    void invalidJsonRaises_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("truncated") << QString(R"({"a":1)");
        QTest::newRow("trailing garbage") << QString(R"({"a":1} x)");
        // Only double-quoted strings are JSON, so every one of the four rows must throw
        // JSONException.
        QTest::newRow("single quotes") << QString("{'a':1}");
    }
    void invalidJsonRaises() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(JSONException, Json::Parse(text));
    }
};

PLENMOOR_TEST(TestValueTypes)
#include "TestValueTypes.moc"
