// Feeds arbitrary bytes to the property list reader, as a damaged or hostile preferences file would come,
// and to the JSON reader, as a reply of the service that the app stores in its preferences would come,
// and writes back whatever either read: what the writer takes reads again, and writing that again gives the
// same bytes. A dictionary is also read as the ride request kept for the next start, whose typed reading
// gives every known key its kind the same way again after a write and a read.
#include "foundation/OrderInfo.h"
#include "platform/Json.h"
#include "platform/PropertyList.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QBuffer>

#include <cstdint>

using namespace lantu;

namespace {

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

// Whatever is written must read back: the store must never write a file that it cannot read, so a value
// nested deeper than the reader reads is refused by the writer.
void checkWritesBack(const QByteArray& first)
{
    const std::optional<QVariant> again = read(first);
    check(again.has_value());
    check(written(*again) == first);
}

void checkRideRequest(const QVariantMap& record)
{
    const QVariantMap typed = OrderInfo::normalized(record);
    check(written(OrderInfo::normalized(typed)) == written(typed));
    OrderInfo::isNormalOrder(typed);
    OrderInfo::isSpoken(typed);
    OrderInfo::real(typed, OrderInfo::kStime);
    OrderInfo::text(typed, OrderInfo::kFrom);
    const std::optional<QByteArray> stored = written(typed);
    if (!stored)
        return;
    const std::optional<QVariant> next = read(*stored);
    check(next && written(OrderInfo::normalized(next->toMap())) == stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QVariant> stored = read(bytes)) {
        // What the reader gives, the writer takes.
        const std::optional<QByteArray> first = written(*stored);
        check(first.has_value());
        checkWritesBack(*first);
        if (stored->typeId() == QMetaType::QVariantMap)
            checkRideRequest(stored->toMap());
    }
    if (const std::optional<QVariant> replied = Json::parse(bytes)) {
        if (const std::optional<QByteArray> first = written(*replied))
            checkWritesBack(*first);
    }
    return 0;
}
