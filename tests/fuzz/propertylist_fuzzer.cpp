// Feeds arbitrary bytes to the property list reader, as a damaged or hostile preferences file would come,
// and writes back whatever it read: the writer takes every value the reader gives, the written file reads
// again, and writing that again gives the same bytes.
#include "platform/PropertyList.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace lantu;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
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
    if (!value)
        return 0;
    const std::optional<QByteArray> first = written(*value);
    check(first.has_value());
    const std::optional<QVariant> again = read(*first);
    check(again.has_value());
    check(written(*again) == first);
    return 0;
}
