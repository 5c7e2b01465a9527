/*
 * Writes a shift rule as compact JSON, reads one back into four numbers by streaming parser
 * events, and deletes a shift together with every stored rule naming it. The reader tracks nesting
 * depth and a pointer to the field chosen by the last top-level key, so only values directly under
 * the root object land in ShiftRuleValues. ReadShiftRuleText runs the reader and turns a parse
 * error or a non-object root into JSONException. The delete uses that reader to test each rule,
 * then drops both cached rule views after commit.
 */
#include "core/model/ShiftRuleText.h"

#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/base/Variant.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"

#include <nlohmann/json.hpp>

namespace Roster {

QString ShiftRuleText(qint64 shift1, qint64 shift2, std::optional<qint64> minSumLevel) {
    Dictionary rule;
    rule.Set(QStringLiteral("Shift1"), shift1);
    rule.Set(QStringLiteral("Shift2"), shift2);
    // A given level is written even when it is 0, and only an absent optional leaves the key out:
    // (3, 8, 2) gives Shift1 3, Shift2 8, MinSumLevel 2.
    if (minSumLevel)
        rule.Set(QStringLiteral("MinSumLevel"), *minSumLevel);
    return Json::Generate(rule);
}

namespace {

// Reads the top-level numbers of a rule object straight from the parser's events: a rule list reads
// thousands of these, and building a dictionary for each would cost more than the list itself.
class RuleReader : public nlohmann::json_sax<nlohmann::json> {
public:
    ShiftRuleValues values;
    bool isObject = false;
    QString error;

    // Every scalar becomes a number: null reads as 0 and true as 1, so such a key reads like a
    // missing one or like shift 1.
    bool null() override { return Put(0); }
    bool boolean(bool value) override { return Put(value ? 1 : 0); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(static_cast<qint64>(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        return Put(Variant(value).IntegerValue());
    }
    // Text and float values go through Variant's integer conversion, so a quoted number reads the
    // way Variant reads it elsewhere.
    bool string(string_t& value) override {
        return Put(
            Variant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))).IntegerValue());
    }
    bool binary(binary_t&) override { return Put(0); }
    // The root object sets isObject. A nested object or array at depth 1 first puts 0 into the
    // chosen field, so {"Shift1":[5]} reads Shift1 as 0 and the 5, at depth 2, is ignored.
    bool start_object(std::size_t) override {
        if (depth == 0)
            isObject = true;
        Put(0);
        ++depth;
        return true;
    }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        Put(0);
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    // Keys inside nested containers are ignored, so they can never redirect target to a top-level
    // field.
    bool key(string_t& value) override {
        if (depth == 1)
            target = Target(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error =
            QStringLiteral("Invalid JSON at position %1: %2").arg(position).arg(QString::fromUtf8(ex.what()));
        // Returning false makes the parser stop at the first error; the caller then reads error.
        return false;
    }

private:
    qint64* Target(const QString& key) {
        // Key names match case-insensitively, so "shift1" fills Shift1; any other key yields null
        // and its value is dropped.
        if (key.compare(QLatin1String("Shift1"), Qt::CaseInsensitive) == 0)
            return &values.Shift1;
        if (key.compare(QLatin1String("Shift2"), Qt::CaseInsensitive) == 0)
            return &values.Shift2;
        if (key.compare(QLatin1String("Shift3"), Qt::CaseInsensitive) == 0)
            return &values.Shift3;
        if (key.compare(QLatin1String("MinSumLevel"), Qt::CaseInsensitive) == 0)
            return &values.MinSumLevel;
        return nullptr;
    }
    // A value of a top-level key lands in its field; a later duplicate key wins, as in a dictionary.
    bool Put(qint64 value) {
        if (depth == 1 && target)
            *target = value;
        // Clearing target after each top-level value makes every key govern only its own value.
        if (depth == 1)
            target = nullptr;
        return true;
    }

    int depth = 0;
    qint64* target = nullptr;
};

} // namespace

ShiftRuleValues ReadShiftRuleText(const QString& text) {
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    RuleReader reader;
    // The parser's boolean result is not used; a failure is detected through the error the reader
    // recorded.
    nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &reader);
    if (!reader.error.isEmpty())
        throw JSONException(reader.error);
    // A root array or scalar parses without error but leaves isObject false, so a text such as 5
    // is refused here.
    if (!reader.isObject)
        throw JSONException(QStringLiteral("A shift rule is not a JSON object"));
    return reader.values;
}

namespace {

// An empty text reads as all zeros, so it names only shift 0.
bool RuleNamesShift(const QString& text, qint64 shiftID) {
    try {
        return ReadShiftRuleText(text).NamesShift(shiftID);
    } catch (const JSONException&) {
        return false;
    }
}

} // namespace

void DeleteShiftWithRules(qint64 shiftID) {
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    db.ExecuteSQL(QStringLiteral("DELETE FROM Shifts WHERE Shift_ID = ?"), {shiftID});
    // Every rule row is read and tested in code, because the shift ids sit inside the JSON text
    // rather than in columns.
    const RowSet rules =
        db.SelectSQL(QStringLiteral("SELECT Rule_ID, Rule FROM ShiftRules ORDER BY Rule_ID"));
    for (const auto& row : rules.rows) {
        if (RuleNamesShift(row[1].StringValue(), shiftID))
            db.ExecuteSQL(QStringLiteral("DELETE FROM ShiftRules WHERE Rule_ID = ?"), {row[0]});
    }
    transaction.Commit();
    // The caches are dropped only after Commit returns, so a throw before it leaves them matching
    // the unchanged tables.
    DropMinSumLevelDict();
    DropCachedShiftRules();
}

} // namespace Roster
