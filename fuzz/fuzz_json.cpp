// Any bytes given to the JSON reader end in a value or a JSON error, and a value read is written back.
#include "core/base/Exceptions.h"
#include "core/base/Json.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const Variant value = Json::Parse(text);
        Json::Parse(Json::Generate(value).toUtf8());
        value.IntegerValue();
    } catch (const RuntimeException&) {
    }
    return 0;
}
