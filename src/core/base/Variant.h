// The dynamic value type of documents and JSON texts: null, Boolean, integer, real, text, and the two
// shared containers Dictionary and VariantArray.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class Variant;
struct DictionaryImpl;

// An insertion-ordered map whose text keys compare without regard to case. The first spelling of a key is
// kept, a later Set replaces the value. Copies share one map (reference semantics): a Dictionary is a
// handle, like an object reference.
class Dictionary {
public:
    Dictionary();

    qsizetype Count() const;
    bool HasKey(const Variant& key) const;
    // Throws KeyNotFoundException when the key is missing.
    const Variant& Value(const Variant& key) const;
    // The value, or the default when the key is missing (a stored null is returned as null).
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    // Pointer to the stored value, or nullptr when missing. Valid until the dictionary changes.
    const Variant* Find(const Variant& key) const;
    Variant* Find(const Variant& key);
    void Set(const Variant& key, const Variant& value);
    // Throws KeyNotFoundException when the key is missing.
    void Remove(const Variant& key);
    void Clear();

    const Variant& Key(qsizetype index) const;
    const Variant& ValueAt(qsizetype index) const;
    std::vector<Variant> Keys() const;
    std::vector<Variant> Values() const;

    // A new dictionary holding the same entries (values are not deep-copied).
    Dictionary Clone() const;

    using Entry = std::pair<Variant, Variant>;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // Identity: two handles of one map.
    bool IsSameAs(const Dictionary& other) const { return d == other.d; }
    const void* Identity() const { return d.get(); }

private:
    std::shared_ptr<DictionaryImpl> d;
};

// A growable list of values, shared by reference like Dictionary.
class VariantArray {
public:
    VariantArray();
    VariantArray(std::initializer_list<Variant> values);

    qsizetype Count() const;
    qsizetype LastIndex() const { return Count() - 1; }
    // Throw OutOfBoundsException for an index outside the array.
    const Variant& At(qsizetype index) const;
    Variant& At(qsizetype index);
    void Set(qsizetype index, const Variant& value);
    void Append(const Variant& value);
    void Insert(qsizetype index, const Variant& value);
    void RemoveAt(qsizetype index);
    void Clear();

    std::vector<Variant>::const_iterator begin() const;
    std::vector<Variant>::const_iterator end() const;
    std::vector<Variant>::iterator begin();
    std::vector<Variant>::iterator end();

    bool IsSameAs(const VariantArray& other) const { return d == other.d; }
    const void* Identity() const { return d.get(); }

private:
    std::shared_ptr<std::vector<Variant>> d;
};

class Variant {
public:
    enum class Type { Null, Boolean, Integer, Double, String, Dictionary, Array };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool value) : v(value) {}
    Variant(int value) : v(static_cast<std::int64_t>(value)) {}
    Variant(long value) : v(static_cast<std::int64_t>(value)) {}
    Variant(long long value) : v(static_cast<std::int64_t>(value)) {}
    Variant(unsigned value) : v(static_cast<std::int64_t>(value)) {}
    Variant(double value) : v(value) {}
    Variant(const QString& value) : v(value) {}
    Variant(QString&& value) : v(std::move(value)) {}
    Variant(const char* value) : v(QString::fromUtf8(value)) {}
    // Without this, any other pointer would quietly become a Boolean.
    Variant(const void*) = delete;
    Variant(QLatin1StringView value) : v(QString(value)) {}
    Variant(const Dictionary& value) : v(value) {}
    Variant(const VariantArray& value) : v(value) {}

    Type GetType() const { return static_cast<Type>(v.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsNumeric() const { return GetType() == Type::Integer || GetType() == Type::Double; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsDictionary() const { return GetType() == Type::Dictionary; }
    bool IsArray() const { return GetType() == Type::Array; }

    // Conversions follow the usual loose rules: null reads as 0, "", False; text is read as a number
    // from its leading digits; a real number is truncated toward zero.
    std::int64_t IntegerValue() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    QString StringValue() const;
    // A date from SQL date text; an invalid QDate for anything else.
    QDate DateValue() const;
    // Throw NilObjectException for null and TypeMismatchException for any other kind of value.
    Dictionary DictionaryValue() const;
    VariantArray ArrayValue() const;

    // Numbers by value, texts without regard to case, containers by identity, null equals null.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    std::size_t Hash() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, QString, Dictionary, VariantArray> v;
};

struct VariantHash {
    std::size_t operator()(const Variant& value) const { return value.Hash(); }
};
