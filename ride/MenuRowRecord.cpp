/*
 * Builds and looks up the side-menu row records, each one a QVariantMap under the header's keys.
 * with() returns a changed copy, which the caller puts in the row's place.
 */
#include "ride/MenuRowRecord.h"

namespace lantu {

QVariantMap MenuRowRecord::make(
    const QString& type, const QString& image, const QString& text, bool isUpdate, qint64 unread, const QString& imgTip)
{
    QVariantMap row { { kType, type }, { kImgNormal, image }, { kText, text }, { kIsUpdate, isUpdate },
        { kUnread, unread } };
    // A null imgTip leaves the key out. An empty but non-null one stores an empty marker.
    if (!imgTip.isNull())
        row.insert(kImgTip, imgTip);
    return row;
}

QVariantMap MenuRowRecord::with(const QVariantMap& row, const QString& key, const QVariant& value)
{
    QVariantMap copy = row;
    copy.insert(key, value);
    return copy;
}

int MenuRowRecord::indexOfType(const QVariantList& rows, const QString& type)
{
    for (int i = 0; i < rows.size(); ++i) {
        // An entry that is not a map reads as an empty type, so it matches only a search for an
        // empty type.
        if (rows.at(i).toMap().value(kType).toString() == type)
            return i;
    }
    return -1;
}

} // namespace lantu
