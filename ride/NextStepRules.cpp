/*
 * Checks a pick-up before the next step or a quick call, and writes the pick-up's keys into the
 * ride-request record. Each refusal runs its checks in order (blank text, then text of one
 * character, then, for the next step, an unusable point) and returns the first toast that applies.
 * The with...Keys functions take the record by value and return the changed copy, so the caller's
 * record changes only when it takes the result.
 */
#include "ride/NextStepRules.h"

#include "foundation/CnHelper.h"
#include "platform/Localization.h"

#include <cmath>

namespace lantu {

namespace {

void putPickUp(QVariantMap& record, const NextStepRules::PickUp& pickUp)
{
    // The key gets 0 when the text came from address resolution and 1 when the passenger typed it.
    record.insert(QStringLiteral("isEditFromLocation"), pickUp.resolved ? 0 : 1);
    record.insert(QStringLiteral("flat"), pickUp.lat);
    record.insert(QStringLiteral("flng"), pickUp.lng);
}

} // namespace

QString NextStepRules::withoutSpaces(const QString& text)
{
    QString without = text;
    return without.remove(QLatin1Char(' '));
}

bool NextStepRules::isUsablePoint(double lat, double lng)
{
    // Example: (0.5, 116.4) is refused because the latitude is below 1, while (1, 1) is accepted.
    return !std::isnan(lat) && !std::isnan(lng) && lat >= 1 && lng >= 1;
}

std::optional<QString> NextStepRules::nextStepRefusal(const PickUp& pickUp, bool confirmingVoice)
{
    // Blankness is checked first. While a recorded request waits for confirmation, the passenger
    // gets a different toast, one that points to the map rather than to the field.
    if (CnHelper::isBlank(pickUp.text))
        return confirmingVoice ? Localization::text("定位有误，请拖动地图调整起点位置")
                               : Localization::text("请输入起点");
    // size() counts UTF-16 units. A one-unit text is refused and a two-unit text passes.
    if (pickUp.text.size() <= 1)
        return Localization::text("起点地址太短啦");
    return pointRefusal(pickUp.lat, pickUp.lng);
}

std::optional<QString> NextStepRules::pointRefusal(double lat, double lng)
{
    if (!isUsablePoint(lat, lng))
        return Localization::text("无法获取当前地址，请移动地图调整自己的位置");
    return std::nullopt;
}

QVariantMap NextStepRules::withPickUpKeys(QVariantMap record, const PickUp& pickUp)
{
    putPickUp(record, pickUp);
    record.insert(QStringLiteral("from"), pickUp.text);
    record.insert(QStringLiteral("pid"), pickUp.uid);
    return record;
}

std::optional<QString> NextStepRules::quickCallRefusal(const QString& text)
{
    // This strips the spaces itself and checks no point; pointRefusal is called separately.
    const QString pickUp = withoutSpaces(text);
    if (CnHelper::isBlank(pickUp))
        return Localization::text("请输入起点地址");
    if (pickUp.size() <= 1)
        return Localization::text("起点地址太短啦");
    return std::nullopt;
}

QVariantMap NextStepRules::withQuickCallKeys(QVariantMap record, const PickUp& pickUp, const QVariantMap& place)
{
    putPickUp(record, pickUp);
    record.insert(QStringLiteral("pid"), pickUp.uid);
    // Every quick call writes these same fixed values, whatever was in the record before.
    record.insert(QStringLiteral("stime"), 300000.0);
    record.insert(QStringLiteral("isnormalorder"), true);
    record.insert(QStringLiteral("from"), pickUp.text);
    record.insert(QStringLiteral("to"), place.value(QStringLiteral("addr")).toString());
    record.insert(QStringLiteral("source"), 1);
    record.insert(QStringLiteral("price"), 0);
    record.insert(QStringLiteral("carpool"), 0);
    record.insert(QStringLiteral("ecp"), 0);
    record.insert(QStringLiteral("issnd"), 0);
    const double tlat = place.value(QStringLiteral("lat")).toDouble();
    const double tlng = place.value(QStringLiteral("lng")).toDouble();
    // A destination is written only when both its values are above 1. A place with no "lat" reads
    // as 0, so any "tlat" or "tlng" already in the record is removed instead of carried over.
    if (tlat > 1 && tlng > 1) {
        record.insert(QStringLiteral("tlat"), tlat);
        record.insert(QStringLiteral("tlng"), tlng);
    } else {
        record.remove(QStringLiteral("tlat"));
        record.remove(QStringLiteral("tlng"));
    }
    // A quick call is a new request, so any re-send mark from an earlier record is removed.
    record.remove(QStringLiteral("isresend"));
    return record;
}

} // namespace lantu
