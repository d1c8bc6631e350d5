#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The publishing screen's options as the service's client configuration allows them: which of the tip and
// the carpool switch show, how much a tap adds to the tip, the tip's growth up to 50 yuan, and the tip a
// request carries. Never instantiated.
class PublishOptions final
{
public:
    static constexpr int kMaxTip = 50;
    static constexpr int kDefaultStep = 5;

    enum class Layout {
        TipAndCarpool, // both parts with the separator
        TipOnly,
        CarpoolOnly,
        None, // the options panel goes and the hint panel takes its place
    };

    // "penb" and "cpenb" read as integers; a missing key reads 0.
    static Layout layout(const QVariantMap& clientConfig);
    // "money" when it is a whole number of at least 1, else 5: a step of 0 would never raise the tip and a
    // negative one would lower it.
    static int tipStep(const std::optional<QVariantMap>& clientConfig);
    // 50 once the tip is within a step of it, else the tip plus the step.
    static int addTip(int tip, int step);
    // The button's title, "+ 5元".
    static QString stepTitle(int step);
    // The amount as the label shows it, "10元".
    static QString tipText(int tip);
    // The tip a request carries: 0 whenever a client configuration offers no tip.
    static int price(int tip, const std::optional<QVariantMap>& clientConfig);

private:
    PublishOptions() = delete;
};

} // namespace lantu
