#pragma once

#include "platform/map/MapSearchResults.h"

#include <QString>
#include <QVariant>

namespace lantu {

// Turns the two reverse geocoders' answers into the home screen's pick-up text: the outside web
// service's answer into a street-level text (street, number or neighbourhood, nearest crossing and the
// direction to it), and the map kit's answer into a text around a nearby place. Never instantiated.
class AddressComposer final
{
public:
    static inline const QString kAskForPickUp = QStringLiteral("请输入起点");
    static inline const QString kSearchPickUp = QStringLiteral("请搜索起点");
    static constexpr int kMaxNeighbourhoodLength = 10;

    // What the web service's answer gives.
    struct WebAnswer
    {
        enum class Outcome {
            NotOk, // "info" other than "OK"
            NoCity, // neither a city nor a district
            Text, // a text, possibly empty
        };
        Outcome outcome = Outcome::NotOk;
        QString city;
        QString text;
    };

    static WebAnswer composeWebAnswer(const QVariant& reply);
    static QString composeMapAnswer(const ReverseGeocodeResult& result);

private:
    AddressComposer() = delete;
};

} // namespace lantu
