#pragma once

#include "platform/Error.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

class HistroyList;

// The rating screen's rules, apart from the screen: the reasons of each mode in order, which one is chosen
// when the screen opens, the remark's cleaning and limit, the selection image of a row, the layout of a
// mode, the keyboard lift, what an error leads to and the details of CnCommentFinished. Plain functions;
// main thread only.
class AppraiseRules final
{
public:
    static constexpr int kMaxRemarkLength = 200;
    static constexpr qreal kRowHeight = 38;
    static inline const char* const kTooLongToast = "留言说明不能大于200字哦";
    static inline const char* const kSuccessText = "评价成功";
    static inline const char* const kNetworkText = "网络异常，请检查";
    static inline const char* const kFailedText = "评价出错啦";

    struct Reason
    {
        int code;
        QString text;
        QString normalIcon;
        QString pressedIcon;
        QString event;
    };

    struct Preselection
    {
        int code;
        // Put into the remark box only when the old rating is taken over.
        QString remark;
        bool keepsRemark;
    };

    enum class SelectionImage { Top, Middle, Footer };

    struct Layout
    {
        QString title;
        QRectF reasonPanel;
        QRectF reasonTable;
        QRectF caption;
        QRectF remarkPanel;
        QRectF remarkBox;
    };

    struct Failure
    {
        bool invalidToken = false;
        QString message;
    };

    static QList<Reason> reasons(bool onBoard);
    static Preselection preselect(bool onBoard, const QVariant& comment, const QString& oldRemark);
    // Only U+0020 is removed; the limit counts UTF-16 units.
    static QString cleanedRemark(const QString& text);
    static bool isTooLong(const QString& cleanedRemark) { return cleanedRemark.size() > kMaxRemarkLength; }
    static bool needsBreachConfirmation(int code) { return code == 8 || code == 9; }
    static SelectionImage selectionImage(int row, int rowCount);
    static Layout layout(bool onBoard, const QSizeF& remarkBoxSize);
    // How far the view moves up for a keyboard of that height; 0 for not at all.
    static int keyboardLift(int keyboardHeight, qreal viewHeight, const QRectF& remarkBox);
    static Failure failure(const Error& error);
    static QVariantMap commentFinishedDetails(
        const HistroyList& row, const QString& message, bool isComplete, int code);

private:
    AppraiseRules() = delete;
};

} // namespace lantu
