/*
 * Implements Variant, the loosely typed value of the documents, and its two containers. Dictionary
 * and VariantArray reach their contents through a shared pointer d, so copies of a handle share
 * one store, while Dictionary::Clone makes a separate one. Dictionary keeps entries in insertion
 * order and finds keys with Variant's own equality, which ignores case in text and mixes integers,
 * reals and booleans. Variant::Hash puts integers, integral reals and booleans of equal value, and
 * texts differing only in case, on the same hash, so the hash index DictionaryImpl builds follows
 * the same rules. The conversion methods turn any scalar into any other, reading text loosely
 * through LeadingNumber.
 */
#include "core/base/Variant.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

std::size_t HashText(const QString& text) {
    // Folds case per character so that lookups allocate nothing.
    std::size_t h = 1469598103934665603ull;
    for (QChar ch : text) {
        // Each UTF-16 unit is mixed in by xor and then multiply, so the order of the characters
        // changes the hash.
        h ^= ch.toCaseFolded().unicode();
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// A small dictionary (most are: a slot of the daily roster has two keys) is searched in order; a hash
// index is built once it grows past a few keys, and then answers alone.
struct DictionaryImpl {
    // Up to 8 entries are only scanned; the 9th Append builds the index over all of them.
    static constexpr std::size_t kScanned = 8;

    std::vector<Dictionary::Entry> entries;
    std::unordered_map<Variant, qsizetype, VariantHash> index;

    // Before the index exists keys are compared with ==, so the first equal entry wins; afterwards
    // the hash table answers alone.
    qsizetype IndexOf(const Variant& key) const {
        if (index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first == key)
                    return static_cast<qsizetype>(i);
            }
            return -1;
        }
        auto it = index.find(key);
        return it == index.end() ? -1 : it->second;
    }

    void Append(const Variant& key, const Variant& value) {
        entries.emplace_back(key, value);
        // Once built, the index takes each new key's position as it is appended.
        if (!index.empty()) {
            index.emplace(key, static_cast<qsizetype>(entries.size() - 1));
        } else if (entries.size() > kScanned) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                index.emplace(entries[i].first, static_cast<qsizetype>(i));
        }
    }
};

// ---- Dictionary

Dictionary::Dictionary() : d(std::make_shared<DictionaryImpl>()) {}

qsizetype Dictionary::Count() const {
    return static_cast<qsizetype>(d->entries.size());
}

bool Dictionary::HasKey(const Variant& key) const {
    return d->IndexOf(key) >= 0;
}

const Variant& Dictionary::Value(const Variant& key) const {
    const Variant* found = Find(key);
    if (!found)
        throw KeyNotFoundException(QStringLiteral("Key not found: ") + key.StringValue());
    return *found;
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
    const Variant* found = Find(key);
    return found ? *found : defaultValue;
}

const Variant* Dictionary::Find(const Variant& key) const {
    qsizetype i = d->IndexOf(key);
    return i < 0 ? nullptr : &d->entries[static_cast<std::size_t>(i)].second;
}

Variant* Dictionary::Find(const Variant& key) {
    qsizetype i = d->IndexOf(key);
    return i < 0 ? nullptr : &d->entries[static_cast<std::size_t>(i)].second;
}

void Dictionary::Set(const Variant& key, const Variant& value) {
    // An equal key already present keeps its original spelling and position, and only its value
    // changes: Set("NAME", 2) on a dictionary holding "Name" leaves the key "Name".
    if (Variant* found = Find(key)) {
        *found = value;
        return;
    }
    d->Append(key, value);
}

void Dictionary::Remove(const Variant& key) {
    qsizetype i = d->IndexOf(key);
    if (i < 0)
        throw KeyNotFoundException(QStringLiteral("Key not found: ") + key.StringValue());
    // Entries after the removed one move down one place, so their indexed positions are lowered to
    // match: removing position 2 of 10 turns positions 3–9 into 2–8.
    d->entries.erase(d->entries.begin() + i);
    if (d->index.empty())
        return;
    // Once built, the index is kept even when removals bring the count back to 8 or fewer.
    d->index.erase(key);
    for (auto& [k, position] : d->index) {
        if (position > i)
            --position;
    }
}

void Dictionary::Clear() {
    d->entries.clear();
    d->index.clear();
}

const Variant& Dictionary::Key(qsizetype index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Dictionary index out of bounds"));
    return d->entries[static_cast<std::size_t>(index)].first;
}

const Variant& Dictionary::ValueAt(qsizetype index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Dictionary index out of bounds"));
    return d->entries[static_cast<std::size_t>(index)].second;
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(d->entries.size());
    for (const auto& entry : d->entries)
        keys.push_back(entry.first);
    return keys;
}

std::vector<Variant> Dictionary::Values() const {
    std::vector<Variant> values;
    values.reserve(d->entries.size());
    for (const auto& entry : d->entries)
        values.push_back(entry.second);
    return values;
}

Dictionary Dictionary::Clone() const {
    // Copies this level's entries and index into a new store, so Set or Remove on either
    // dictionary leaves the other unchanged.
    Dictionary copy;
    *copy.d = *d;
    return copy;
}

std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const {
    // Iteration follows insertion order, which Json's Write uses for the order of members.
    return d->entries.cbegin();
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const {
    return d->entries.cend();
}

// ---- VariantArray

VariantArray::VariantArray() : d(std::make_shared<std::vector<Variant>>()) {}

VariantArray::VariantArray(std::initializer_list<Variant> values)
    : d(std::make_shared<std::vector<Variant>>(values)) {}

qsizetype VariantArray::Count() const {
    return static_cast<qsizetype>(d->size());
}

const Variant& VariantArray::At(qsizetype index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Array index %1 out of bounds").arg(index));
    return (*d)[static_cast<std::size_t>(index)];
}

Variant& VariantArray::At(qsizetype index) {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Array index %1 out of bounds").arg(index));
    return (*d)[static_cast<std::size_t>(index)];
}

void VariantArray::Set(qsizetype index, const Variant& value) {
    At(index) = value;
}
void VariantArray::Append(const Variant& value) {
    d->push_back(value);
}

void VariantArray::Insert(qsizetype index, const Variant& value) {
    // An index equal to Count is allowed here and appends.
    if (index < 0 || index > Count())
        throw OutOfBoundsException(QStringLiteral("Array index %1 out of bounds").arg(index));
    d->insert(d->begin() + index, value);
}

void VariantArray::RemoveAt(qsizetype index) {
    // Called only for its bounds check, which throws OutOfBoundsException before anything is
    // erased.
    At(index);
    d->erase(d->begin() + index);
}

void VariantArray::Clear() {
    d->clear();
}

std::vector<Variant>::const_iterator VariantArray::begin() const {
    return d->cbegin();
}
std::vector<Variant>::const_iterator VariantArray::end() const {
    return d->cend();
}
std::vector<Variant>::iterator VariantArray::begin() {
    return d->begin();
}
std::vector<Variant>::iterator VariantArray::end() {
    return d->end();
}

// ---- Variant

namespace {

// Reads the leading number of a text the way a loose numeric conversion does: "12abc" is 12, "abc" is 0.
double LeadingNumber(const QString& text) {
    // "  -12.5e3x" gives -12500, ".5" gives 0.5, "+" or "." gives 0, and "7e" gives 7, because an
    // exponent with no digits is left out.
    QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    bool digits = false;
    while (end < t.size() && t[end].isDigit()) {
        ++end;
        digits = true;
    }
    if (end < t.size() && t[end] == u'.') {
        ++end;
        while (end < t.size() && t[end].isDigit()) {
            ++end;
            digits = true;
        }
    }
    // A sign or point with no digit around it reads as 0.
    if (!digits)
        return 0;
    if (end < t.size() && (t[end] == u'e' || t[end] == u'E')) {
        qsizetype e = end + 1;
        if (e < t.size() && (t[e] == u'-' || t[e] == u'+'))
            ++e;
        if (e < t.size() && t[e].isDigit()) {
            while (e < t.size() && t[e].isDigit())
                ++e;
            end = e;
        }
    }
    return t.left(end).toDouble();
}

// A double that does not fit a 64-bit integer takes the nearest one instead of an undefined conversion;
// not-a-number reads as 0.
std::int64_t ClampToInteger(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    // 1e19 gives the largest int64, while in-range values truncate toward zero: 2.9 gives 2 and
    // -2.9 gives -2.
    if (value >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    // -2^63 is itself the smallest int64, so only values below it are clamped.
    if (value < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

std::int64_t Variant::IntegerValue() const {
    switch (GetType()) {
    case Type::Null:
        return 0;
    case Type::Boolean:
        return std::get<bool>(v) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(v);
    case Type::Double: {
        return ClampToInteger(std::get<double>(v));
    }
    case Type::String: {
        bool ok = false;
        // An exact integer text is read directly, so values above 2^53 keep every digit; anything
        // else goes through LeadingNumber, so "3.7" gives 3 and "12abc" gives 12.
        std::int64_t direct = std::get<QString>(v).trimmed().toLongLong(&ok);
        if (ok)
            return direct;
        return ClampToInteger(LeadingNumber(std::get<QString>(v)));
    }
    default:
        // Dictionaries and arrays end here, and DoubleValue and BooleanValue reach this throw for
        // them as well.
        throw TypeMismatchException(QStringLiteral("Type mismatch: a container is not a number"));
    }
}

double Variant::DoubleValue() const {
    switch (GetType()) {
    case Type::Double:
        return std::get<double>(v);
    case Type::String:
        return LeadingNumber(std::get<QString>(v));
    default:
        // Null reads as 0, and booleans as 1 or 0.
        return static_cast<double>(IntegerValue());
    }
}

bool Variant::BooleanValue() const {
    switch (GetType()) {
    case Type::Null:
        return false;
    case Type::Boolean:
        return std::get<bool>(v);
    case Type::String:
        // Only the text "true", in any case, is true; "1" and "yes" are false.
        return std::get<QString>(v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        // Numbers are true when nonzero, so 0.5 is true.
        return DoubleValue() != 0;
    }
}

QString Variant::StringValue() const {
    switch (GetType()) {
    case Type::Null:
        return {};
    case Type::Boolean:
        return std::get<bool>(v) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer:
        return QString::number(std::get<std::int64_t>(v));
    case Type::Double:
        // Fifteen significant digits: 0.1 gives "0.1", 1e20 gives "1e+20".
        return QString::number(std::get<double>(v), 'g', 15);
    case Type::String:
        return std::get<QString>(v);
    default:
        throw TypeMismatchException(QStringLiteral("Type mismatch: a container is not text"));
    }
}

QDate Variant::DateValue() const {
    if (!IsString())
        return {};
    // Only the first 10 characters count, so a text with a time after its yyyy-MM-dd part still
    // gives its date; any value that is not text gives an invalid date.
    return Module_Global::FromSQLDate(std::get<QString>(v).left(10));
}

Dictionary Variant::DictionaryValue() const {
    if (IsNull())
        throw NilObjectException(QStringLiteral("Nil object: expected a dictionary"));
    if (!IsDictionary())
        throw TypeMismatchException(QStringLiteral("Type mismatch: expected a dictionary"));
    return std::get<Dictionary>(v);
}

VariantArray Variant::ArrayValue() const {
    if (IsNull())
        throw NilObjectException(QStringLiteral("Nil object: expected an array"));
    if (!IsArray())
        throw TypeMismatchException(QStringLiteral("Type mismatch: expected an array"));
    return std::get<VariantArray>(v);
}

bool Variant::operator==(const Variant& other) const {
    Type a = GetType();
    Type b = other.GetType();
    // Null equals only Null; text never equals a number, so "1" == 1 is false.
    if (a == Type::Null || b == Type::Null)
        return a == b;
    if (a == Type::String && b == Type::String)
        return std::get<QString>(v).compare(std::get<QString>(other.v), Qt::CaseInsensitive) == 0;
    if (a == Type::Dictionary && b == Type::Dictionary)
        return std::get<Dictionary>(v).IsSameAs(std::get<Dictionary>(other.v));
    if (a == Type::Array && b == Type::Array)
        return std::get<VariantArray>(v).IsSameAs(std::get<VariantArray>(other.v));
    bool aNumber = a == Type::Integer || a == Type::Double || a == Type::Boolean;
    bool bNumber = b == Type::Integer || b == Type::Double || b == Type::Boolean;
    // Booleans count as 1 and 0, so true == 1 and 3 == 3.0 both hold; a real on either side makes
    // the comparison in doubles.
    if (aNumber && bNumber) {
        if (a == Type::Double || b == Type::Double)
            return DoubleValue() == other.DoubleValue();
        return IntegerValue() == other.IntegerValue();
    }
    return false;
}

std::size_t Variant::Hash() const {
    switch (GetType()) {
    case Type::Null:
        return 0;
    case Type::Boolean:
    case Type::Integer:
        return std::hash<std::int64_t>()(IntegerValue());
    case Type::Double: {
        double value = std::get<double>(v);
        // Integral reals below 9e18 in size hash as the matching integer, so 3.0 and 3, which
        // compare equal, land in the same bucket.
        if (std::trunc(value) == value && std::abs(value) < 9.0e18)
            return std::hash<std::int64_t>()(static_cast<std::int64_t>(value));
        return std::hash<double>()(value);
    }
    case Type::String:
        return HashText(std::get<QString>(v));
    case Type::Dictionary:
        // Containers hash by Identity() alone.
        return std::hash<const void*>()(std::get<Dictionary>(v).Identity());
    case Type::Array:
        return std::hash<const void*>()(std::get<VariantArray>(v).Identity());
    }
    return 0;
}
