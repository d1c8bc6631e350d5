#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// JSON text to and from the app's value model (QVariantMap / QVariantList / QVariant).
// Kinds stay apart: true/false become bool, numbers without fraction or exponent that fit in 64 bits
// become qlonglong (exact), every other number becomes double, null becomes a QVariant holding nullptr.
// Written JSON cannot tell an integral double from an integer ("300000"), so records that fix a kind per
// key restore it on reading (see OrderInfo::normalized).
class Json final
{
public:
    static std::optional<QVariant> parse(const QByteArray& text, QString* error = nullptr);
    // Only a JSON object is accepted; an array, a scalar or bad text gives nothing.
    static std::optional<QVariantMap> parseObject(const QByteArray& text, QString* error = nullptr);
    static QByteArray serialize(const QVariant& value);
    static QByteArray serialize(const QVariantMap& value);

private:
    Json() = delete;
};

} // namespace lantu
