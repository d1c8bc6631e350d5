/*
 * Holds the rating screen's fixed data and decisions as stateless functions, so the view
 * controller only wires their results into widgets. reasons gives the rows, preselect the starting
 * choice, layout the frames, keyboardLift the view shift, failure the reaction to a send error and
 * commentFinishedDetails the notification payload. The codes in the reason lists are the values
 * sent as eval and tested in AppraiseConfirm, so the lists and the checks in preselect and
 * needsBreachConfirmation must change together.
 */
#include "trip/AppraiseRules.h"

#include "app/store/HistroyList.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"

namespace lantu {

// The order here is the row order on screen, and each event string is what the controller logs
// when that code is sent.
QList<AppraiseRules::Reason> AppraiseRules::reasons(bool onBoard)
{
    if (onBoard) {
        return {
            { 1, Localization::text("好评，司机服务很不错"), QStringLiteral("icon_prsise1.png"),
                QStringLiteral("icon_praise1_press.png"), QStringLiteral("Good") },
            { 2, Localization::text("差评，司机服务不到位"), QStringLiteral("icon_poor1.png"),
                QStringLiteral("icon_poor1_press.png"), QStringLiteral("Bad") },
            { 15, Localization::text("不是这辆车来接我的"), QStringLiteral("end_icon_different_normal.png"),
                QStringLiteral("end_icon_different_press.png"), QStringLiteral("PickMeWithOtherTaxi") },
            { 10, Localization::text("暂不评价"), QStringLiteral("icon_wait1.png"),
                QStringLiteral("icon_wait1_press.png"), QStringLiteral("NoComment") },
        };
    }
    return {
        { 6, Localization::text("已和司机友好协商，取消订单"), QStringLiteral("icon_go.png"),
            QStringLiteral("icon_go_press.png"), QStringLiteral("Agree") },
        { 7, Localization::text("我有事先走了"), QStringLiteral("icon_go.png"), QStringLiteral("icon_go_press.png"),
            QStringLiteral("Leave") },
        { 16, Localization::text("司机抢错单"), QStringLiteral("end_icon_error_normal.png"),
            QStringLiteral("end_icon_error_press.png"), QStringLiteral("WrongRab") },
        { 8, Localization::text("司机违约，没有来接我"), QStringLiteral("icon_default.png"),
            QStringLiteral("icon_default_press.png"), QStringLiteral("NotCome") },
        { 9, Localization::text("司机违约，迟到太久了"), QStringLiteral("icon_default.png"),
            QStringLiteral("icon_default_press.png"), QStringLiteral("Late") },
        { 5, Localization::text("暂不说明原因"), QStringLiteral("icon_other.png"),
            QStringLiteral("icon_other_press.png"), QStringLiteral("Other") },
    };
}

AppraiseRules::Preselection AppraiseRules::preselect(bool onBoard, const QVariant& comment, const QString& oldRemark)
{
    bool isNumber = false;
    const qint64 code = comment.toLongLong(&isNumber);
    // Only some codes of a mode are taken over: on board 1, 2 and 10 (not 15), off board 5 to 9
    // (not 16). A stored 15 or 16, a code of the other mode, or a comment that does not convert to
    // a number falls back to the mode's first reason with an empty remark; for example, on board
    // with comment 7 gives code 1.
    const bool keep = isNumber && (onBoard ? (code == 1 || code == 2 || code == 10) : (code >= 5 && code <= 9));
    if (keep)
        return { static_cast<int>(code), oldRemark, true };
    return { onBoard ? 1 : 6, QString(), false };
}

QString AppraiseRules::cleanedRemark(const QString& text)
{
    QString cleaned = text;
    // Every plain space is dropped, even between words, so "a b" becomes "ab"; this cleaned text
    // is both checked against the limit and sent.
    cleaned.remove(QLatin1Char(' '));
    return cleaned;
}

AppraiseRules::SelectionImage AppraiseRules::selectionImage(int row, int rowCount)
{
    if (row == 0)
        return SelectionImage::Top;
    return row == rowCount - 1 ? SelectionImage::Footer : SelectionImage::Middle;
}

AppraiseRules::Layout AppraiseRules::layout(bool onBoard, const QSizeF& remarkBoxSize)
{
    Layout layout;
    layout.title = Localization::text(onBoard ? "已上车请评价" : "未上车的原因");
    const qreal panelHeight = onBoard ? 154.3 : 230.3;
    layout.reasonPanel = QRectF(12, 14, 296, panelHeight);
    layout.reasonTable = QRectF(13, 15, 294, onBoard ? 152 : 228);
    // Each frame is placed below the one before. On board the panel ends at 14 + 154.3 = 168.3,
    // the caption starts at 199.3 and the remark panel at 243.3. The remark box sits 3 in from the
    // panel's left and 4 below its top, and is 6 smaller in each direction.
    layout.caption = QRectF(13, layout.reasonPanel.bottom() + (onBoard ? 31 : 20), onBoard ? 167 : 182, 29);
    layout.remarkPanel = QRectF(QPointF(12, layout.caption.y() + (onBoard ? 44 : 34)), remarkBoxSize);
    layout.remarkBox = QRectF(15, layout.remarkPanel.y() + 4, remarkBoxSize.width() - 6, remarkBoxSize.height() - 6);
    return layout;
}

int AppraiseRules::keyboardLift(int keyboardHeight, qreal viewHeight, const QRectF& remarkBox)
{
    // The lift is the keyboard height minus the space below the remark box, with that space
    // truncated to an int. For example, a 216 keyboard with a 480 view and a box at 250 of height
    // 100 leaves 130 below, so the view moves up 86.
    const int overlap = keyboardHeight - static_cast<int>(viewHeight - remarkBox.y() - remarkBox.height());
    return overlap > 0 ? overlap : 0;
}

AppraiseRules::Failure AppraiseRules::failure(const Error& error)
{
    // Network trouble and a rejected session are decided first. Only after that does a
    // comment-service reply with a non-zero code show the server's msg, or the failed text when
    // msg is empty; every other error shows the network text.
    switch (ServiceError::kind(error)) {
    case ServiceError::Kind::NetworkTrouble:
        return { false, Localization::text(kNetworkText) };
    case ServiceError::Kind::RejectedSession:
        return { true, QString() };
    default:
        break;
    }
    if (ServiceError::replyCommand(error) == ServiceCommand::CommentService && error.code != 0) {
        const QString msg = error.userInfo.value(QStringLiteral("msg")).toString();
        return { false, msg.isEmpty() ? Localization::text(kFailedText) : msg };
    }
    return { false, Localization::text(kNetworkText) };
}

QVariantMap AppraiseRules::commentFinishedDetails(
    const HistroyList& row, const QString& message, bool isComplete, int code)
{
    QVariantMap details {
        { QStringLiteral("showmsg"), message },
        { QStringLiteral("iscomplete"), isComplete },
        { QStringLiteral("eval"), code },
    };
    // Null fields of the order row are left out of the details rather than inserted; an empty but
    // non-null string is still inserted.
    const auto putText = [&details](const char* key, const QString& value) {
        if (!value.isNull())
            details.insert(QString::fromLatin1(key), value);
    };
    putText("oid", row.orderid());
    putText("did", row.driverid());
    putText("driver_phone", row.drivermobile());
    putText("driver_countrycode", row.driverCountryCode());
    return details;
}

} // namespace lantu
