#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The home screen's rules for handing a pick-up on: the checks of the next step and of a quick call, and
// the keys each writes into the ride-request record. The screen passes what it holds; nothing is read here
// from the screen or the account. Never instantiated.
class NextStepRules final
{
public:
    // What the next step checks and writes.
    struct PickUp
    {
        QString text; // the field's text without its spaces
        double lat = 0;
        double lng = 0;
        bool resolved = false; // the text came from address resolution, not from the passenger
        QString uid;
    };

    // Only U+0020 goes; the field shows the result.
    static QString withoutSpaces(const QString& text);
    // A position the service can use: both coordinates at least 1 (not a number counts as below).
    static bool isUsablePoint(double lat, double lng);
    // The toast for a pick-up point the service cannot use, or nothing; a quick call checks it too, before
    // its count-down and when that completes, so (0, 0) never becomes a pick-up.
    static std::optional<QString> pointRefusal(double lat, double lng);

    // The toast that stops the next step, or nothing. confirmingVoice: a recorded request waits for its
    // confirmation.
    static std::optional<QString> nextStepRefusal(const PickUp& pickUp, bool confirmingVoice);
    static QVariantMap withPickUpKeys(QVariantMap record, const PickUp& pickUp);

    // The toast that stops a quick call before its place is looked at, or nothing.
    static std::optional<QString> quickCallRefusal(const QString& text);
    // A quick call publishes an immediate text request from the pick-up to the place ({"addr", "lat",
    // "lng"}); it is a new request, so it is no re-publication and says where its pick-up text came from.
    static QVariantMap withQuickCallKeys(QVariantMap record, const PickUp& pickUp, const QVariantMap& place);

private:
    NextStepRules() = delete;
};

} // namespace lantu
