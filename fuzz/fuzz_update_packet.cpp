// Feeds arbitrary pages to the update packet reader, the update list reader and the version arithmetic.
#include "core/base/Json.h"
#include "core/update/UpdateBuildSettings.h"
#include "core/update/UpdateInformation.h"
#include "core/update/UpdatePacket.h"
#include "core/update/VeskException.h"
#include "core/update/VeskVersion.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_update_packet";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString firstLine;
    QString rest;
    Vesk::SeparatePacket(page, firstLine, rest);
    const Vesk::PacketCheck check = Vesk::CheckPacket(page, Vesk::ProgramPublicKey());
    (void)check;
    try {
        (void)Vesk::VersionToDouble(page);
    } catch (const Vesk::VeskException&) {
    }
    // The list reader: every element becomes an entry whose version is read and validated.
    try {
        const Variant parsed = Json::Parse(rest);
        if (parsed.IsArray()) {
            for (const Variant& element : parsed.ArrayValue()) {
                if (!element.IsDictionary())
                    continue;
                // Notes led by a URL would start a request: the reader is what is fuzzed, not the network.
                Dictionary data = element.DictionaryValue().Clone();
                if (data.HasKey(QStringLiteral("ReleaseNotes")))
                    data.Remove(QStringLiteral("ReleaseNotes"));
                Vesk::UpdateInformation entry(data);
                (void)entry.StageCode();
                (void)entry.IsValid();
                (void)entry.ConvertToJSON();
                try {
                    (void)entry.VersionAsDouble();
                } catch (const Vesk::VeskException&) {
                }
            }
        }
    } catch (const RuntimeException&) {
    }
    return 0;
}
