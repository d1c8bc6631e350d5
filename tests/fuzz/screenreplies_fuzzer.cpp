// Feeds arbitrary bytes, as the service's replies that the screens read for themselves, to each of those
// readers (the input's last byte picks one, the one before it the app's version): a system message's stored
// text and its buttons, the driver's position, the conversation's advertisements and their rotation, the
// update check of the start and of the about screen, the home ticker's texts and advertisements, the nearby
// taxis and the order of a publication. Checks each reader against a model of what the reply says: each button
// does what its kind and number say (dialling only digits), a position lies on the globe, the rotation goes
// round the whole list, both update checks offer exactly a version other than the app's with the reply's
// fields, the ticker shows texts of the list in its order and stays on an advertisement for its interval within
// its bounds, its pages are web addresses, and a publication names its order.
#include "app/UpdateNotice.h"
#include "foundation/net/ServiceError.h"
#include "platform/Json.h"
#include "promo/ChatAdRotation.h"
#include "promo/UpdateCheckRules.h"
#include "ride/NearbyTaxiState.h"
#include "ride/PublishRequest.h"
#include "ride/TickerSequence.h"
#include "tests/fuzz/FuzzCheck.h"
#include "trip/DriverPosition.h"
#include "trip/SystemActionRules.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

using namespace lantu;

namespace {

// The app's own version, against which an update reply is weighed: texts the service may also send as a number.
const QString kBundleVersions[] = { QStringLiteral("2.1.0"), QStringLiteral("2.1"), QStringLiteral("3") };

// A button's kind as the service writes it: a whole number, as a number or a text; a flag reads as 0 or 1, as
// any number of the service's does.
std::optional<qint64> kindOf(const QVariant& type)
{
    if (type.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 kind = type.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional(kind) : std::nullopt;
    }
    if (type.typeId() == QMetaType::LongLong)
        return type.toLongLong();
    if (type.typeId() == QMetaType::Bool)
        return type.toBool() ? 1 : 0;
    const double number = type.toDouble();
    if (type.typeId() == QMetaType::Double && number == std::floor(number) && std::abs(number) < 1e18)
        return qint64(number);
    return std::nullopt;
}

// A button's number or answer: a text, or a number as written.
QString aidOf(const QVariant& aid)
{
    const bool written = aid.typeId() == QMetaType::QString || aid.typeId() == QMetaType::LongLong
        || aid.typeId() == QMetaType::Double;
    return written ? aid.toString() : QString();
}

bool isPhoneNumber(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// What pressing the button should do, from the button as the service wrote it.
SystemActionRules::Action expectedAction(const QVariant& button)
{
    using Kind = SystemActionRules::Action::Kind;
    const QVariantMap fields = button.toMap();
    const std::optional<qint64> kind = kindOf(fields.value(QStringLiteral("type")));
    const QString aid = aidOf(fields.value(QStringLiteral("aid")));
    if (kind == 0)
        return { .kind = Kind::Answer, .aid = aid };
    if (kind != 1 && kind != 2)
        return {};
    if (!isPhoneNumber(aid))
        return { .kind = Kind::NoPhone };
    return { .kind = Kind::Open, .url = (kind == 1 ? QStringLiteral("tel://") : QStringLiteral("sms://")) + aid };
}

// Every button does what the service's message says, and there is nothing before or after them.
void systemMessage(const QString& text)
{
    const std::optional<QVariantMap> message = Json::parseObject(text.toUtf8());
    const QVariantList buttons = message ? message->value(QStringLiteral("action")).toList() : QVariantList();
    for (qsizetype index = -1; index <= buttons.size(); ++index) {
        const SystemActionRules::Action action = SystemActionRules::action(text, int(index));
        const SystemActionRules::Action expected
            = index < 0 || index == buttons.size() ? SystemActionRules::Action() : expectedAction(buttons.at(index));
        check(action.kind == expected.kind && action.url == expected.url && action.aid == expected.aid);
    }
}

void driverPosition(const QVariantMap& reply)
{
    const std::optional<QGeoCoordinate> driver = DriverPosition::fromResult(reply.value(QStringLiteral("result")));
    if (!driver)
        return;
    check(driver->isValid() && std::abs(driver->latitude()) <= 90 && std::abs(driver->longitude()) <= 180);
    check(driver->latitude() != 0 || driver->longitude() != 0);
    const QGeoCoordinate pickup(39.9087, 116.3975);
    check(!DriverPosition::driverTitle(pickup, *driver).isEmpty());
    const MapRegion region = DriverPosition::framing(DriverPosition::midpoint(pickup, *driver), pickup, *driver, 2);
    check(std::isfinite(region.span.latitudeDelta) && std::isfinite(region.span.longitudeDelta));
}

// The bar adds every answer to its list; each slide brings the next advert, and after the last the first.
void conversationAds(const QVariantMap& reply)
{
    const QVariant adverts = reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("advinfo"));
    if (adverts.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList list = adverts.toList();
    ChatAdRotation rotation(list);
    if (list.isEmpty()) {
        check(!rotation.takeNext() && !rotation.shownAdvert());
        return;
    }
    for (qsizetype slide = 0; slide < list.size() + 1 && slide < 64; ++slide) {
        const std::optional<QVariantMap> next = rotation.takeNext();
        check(next.has_value() && *next == list.at(slide % list.size()).toMap());
        check(rotation.shownAdvert() == next);
        const qint64 interval = ChatAdRotation::intervalMs(*next);
        check(interval >= 0 && interval <= ChatAdRotation::kMaxIntervalMs);
    }
}

// A field of an update reply as the alert shows it: a text as it is, a number as its shortest text.
QString fieldText(const QVariant& field)
{
    switch (field.typeId()) {
    case QMetaType::QString:
        return field.toString();
    case QMetaType::LongLong:
        return QString::number(field.toLongLong());
    case QMetaType::Double:
        return QString::number(field.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

// The start's notice and the about screen's check offer exactly a "ver" of a result object other than the app's
// own (given as text or as a number, such as 2.1), each with the reply's address and notes. "升级" opens only a web
// address with a host.
void updateCheck(const QVariantMap& reply, const QString& bundleVersion)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    const QVariantMap fields = result.toMap();
    const QString number = fieldText(fields.value(QStringLiteral("ver")));
    const bool offered = result.typeId() == QMetaType::QVariantMap && !number.isEmpty() && number != bundleVersion;
    const std::optional<UpdateNotice::Version> notice = UpdateNotice::versionOf(result, bundleVersion);
    const UpdateCheckRules::Decision decision = UpdateCheckRules::decide(reply, bundleVersion);
    check(notice.has_value() == offered);
    check((decision.kind == UpdateCheckRules::Decision::Kind::Offer) == offered);
    const QString url = fieldText(fields.value(QStringLiteral("url")));
    if (offered) {
        const QString description = fieldText(fields.value(QStringLiteral("desc")));
        for (const UpdateNotice::Version& version : { *notice, decision.version })
            check(version.number == number && version.url == url && version.description == description);
    }
    const std::optional<QUrl> address = UpdateNotice::upgradeAddress(decision.version.url);
    if (address) {
        const QString scheme = address->scheme().toLower();
        check((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address->host().isEmpty());
    }
    if (ServiceError::replyCommand(ServiceError::apiError(reply)) == ServiceCommand::CheckUpdate)
        UpdateCheckRules::failure(ServiceError::apiError(reply));
}

bool isText(const QVariant& item)
{
    return item.typeId() == QMetaType::QString;
}

// The ticker shows texts of a list: each one of the list's texts as written, in the list's order, and all of them
// when the list holds nothing else; anything but a list is no answer.
void tickerTexts(const QVariantMap& reply)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    const std::optional<QStringList> texts = TickerSequence::textsOf(result);
    check(texts.has_value() == (result.typeId() == QMetaType::QVariantList));
    if (!texts)
        return;
    const QVariantList items = result.toList();
    qsizetype next = 0;
    for (const QString& text : *texts) {
        while (next < items.size() && !(isText(items.at(next)) && items.at(next).toString() == text))
            ++next;
        check(next < items.size());
        ++next;
    }
    check(!std::all_of(items.cbegin(), items.cend(), isText) || texts->size() == items.size());
}

// An advertisement stays from no time up to a day: for its "interval" in seconds, to the millisecond, when that
// is a number within those bounds, and the whole day when it is a longer one.
void checkDwell(qint64 dwellMs, const QVariant& interval)
{
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    check(dwellMs >= 0 && dwellMs <= kDayMs);
    const bool number = interval.typeId() == QMetaType::LongLong || interval.typeId() == QMetaType::Double;
    const double ms = interval.toDouble() * 1000;
    if (number && ms > 0 && ms <= kDayMs)
        check(std::abs(double(dwellMs) - ms) <= 0.5);
    if (number && ms > kDayMs)
        check(dwellMs == kDayMs);
}

// The home ticker's advertisements, stepped through twice with a text after them.
void homeAds(const QVariantMap& reply)
{
    QVariantList adverts;
    for (const QVariant& item :
        reply.value(QStringLiteral("result")).toMap().value(QStringLiteral("advinfo")).toList()) {
        if (item.typeId() == QMetaType::QVariantMap)
            adverts.append(item);
    }
    TickerSequence ticker;
    const qsizetype count = adverts.size() + 1;
    for (qsizetype step = 0; step < 2 * count && step < 128; ++step) {
        const std::optional<TickerSequence::Item> item = ticker.next(int(adverts.size()), 1);
        // A single item is shown once and stays.
        if (count == 1 && step > 0) {
            check(!item.has_value());
            break;
        }
        check(item.has_value() && item->advertisement == (step % count < adverts.size()));
        const qint64 dwellMs = TickerSequence::dwellMs(*item, adverts);
        if (item->advertisement)
            checkDwell(dwellMs, adverts.value(item->index).toMap().value(QStringLiteral("interval")));
        else
            check(dwellMs == 4000);
        ticker.slideEnded();
        if (!item->advertisement)
            continue;
        check(item->index == step % count);
        if (const std::optional<QUrl> page = TickerSequence::pageOf(adverts.at(item->index).toMap())) {
            const QString scheme = page->scheme().toLower();
            check((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !page->host().isEmpty());
        }
    }
}

void nearbyTaxis(const QVariantMap& reply)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    const QList<QGeoCoordinate> taxis = NearbyTaxiState::driversOf(result);
    check(taxis.size() <= result.toMap().value(QStringLiteral("dripos")).toList().size());
    for (const QGeoCoordinate& taxi : taxis)
        check(taxi.isValid() && std::isfinite(taxi.latitude()) && std::isfinite(taxi.longitude()));
}

void publication(const QVariantMap& reply)
{
    if (const std::optional<PublishRequest::Published> order = PublishRequest::published(reply))
        check(!order->orderId.isEmpty());
    PublishRequest::failure(ServiceError::apiError(reply));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int reader = input.ConsumeIntegralInRange(0, 7);
    const QString& bundleVersion = kBundleVersions[input.ConsumeIntegralInRange(0, 2)];
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));
    if (reader == 0) {
        systemMessage(QString::fromUtf8(bytes));
        return 0;
    }
    const std::optional<QVariantMap> reply = Json::parseObject(bytes);
    if (!reply)
        return 0;
    switch (reader) {
    case 1:
        driverPosition(*reply);
        break;
    case 2:
        conversationAds(*reply);
        break;
    case 3:
        updateCheck(*reply, bundleVersion);
        break;
    case 4:
        tickerTexts(*reply);
        break;
    case 5:
        homeAds(*reply);
        break;
    case 6:
        nearbyTaxis(*reply);
        break;
    default:
        publication(*reply);
        break;
    }
    return 0;
}
