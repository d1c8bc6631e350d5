#pragma once

#include "platform/map/MapSearchResults.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The rules of the address search panel (CnSearchView) and of the home screen that hosts it, without
// widgets: the slot texts, the city of the search, which keyword goes out and which answer may fill the list
// (only the latest keyword's), the rows made from a page of places, the typed place of "确定", the city
// picker's choice and the panel's flags for a slot. The panel owns one for its keyword sequence. Main thread.
class SearchPanelRules final
{
public:
    static constexpr int kPickUpSlot = -1;
    static constexpr int kPickUpType = 1;
    static constexpr int kQuickCallType = 0;
    static inline const QString kNotFound = QStringLiteral("找不到此地点");
    static inline const QString kDefaultCity = QStringLiteral("北京");
    static inline const QString kPickUpPlaceholder = QStringLiteral("搜索并选择起点");

    // A place search to send: the city and the text as typed; its number names the answer.
    struct Search
    {
        int number = 0;
        QString city;
        QString keyword;
    };

    // What "确定" of a quick-call panel does.
    struct Confirm
    {
        enum class Outcome { TooShort, Close, HandOver } outcome = Outcome::Close;
        std::optional<QVariantMap> place; // with HandOver: the typed place, or nothing to clear the slot
    };

    // How the home screen opens the panel for a slot.
    struct Flags
    {
        bool showTip = false;
        bool showCity = false;
        int type = kQuickCallType;
    };

    SearchPanelRules() = default;
    Q_DISABLE_COPY_MOVE(SearchPanelRules)

    // The text changed: a search for a keyword with something besides spaces, nothing otherwise. Either way
    // any answer still under way becomes stale.
    std::optional<Search> textChanged(const QString& text, const QString& city);
    // An answer: the rows to show, or nothing when it answers an earlier keyword. The rows are empty when
    // the field was emptied meanwhile.
    std::optional<QVariantList> answer(int number, const PoiSearchResult& page, const QString& fieldText) const;
    // Whatever is under way is not wanted any more (the panel closed).
    void forget() { ++m_latest; }

    static QString keyOf(const QString& text);
    static QString placeholder(int slot);
    // The tip of a quick-call slot; nothing for the pick-up search, which keeps the earlier tip.
    static std::optional<QString> tip(int slot);
    // An empty city becomes the signed-in passenger's last order city, else "北京".
    static QString searchCity(const QString& city, const QString& uid);
    static QVariantList rowsOf(const PoiSearchResult& page);
    static bool isNotFoundRow(const QVariantMap& row);
    static Confirm confirm(const QString& text, const QString& currentLocation);
    // The city of a picker row: a dictionary's "cityname" or a plain text; nothing for no row or no name.
    static std::optional<QString> pickedCity(const QVariantList& cities, int row);
    static Flags flagsForSlot(int slot, const std::optional<QVariantList>& savedPlaces);

private:
    int m_latest = 0;
};

} // namespace lantu
