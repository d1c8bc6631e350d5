#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace lantu {

// The row record both side menus keep per row: its type (reported on a tap), icon, title, new-item mark,
// unread count and an optional marker after the title. A record is never changed in place: a change makes
// a copy that takes the row's place. Class operations only.
class MenuRowRecord final
{
public:
    static inline const QString kType = QStringLiteral("type");
    static inline const QString kImgNormal = QStringLiteral("img_normal");
    static inline const QString kText = QStringLiteral("text");
    static inline const QString kIsUpdate = QStringLiteral("is_update");
    static inline const QString kUnread = QStringLiteral("unread");
    static inline const QString kImgTip = QStringLiteral("img_tip");

    static QVariantMap make(const QString& type, const QString& image, const QString& text, bool isUpdate,
        qint64 unread = 0, const QString& imgTip = QString());
    // The copy of a record with one value changed.
    static QVariantMap with(const QVariantMap& row, const QString& key, const QVariant& value);
    // The index of the first row of a type, or -1.
    static int indexOfType(const QVariantList& rows, const QString& type);

private:
    MenuRowRecord() = delete;
};

} // namespace lantu
