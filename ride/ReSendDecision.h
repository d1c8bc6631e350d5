#pragma once

#include <QVariantMap>

namespace lantu {

// What the home screen does when the passenger asks to publish an expired request again: the record as the
// last publication left it, and the moment, decide. Always marked as a re-publication first. Never
// instantiated.
class ReSendDecision final
{
public:
    static constexpr double kImmediateStime = 300000;
    static constexpr double kNearBookingStime = 600000;
    static constexpr qint64 kNearBookingSeconds = 1200;

    enum class Action {
        PublishImmediate, // 30001 as it is (a voice request with its clip)
        PublishBooked, // 30015 as it is
        PublishNearBookingNow, // 30001 with "stime" 600000 and "isnormalorder" YES
        OpenPublishingScreen, // the booked time has passed: the passenger chooses again
        Nothing, // a booked voice request is not sent again
    };

    struct Decision
    {
        Action action = Action::Nothing;
        bool voice = false;
        QVariantMap record;
    };

    static Decision decide(QVariantMap record, qint64 nowMs);

private:
    ReSendDecision() = delete;
};

} // namespace lantu
