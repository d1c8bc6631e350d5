#pragma once

#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace lantu {

// The counts of one advertisement in one advertising slot that the service has not yet confirmed: completed
// displays, seconds displayed and link taps. While a report is in flight, new counts go to the tmp fields,
// so the reply can tell the reported counts from the ones gathered meanwhile. Owned by AdvManager.
struct AdvItem
{
    quint32 advId = 0;
    quint32 showCount = 0;
    quint32 showTime = 0;
    quint32 linkCount = 0;
    quint32 tmpShowCount = 0;
    quint32 tmpShowTime = 0;
    quint32 tmpLinkCount = 0;

    bool hasOpenCounts() const { return showCount != 0 || showTime != 0 || linkCount != 0; }
    // The counts of a reported flight are done: the ones gathered meanwhile become the open counts.
    void uploadSuccess();
    // The reported counts are still open, together with the ones gathered meanwhile.
    void uploadFailed();

    // {"advid", "linkCount", "showCount", "showTime"} as integers; the tmp fields are not included.
    static QVariantMap advItemToDictionary(const AdvItem& item);
    // The reverse, with tmp fields 0. A value that is missing, not a number or out of range reads as 0.
    static AdvItem dictionaryToAdvItem(const QVariantMap& dictionary);

    // The counter key of an ad's "advid": a number, or a text read as an integer (its leading digits; 0 when
    // there are none), so that a text id and a numeric id name the same counter. Nothing when the value is
    // missing or of another kind.
    static std::optional<quint32> advIdOf(const QVariant& advid);

    // A count grows without wrapping round.
    static void add(quint32& count, quint64 amount);
};

} // namespace lantu
