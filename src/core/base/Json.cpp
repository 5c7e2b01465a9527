/*
 * Turns JSON text into Variant values and back. Parse feeds the library's SAX events to
 * VariantBuilder, which keeps a stack of open containers and attaches each finished value to the
 * innermost one, so key order and the integer/real distinction come from the text itself. Generate
 * and GenerateExpanded walk a Variant recursively through Write, which hands strings to
 * WriteString (and to WriteEscaped when escaping is needed) and reals to WriteDouble. Both
 * directions stop at kMaxDepth levels of nesting: parsing refuses deeper input with a
 * JSONException, and writing throws one.
 */
#include "core/base/Json.h"

#include "core/base/Exceptions.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Far beyond any stored text; deeper input is damaged or hostile, and values that deep would overflow the
// stack when they are written or destroyed.
constexpr std::size_t kMaxDepth = 512;

// Builds Variants straight from the parser's events, so that key order and integer-ness survive.
class VariantBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    // The whole document's value, set by the one Put made while no container is open, which is the
    // top-level value.
    Variant result;

    bool null() override { return Put(Variant()); }
    bool boolean(bool value) override { return Put(Variant(value)); }
    bool number_integer(number_integer_t value) override {
        return Put(Variant(static_cast<long long>(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        // Unsigned values above the signed 64-bit range become reals, so 18446744073709551615 is
        // kept only approximately; smaller ones stay integers.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<long long>::max()))
            return Put(Variant(static_cast<double>(value)));
        return Put(Variant(static_cast<long long>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return Put(Variant(value)); }
    bool string(string_t& value) override {
        return Put(Variant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))));
    }
    // Returning false stops the parse with the error text still empty, so Parse reports plain
    // "Invalid JSON".
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        if (TooDeep())
            return false;
        Dictionary dictionary;
        // The empty dictionary is put into its parent first, and a handle to it is pushed as a
        // frame; members set later through the frame reach the parent's copy because both handles
        // share one DictionaryImpl through d.
        Put(Variant(dictionary));
        stack.push_back(Frame{Variant(dictionary), {}});
        return true;
    }
    bool key(string_t& value) override {
        // A key event always comes just before its value's event, so Put finds the name here; each
        // new key replaces the last.
        stack.back().pendingKey = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
        return true;
    }
    bool end_object() override {
        // The finished container already sits in its parent, so closing it only drops the frame.
        stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (TooDeep())
            return false;
        VariantArray array;
        Put(Variant(array));
        stack.push_back(Frame{Variant(array), {}});
        return true;
    }
    bool end_array() override {
        stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // Keeps the reason for Parse's exception; returning false makes sax_parse return false.
        error =
            QStringLiteral("Invalid JSON at position %1: %2").arg(position).arg(QString::fromUtf8(ex.what()));
        return false;
    }

    QString error;

private:
    struct Frame {
        Variant container;
        QString pendingKey;
    };
    std::vector<Frame> stack;

    bool TooDeep() {
        // With 512 containers already open the next one is refused, so no more than kMaxDepth
        // levels are ever built.
        if (stack.size() < kMaxDepth)
            return false;
        error = QStringLiteral("Invalid JSON: nested more than %1 levels deep").arg(kMaxDepth);
        return true;
    }

    bool Put(const Variant& value) {
        if (stack.empty()) {
            result = value;
            return true;
        }
        Frame& top = stack.back();
        // Members go through Dictionary::Set, so a repeated key (compared case-insensitively)
        // replaces the earlier value in its first position: {"a":1,"A":2} becomes one member "a"
        // holding 2.
        if (top.container.IsDictionary())
            top.container.DictionaryValue().Set(top.pendingKey, value);
        else
            top.container.ArrayValue().Append(value);
        return true;
    }
};

void WriteEscaped(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Works on UTF-8 bytes: bytes from 0x80 up, which are parts of non-ASCII characters, are
    // copied unchanged, and only quote, backslash and control bytes are escaped.
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
}

void WriteString(std::string& out, const QString& text) {
    out += '"';
    const QChar* data = text.constData();
    const qsizetype length = text.size();
    bool plain = true;
    // Stops at the first UTF-16 unit that is a control character, non-ASCII, a quote or a
    // backslash; one such unit sends the whole text to WriteEscaped.
    for (qsizetype i = 0; i < length && plain; ++i) {
        const char16_t u = data[i].unicode();
        plain = u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    }
    // Plain ASCII, by far the most common text in a roster, is copied as it stands.
    if (plain) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(length));
        for (qsizetype i = 0; i < length; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>(data[i].unicode());
    } else {
        WriteEscaped(out, text);
    }
    out += '"';
}

void WriteDouble(std::string& out, double value) {
    // NaN and the infinities have no JSON form; they are written as null and read back as Null,
    // not as a real.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same double: 0.1 as
    // "0.1", 3.0 as "3", which the next step turns into "3.0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // Keep a real number real when it is read back.
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    out += text;
}

void Write(std::string& out, const Variant& value, int indent, int depth) {
    // Also ends a dictionary or array that holds itself.
    if (static_cast<std::size_t>(depth) > kMaxDepth)
        throw JSONException(
            QStringLiteral("Cannot write JSON nested more than %1 levels deep").arg(kMaxDepth));
    // With indent -1 (Generate) no line breaks or blanks are written; with 2 (GenerateExpanded)
    // each member starts a new line indented level × 2 spaces.
    auto newline = [&](int level) {
        if (indent < 0)
            return;
        out += '\n';
        out.append(static_cast<std::size_t>(level * indent), ' ');
    };
    switch (value.GetType()) {
    case Variant::Type::Null:
        out += "null";
        break;
    case Variant::Type::Boolean:
        out += value.BooleanValue() ? "true" : "false";
        break;
    case Variant::Type::Integer: {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.IntegerValue());
        out.append(buffer, end);
        break;
    }
    case Variant::Type::Double:
        WriteDouble(out, value.DoubleValue());
        break;
    case Variant::Type::String:
        WriteString(out, value.StringValue());
        break;
    case Variant::Type::Dictionary: {
        Dictionary dictionary = value.DictionaryValue();
        out += '{';
        bool first = true;
        for (const auto& [key, member] : dictionary) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            // Keys are written through StringValue, so an integer key 3 becomes "3", a Null key
            // becomes "", and a container key throws TypeMismatchException.
            WriteString(out, key.StringValue());
            out += indent < 0 ? ":" : ": ";
            Write(out, member, indent, depth + 1);
        }
        // An empty dictionary or array leaves first true, so it is written as {} or [] with no
        // line break inside.
        if (!first)
            newline(depth);
        out += '}';
        break;
    }
    case Variant::Type::Array: {
        VariantArray array = value.ArrayValue();
        out += '[';
        bool first = true;
        for (const Variant& element : array) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            Write(out, element, indent, depth + 1);
        }
        if (!first)
            newline(depth);
        out += ']';
        break;
    }
    }
}

} // namespace

namespace Json {

Variant Parse(const QByteArray& utf8) {
    VariantBuilder builder;
    bool ok = nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder,
                                        nlohmann::json::input_format_t::json, true);
    if (!ok)
        throw JSONException(builder.error.isEmpty() ? QStringLiteral("Invalid JSON") : builder.error);
    return builder.result;
}

Variant Parse(const QString& text) {
    return Parse(text.toUtf8());
}

QString Generate(const Variant& value) {
    std::string out;
    Write(out, value, -1, 0);
    // The buffer holds UTF-8, including the raw non-ASCII bytes WriteEscaped copied, and
    // fromStdString decodes it as UTF-8.
    return QString::fromStdString(out);
}

QString GenerateExpanded(const Variant& value) {
    std::string out;
    // For example {"a":[1]} comes out as "{", then "a": [ indented 2, then 1 indented 4, then ]
    // indented 2, and } at column 0.
    Write(out, value, 2, 0);
    return QString::fromStdString(out);
}

} // namespace Json
