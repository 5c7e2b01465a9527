/*
 * Implements the record base and its name-keyed record map. Every generic operation (JSON export,
 * deep copy, lookup and assignment by name) walks the table returned by Properties() and goes
 * through each entry's get and set functions. A subclass takes part by listing its properties,
 * with the two entries from BaseProperties among them, and by supplying a clone constructor. Clone
 * asks that constructor for a new record, which fills itself through CopyFrom. CopyFrom runs each
 * value through CloneValue, which reaches nested records and record maps through Clone again.
 */
#include "core/update/Information.h"

#include "core/base/Exceptions.h"
#include "core/update/VeskException.h"

#include <QPainter>

namespace Vesk {

// The shared vector is created here, so d is never null and every later copy of the handle edits
// the same entries.
RecordDictionary::RecordDictionary()
    : d(std::make_shared<std::vector<std::pair<QString, InformationPtr>>>()) {}

qsizetype RecordDictionary::Count() const {
    return static_cast<qsizetype>(d->size());
}

// Linear scan in which the first entry whose name matches without regard to case wins, so "alpha"
// finds an entry stored as "Alpha".
InformationPtr RecordDictionary::Find(const QString& name) const {
    for (const auto& [key, record] : *d) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return record;
    }
    return nullptr;
}

// Replacing keeps the entry's position and its first spelling: Set("Alpha", a) then Set("ALPHA",
// b) leaves one entry named "Alpha" holding b. A new name is appended at the end.
void RecordDictionary::Set(const QString& name, InformationPtr record) {
    for (auto& entry : *d) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(record);
            return;
        }
    }
    d->emplace_back(name, std::move(record));
}

// Erases every entry that matches without regard to case; since Set keeps names unique, this is at
// most one.
void RecordDictionary::Remove(const QString& name) {
    std::erase_if(*d,
                  [&name](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Returns a copy of the vector, so the caller can iterate while the map changes; the records
// themselves are shared, not copied.
std::vector<std::pair<QString, InformationPtr>> RecordDictionary::Entries() const {
    return *d;
}

// The reason is stored whether or not the record is invalid, so a valid read replaces an earlier
// reason with whatever the rules left, "" for rules that write none.
bool Information::IsValid() {
    QString reason;
    const bool invalid = IsInvalid(reason);
    mInvalidReason = reason;
    return !invalid;
}

// The base has no rules, so a record of a class without an override is always valid.
bool Information::IsInvalid(QString&) {
    return false;
}

// Null makes Clone throw, so a class without its own clone constructor cannot be copied.
InformationPtr Information::CloneConstructor(const Information&) const {
    return nullptr;
}

// IsValid is computed and has no setter, so CopyFrom and ConvertToJSON both skip it.
// mInvalidReason is private but read-write, so CopyFrom copies it in the stored pass while
// ConvertToJSON leaves it out.
std::vector<PropertyInfo> Information::BaseProperties() {
    PropertyInfo isValid;
    isValid.name = QStringLiteral("IsValid");
    isValid.typeName = QStringLiteral("Boolean");
    isValid.isComputed = true;
    // Reading the validity stores a reason, so the getter works on the record itself.
    isValid.get = [](const Information& record) {
        return PropertyValue(Variant(const_cast<Information&>(record).IsValid()));
    };
    PropertyInfo reason;
    reason.name = QStringLiteral("mInvalidReason");
    reason.typeName = QStringLiteral("String");
    reason.isPublic = false;
    reason.get = [](const Information& record) { return PropertyValue(Variant(record.mInvalidReason)); };
    reason.set = [](Information& record, const PropertyValue& value) {
        record.mInvalidReason = Plain(value).StringValue();
    };
    return {isValid, reason};
}

// Only the Variant alternative converts; a picture, record, record map or opaque object throws.
Variant Information::Plain(const PropertyValue& value) {
    if (const Variant* plain = std::get_if<Variant>(&value))
        return *plain;
    throw TypeMismatchException(QStringLiteral("The value is not a plain value"));
}

namespace {
// Type names counted as plain for JSON export: the five exact names, plus every name starting with
// "Int" or "UInt", such as "Int32" or "UInt8".
bool IsPlainType(const QString& typeName) {
    return typeName == QLatin1String("String") || typeName == QLatin1String("Double") ||
           typeName == QLatin1String("Single") || typeName == QLatin1String("Text") ||
           typeName == QLatin1String("Boolean") || typeName.startsWith(QLatin1String("Int")) ||
           typeName.startsWith(QLatin1String("UInt"));
}
} // namespace

// A property passes only if it is public, not shared, readable, writable and of a plain type. Its
// getter must then return a Variant, otherwise Plain throws and the export stops.
Dictionary Information::ConvertToJSON() const {
    Dictionary json;
    for (const PropertyInfo& property : Properties()) {
        if (property.isShared || !property.CanRead() || !property.CanWrite() || !property.isPublic ||
            !IsPlainType(property.typeName))
            continue;
        json.Set(property.name, Plain(property.get(*this)));
    }
    return json;
}

// Throws VeskException when the class offers no clone constructor; otherwise the copy is whatever
// that constructor built.
InformationPtr Information::Clone() const {
    InformationPtr copy = CloneConstructor(*this);
    if (!copy)
        throw VeskException(QStringLiteral("Can't find constructor"),
                            QStringLiteral("Vesk.Information.CloneValue"));
    return copy;
}

// Class names are compared rather than C++ types, so two classes reporting the same name pass this
// check.
void Information::CopyFrom(const Information& source) {
    if (ClassName() != source.ClassName())
        throw VeskException(QStringLiteral("Must clone from like types"),
                            QStringLiteral("Vesk.Information.Constructor"));
    // Computed properties first: whatever their setters do to stored fields, the stored pass overwrites.
    for (const bool computedPass : {true, false}) {
        for (const PropertyInfo& property : Properties()) {
            if (property.isComputed != computedPass || property.isShared || !property.CanRead() ||
                !property.CanWrite())
                continue;
            // Each value is deep-copied before it is set, so source and target share no records,
            // record maps or picture pixel data.
            const PropertyValue value = property.get(source);
            try {
                property.set(*this, CloneValue(value));
            } catch (VeskException& error) {
                error.AppendToMessage(QStringLiteral(" (") + property.name + QLatin1Char(')'));
                throw;
            }
        }
    }
}

// Handles each alternative of PropertyValue in turn. Whatever reaches the std::get below is the
// Variant alternative, because the other four have already returned or thrown.
PropertyValue Information::CloneValue(const PropertyValue& value) {
    const auto cannotClone = [] {
        return VeskException(QStringLiteral("Can't clone property"),
                             QStringLiteral("Vesk.Information.CloneValue"));
    };
    // A record is copied through its own Clone, so nested records are copied all the way down; a
    // null record stays null.
    if (const InformationPtr* record = std::get_if<InformationPtr>(&value))
        return *record ? PropertyValue((*record)->Clone()) : PropertyValue(InformationPtr());
    if (const QImage* picture = std::get_if<QImage>(&value)) {
        if (picture->isNull())
            return QImage();
        // The picture is redrawn onto a transparent image of the same size and pixel ratio. This
        // gives new pixel data in premultiplied ARGB32, whatever the source format was.
        QImage copy(picture->size(), QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        copy.setDevicePixelRatio(picture->devicePixelRatio());
        QPainter painter(&copy);
        painter.drawImage(QPoint(0, 0), *picture);
        return copy;
    }
    if (const auto* records = std::get_if<std::shared_ptr<RecordDictionary>>(&value)) {
        if (!*records)
            return std::shared_ptr<RecordDictionary>();
        // Names keep their order, because Entries lists them in insertion order and Set appends
        // each new name; null entries stay null.
        auto copy = std::make_shared<RecordDictionary>();
        for (const auto& [name, record] : (*records)->Entries())
            copy->Set(name, record ? record->Clone() : nullptr);
        return copy;
    }
    // An opaque object can be copied only when it is empty; one that points at something throws.
    if (const OpaqueObject* object = std::get_if<OpaqueObject>(&value)) {
        if (object->object)
            throw cannotClone();
        return OpaqueObject();
    }
    const Variant& plain = std::get<Variant>(value);
    // Arrays are refused. Inside a Dictionary, keys and values go through CloneValue again, so an
    // array nested anywhere in it throws as well.
    if (plain.IsArray())
        throw cannotClone();
    if (plain.IsDictionary()) {
        Dictionary copy;
        for (const auto& [key, item] : plain.DictionaryValue())
            copy.Set(Plain(CloneValue(key)), Plain(CloneValue(item)));
        return Variant(copy);
    }
    // Every other plain value is returned as it is.
    return plain;
}

// Returns the first property whose name matches without regard to case; the pointer points into
// the class's table from Properties().
const PropertyInfo* Information::FindProperty(const QString& name) const {
    for (const PropertyInfo& property : Properties()) {
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    }
    return nullptr;
}

PropertyValue Information::GetByName(const QString& name) const {
    const PropertyInfo* property = FindProperty(name);
    // A write-only property counts as missing, just like an unknown name.
    if (!property || !property->CanRead())
        throw KeyNotFoundException(name);
    return property->get(*this);
}

void Information::SetByName(const QString& name, const Variant& value) {
    const PropertyInfo* property = FindProperty(name);
    if (!property || !property->CanWrite())
        throw KeyNotFoundException(name);
    // Only the text "yes", in any case, turns into True; any other string, "no" included, goes to
    // the setter unchanged.
    if (property->typeName == QLatin1String("Boolean") && value.IsString() &&
        value.StringValue().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        property->set(*this, Variant(true));
        return;
    }
    property->set(*this, value);
}

} // namespace Vesk
