// Base of the update kit's records: validity with a reason, export of the plain properties to JSON, and a
// deep copy, all driven by each class's table of properties.
#pragma once

#include "core/base/Variant.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace Vesk {

class Information;
using InformationPtr = std::shared_ptr<Information>;

// Records by name, in insertion order, names compared without regard to case. A handle: copies share the
// map, like the program's Dictionary.
class RecordDictionary {
public:
    RecordDictionary();
    qsizetype Count() const;
    // Null when the name is not there.
    InformationPtr Find(const QString& name) const;
    void Set(const QString& name, InformationPtr record);
    // Nothing when the name is not there.
    void Remove(const QString& name);
    std::vector<std::pair<QString, InformationPtr>> Entries() const;
    bool IsSameAs(const RecordDictionary& other) const { return d == other.d; }

private:
    std::shared_ptr<std::vector<std::pair<QString, InformationPtr>>> d;
};

// A property that holds some other object (a request client, say): only its presence is visible.
struct OpaqueObject {
    const void* object = nullptr;
};

// What a property holds: a plain value (a null Variant is Nil), a picture, a record, records by name, a
// program Dictionary of plain values, or another object.
using PropertyValue =
    std::variant<Variant, QImage, InformationPtr, std::shared_ptr<RecordDictionary>, OpaqueObject>;

struct PropertyInfo {
    QString name;
    // "String", "Boolean", "Int64", "Double" for plain values; anything else is not exported.
    QString typeName;
    bool isPublic = true;
    bool isShared = false;
    bool isComputed = false;
    std::function<PropertyValue(const Information&)> get;
    // Empty for a read-only property.
    std::function<void(Information&, const PropertyValue&)> set;

    bool CanRead() const { return static_cast<bool>(get); }
    bool CanWrite() const { return static_cast<bool>(set); }
};

class Information {
public:
    virtual ~Information() = default;

    // The full class name, as "Vesk.BinaryInformation".
    virtual QString ClassName() const = 0;
    // Every property of the record's class, the base's included.
    virtual const std::vector<PropertyInfo>& Properties() const = 0;

    // Runs the class's rules anew and keeps their reason for InvalidReason.
    bool IsValid();
    // The reason left by the last read of IsValid; "" before any.
    QString InvalidReason() const { return mInvalidReason; }

    // Every public, non-shared, read-write property of a plain type under its own name.
    virtual Dictionary ConvertToJSON() const;

    // A deep copy through the class's clone constructor. Throws VeskException.
    InformationPtr Clone() const;

    // The value of the named property; KeyNotFoundException for a name that is no property.
    PropertyValue GetByName(const QString& name) const;
    // Sets the named property; the text "yes" (any case) given to a Boolean property means True.
    void SetByName(const QString& name, const Variant& value);
    const PropertyInfo* FindProperty(const QString& name) const;

protected:
    Information() = default;
    Information(const Information&) = delete;
    Information& operator=(const Information&) = delete;

    // The class's validity rules: True when invalid, with a reason. A class without rules keeps this one.
    virtual bool IsInvalid(QString& reason);
    // The class's clone constructor: a new record of the same class with every property copied from the
    // source through CopyFrom. Null for a class that offers none.
    virtual InformationPtr CloneConstructor(const Information& source) const;
    // Copies every readable, writable, non-shared property of the source: computed ones first, then stored
    // ones. Throws VeskException "Must clone from like types" for a source of another class.
    void CopyFrom(const Information& source);

    // The base's own properties, for the subclasses' tables.
    static std::vector<PropertyInfo> BaseProperties();
    // Plain-value conversion of a property value, as the setters take them.
    static Variant Plain(const PropertyValue& value);

private:
    static PropertyValue CloneValue(const PropertyValue& value);

    QString mInvalidReason;
};

} // namespace Vesk
