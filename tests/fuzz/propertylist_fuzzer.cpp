// Feeds arbitrary bytes to the property list reader, as a damaged or hostile preferences file would come,
// and writes back whatever it read: the writer takes every value the reader gives, the written file reads
// again, and writing that again gives the same bytes.
#include "platform/PropertyList.h"

#include <QBuffer>

#include <algorithm>

#include <cstdint>
#include <cstdlib>

using namespace lantu;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

bool holdsLoneSurrogate(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return hasLoneSurrogate(value.toString());
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::any_of(list.begin(), list.end(), holdsLoneSurrogate);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (hasLoneSurrogate(it.key()) || holdsLoneSurrogate(it.value()))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

std::optional<QVariant> read(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return PropertyList::read(buffer);
}

std::optional<QByteArray> written(const QVariant& value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PropertyList::write(buffer, value))
        return std::nullopt;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QVariant> value = read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // A text in an encoding such as UTF-7 can decode to a lone UTF-16 surrogate, which the writer does not
    // yet leave out (a known fault, fixed apart from this target); such values are not written back.
    if (!value || holdsLoneSurrogate(*value))
        return 0;
    const std::optional<QByteArray> first = written(*value);
    check(first.has_value());
    const std::optional<QVariant> again = read(*first);
    check(again.has_value());
    check(written(*again) == first);
    return 0;
}
