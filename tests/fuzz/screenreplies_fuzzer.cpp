// Feeds arbitrary bytes, as the service's replies that the screens read for themselves, to each of those
// readers (the input's first byte picks one): a system message's stored text and its buttons, the
// driver's position, the conversation's advertisements and their rotation, the update check of the start
// and of the about screen, the home ticker's texts and advertisements, the nearby taxis and the order of
// a publication. Checks what each reader promises: a button dials only digits, a position lies on the
// globe, the rotation goes round the whole list, both update checks agree on the same reply, the ticker's
// times stay within their bounds and its pages are web addresses, and a publication names its order.
#include "app/UpdateNotice.h"
#include "foundation/net/ServiceError.h"
#include "platform/Json.h"
#include "promo/ChatAdRotation.h"
#include "promo/UpdateCheckRules.h"
#include "ride/NearbyTaxiState.h"
#include "ride/PublishRequest.h"
#include "ride/TickerSequence.h"
#include "trip/DialRules.h"
#include "trip/DriverPosition.h"
#include "trip/SystemActionRules.h"
#include "trip/SystemMessageContent.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

const QString kBundleVersion = QStringLiteral("2.1.0");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isDialUrl(const QString& url)
{
    for (const QString& prefix : { QStringLiteral("tel://"), QStringLiteral("sms://") }) {
        if (url.startsWith(prefix))
            return DialRules::isDigits(url.mid(prefix.size()));
    }
    return false;
}

void systemMessage(const QString& text)
{
    const std::optional<SystemMessageContent> content = SystemMessageContent::parse(text);
    check(content.has_value() == Json::parseObject(text.toUtf8()).has_value());
    const qsizetype buttons = content ? content->actions.size() : 0;
    if (content)
        check(content->hasActionKey || buttons == 0);
    for (qsizetype index = -1; index <= buttons; ++index) {
        const SystemActionRules::Action action = SystemActionRules::action(text, int(index));
        if (index < 0 || index == buttons)
            check(action.kind == SystemActionRules::Action::Kind::Nothing);
        if (action.kind == SystemActionRules::Action::Kind::Open)
            check(isDialUrl(action.url));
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

// The start's notice and the about screen's check read the same reply and must never disagree; "升级" opens
// only a web address with a host.
void updateCheck(const QVariantMap& reply)
{
    const std::optional<UpdateNotice::Version> notice
        = UpdateNotice::versionOf(reply.value(QStringLiteral("result")), kBundleVersion);
    const UpdateCheckRules::Decision decision = UpdateCheckRules::decide(reply, kBundleVersion);
    check(notice.has_value() == (decision.kind == UpdateCheckRules::Decision::Kind::Offer));
    if (notice) {
        check(!notice->number.isEmpty() && notice->number != kBundleVersion);
        check(notice->number == decision.version.number && notice->url == decision.version.url);
        check(notice->description == decision.version.description);
    }
    const std::optional<QUrl> address = UpdateNotice::upgradeAddress(decision.version.url);
    if (address) {
        const QString scheme = address->scheme().toLower();
        check((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address->host().isEmpty());
    }
    if (ServiceError::replyCommand(ServiceError::apiError(reply)) == ServiceCommand::CheckUpdate)
        UpdateCheckRules::failure(ServiceError::apiError(reply));
}

void tickerTexts(const QVariantMap& reply)
{
    const QVariant result = reply.value(QStringLiteral("result"));
    const std::optional<QStringList> texts = TickerSequence::textsOf(result);
    check(texts.has_value() == (result.typeId() == QMetaType::QVariantList));
    if (texts)
        check(texts->size() <= result.toList().size());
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
        const qint64 dwell = TickerSequence::dwellMs(*item, adverts);
        check(dwell > 0 && dwell <= 24 * 60 * 60 * 1000);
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
        updateCheck(*reply);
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
