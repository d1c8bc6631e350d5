/*
 * Turns the client configuration map into the publish screen's tip and carpool layout, the tip
 * step, a capped tip, its texts and the price sent.
 */
#include "ride/PublishOptions.h"

#include "platform/Localization.h"

namespace lantu {

namespace {

int integerOf(const QVariantMap& config, const QString& key)
{
    return config.value(key).toInt();
}

} // namespace

PublishOptions::Layout PublishOptions::layout(const QVariantMap& clientConfig)
{
    const bool tip = integerOf(clientConfig, QStringLiteral("penb")) != 0;
    const bool carpool = integerOf(clientConfig, QStringLiteral("cpenb")) != 0;
    // A missing "penb" or "cpenb" reads as 0, which turns that option off.
    if (tip)
        return carpool ? Layout::TipAndCarpool : Layout::TipOnly;
    return carpool ? Layout::CarpoolOnly : Layout::None;
}

int PublishOptions::tipStep(const std::optional<QVariantMap>& clientConfig)
{
    if (!clientConfig || !clientConfig->contains(QStringLiteral("money")))
        return kDefaultStep;
    bool isNumber = false;
    // "money" is read as text and trimmed, so " 5 " gives 5, while "0" or "abc" falls back to
    // kDefaultStep.
    const int step = clientConfig->value(QStringLiteral("money")).toString().trimmed().toInt(&isNumber);
    return isNumber && step >= 1 ? step : kDefaultStep;
}

int PublishOptions::addTip(int tip, int step)
{
    // Comparing with kMaxTip - step rather than computing tip + step first keeps the sum from
    // overflowing, and the tip stops at kMaxTip.
    return tip > kMaxTip - step ? kMaxTip : tip + step;
}

QString PublishOptions::stepTitle(int step)
{
    return QStringLiteral("+ %1%2").arg(step).arg(Localization::text("元"));
}

QString PublishOptions::tipText(int tip)
{
    return QStringLiteral("%1%2").arg(tip).arg(Localization::text("元"));
}

int PublishOptions::price(int tip, const std::optional<QVariantMap>& clientConfig)
{
    // With no configuration the tip passes through, and a configuration whose "penb" is missing or
    // 0 prices it at 0.
    if (clientConfig && integerOf(*clientConfig, QStringLiteral("penb")) == 0)
        return 0;
    return tip;
}

} // namespace lantu
