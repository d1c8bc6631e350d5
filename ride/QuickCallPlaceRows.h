#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

class CnAPIRequest;

// The quick-call places as the place list shows them and as they go to the service. A row record is
// {"is_setting": "1" or "0", "img_normal": the type's picture, "text": the place's name or the type's
// prompt}, one per type in the order home, work, frequent place. The stored places ("QuickCallTaxiLocation"
// through PinHelper) stay the truth; rows only follow them. Class operations only; main thread.
class QuickCallPlaceRows final
{
public:
    static inline const QString kIsSetting = QStringLiteral("is_setting");
    static inline const QString kImgNormal = QStringLiteral("img_normal");
    static inline const QString kText = QStringLiteral("text");
    static inline const QString kSet = QStringLiteral("1");
    static inline const QString kNotSet = QStringLiteral("0");
    static constexpr int kRowCount = 3;

    // What a place chosen in the search panel makes of a row: the new row record, and the usage event to
    // send (empty when a stored place only changes).
    struct Choice
    {
        QVariantMap row;
        QString event;
    };

    // The three rows from the stored places.
    static QVariantList rows();
    static QVariantMap promptRow(int type);
    // A place (or nothing: the stored place is to go) chosen for the row of a type. Nothing for the panel's
    // pick-up search (search type 1) or a type outside the list.
    static std::optional<Choice> choose(
        const QVariantMap& row, int type, const std::optional<QVariantMap>& place, int searchType);
    static bool isSet(const QVariantMap& row) { return row.value(kIsSetting).toString() == kSet; }

    // Sends every stored place to the service (50314): each type's array as stored, absent types as none.
    static CnAPIRequest* uploadPlaces(EngineAsker asker);

private:
    QuickCallPlaceRows() = delete;
};

} // namespace lantu
