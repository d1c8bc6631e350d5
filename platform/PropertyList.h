#pragma once

#include <QIODevice>
#include <QString>
#include <QVariant>

#include <optional>

namespace lantu {

// XML property lists (the "plist" format) to and from the app's value model.
// dict <-> QVariantMap, array <-> QVariantList, string <-> QString, integer <-> qlonglong,
// real <-> double, true/false <-> bool, date <-> QDateTime (UTC), data <-> QByteArray.
// A property list cannot hold a null: nulls and invalid values inside a dict or array are left out,
// so a record with a JSON null in it still gets written instead of failing as a whole.
class PropertyList final
{
public:
    // Each nested dict or array costs the reader a level of recursion; a file nested deeper than this, far
    // beyond anything the app writes, reads as damaged instead of running the stack out.
    static constexpr int kMaxDepth = 256;

    // Whether the value holds at most `levels` dicts and arrays one inside the other (a dict holding an array
    // is two levels; a string none). What is written must read back, so a value nested deeper than kMaxDepth
    // is never written.
    static bool nestsWithin(const QVariant& value, int levels = kMaxDepth);

    static std::optional<QVariant> read(QIODevice& device, QString* error = nullptr);
    static std::optional<QVariant> readFile(const QString& path, QString* error = nullptr);
    // A dictionary at the top, or nothing when the file is missing, unreadable or holds something else.
    static std::optional<QVariantMap> readDictionaryFile(const QString& path, QString* error = nullptr);

    // Fails, writing part of the value, when it holds something a property list cannot, or is nested deeper
    // than kMaxDepth.
    static bool write(QIODevice& device, const QVariant& value, QString* error = nullptr);
    // Atomic: the file is either the old one or the complete new one.
    static bool writeFile(const QString& path, const QVariant& value, QString* error = nullptr);

private:
    PropertyList() = delete;
};

} // namespace lantu
