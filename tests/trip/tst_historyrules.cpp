/*
 * Checks, without widgets, the rules behind the trip history and the rating screen: row layout
 * against a fixed-width text measurer, what selecting or deleting a row does, how service errors
 * from cancelling, closing and rating map to outcomes, the rating reasons and their preselection,
 * remark cleaning, the confirm gate and the layout geometry. Each test function and data row gets
 * a fresh LocalStore in the temporary directory through init and cleanup, and row() builds an
 * order in it. Times are absolute seconds around kNow, so offsets of 60, 0 and -1 put a booking
 * ahead, exactly at now and just past.
 */
#include "foundation/net/ServiceError.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/trip/FixedTextMeasurer.h"
#include "trip/AppraiseConfirm.h"
#include "trip/AppraiseRules.h"
#include "trip/HistoryRowLayout.h"
#include "trip/HistoryRules.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

// A fixed time in seconds is handed to every rule, so none of them reads a clock.
constexpr double kNow = 1'700'000'000;

// Builds an API error shaped like a CommentService reply: its command number and code, plus extra
// fields such as msg or result.
Error replyError(qint64 code, const QVariantMap& extra = {})
{
    QVariantMap reply { { "cmd", commandNumber(ServiceCommand::CommentService) }, { "code", code } };
    reply.insert(extra);
    return ServiceError::apiError(reply);
}

// Does the same for CancelOrder replies; closeFailures below feeds these to closeFailure as well.
Error cancelReply(qint64 code, const QVariantMap& extra = {})
{
    QVariantMap reply { { "cmd", commandNumber(ServiceCommand::CancelOrder) }, { "code", code } };
    reply.insert(extra);
    return ServiceError::apiError(reply);
}

} // namespace

// The history rows' layout and decisions, and the rating's rules, without widgets.
class TestHistoryRules final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Recreated in init for each test function and data row, so orders from one row never reach
    // the next.
    std::unique_ptr<LocalStore> m_store;

    // Every order gets the id "o", which selectAndDelete passes as the current order id; a null or
    // empty driver id gives a waiting status.
    std::shared_ptr<HistroyList> row(bool booked, double stime, const QString& driver)
    {
        auto order = makeOrder(*m_store, "o", "u1", driver);
        order->setIsdated(booked);
        order->setStime(stime);
        order->setDrivername("王师傅");
        order->setTaxino("粤B12345");
        return order;
    }

private Q_SLOTS:
    void init() { m_store = std::make_unique<LocalStore>(m_dir.path() + "/data.sqlite"); }
    void cleanup() { m_store.reset(); }

    // Booked with a driver: 1 while the start is now or ahead, 4 once it has passed. Booked
    // without a driver: 2, then 3. Immediate orders ignore the time: 4 with a driver and 3
    // without. The start time itself still counts as ahead.
    void status_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("status");
        QTest::newRow("booked ahead driver") << true << 60.0 << "d1" << 1;
        QTest::newRow("booked now driver") << true << 0.0 << "d1" << 1;
        QTest::newRow("booked past driver") << true << -1.0 << "d1" << 4;
        QTest::newRow("booked ahead waiting") << true << 60.0 << QString() << 2;
        QTest::newRow("booked now waiting") << true << 0.0 << QString() << 2;
        QTest::newRow("booked past waiting") << true << -1.0 << QString() << 3;
        // An empty driver id counts as none, just like a null one.
        QTest::newRow("booked empty driver id") << true << 60.0 << "" << 2;
        QTest::newRow("immediate ahead driver") << false << 60.0 << "d1" << 4;
        QTest::newRow("immediate ahead none") << false << 60.0 << QString() << 3;
    }
    void status()
    {
        QFETCH(bool, booked);
        QFETCH(double, offset);
        QFETCH(QString, driver);
        QFETCH(int, status);
        const auto order = row(booked, kNow + offset, driver);
        const HistoryRowLayout layout = HistoryRowLayout::of(*order, kNow, FixedTextMeasurer());
        QCOMPARE(int(layout.status), status);
        // Under the fixed measurer the date width is the character count × kCharWidth.
        const qreal w = layout.dateText.size() * FixedTextMeasurer::kCharWidth;
        if (status == 3) {
            // Status 3 uses a fixed frame; the others right-align the date 5 px inside 320. For
            // example, a 60-wide text lands at x 255, the same frame.
            QCOMPARE(layout.dateFrame, QRectF(255, 11, 60, 17));
        } else {
            QCOMPARE(layout.dateFrame, QRectF(320 - w - 5, 11, w, 17));
        }
        if (status == 1 || status == 4) {
            // Rows with a driver put the mark flush against the left edge of the date and show the
            // name and plate joined by a space; the other rows leave the mark at a fixed square.
            QCOMPARE(layout.markFrame.right(), layout.dateFrame.left());
            QCOMPARE(layout.driverText, QString("王师傅 粤B12345"));
        } else {
            QCOMPARE(layout.markFrame, QRectF(245, 10, 19, 19));
        }
        // Only a waiting booking (status 2) shows the cancel button.
        QCOMPARE(layout.showsCancel(), status == 2);
    }

    // The yes codes are the on-board reasons and the no codes the not-boarded ones listed in
    // reasonLists; anything else, negatives and an absent value included, gives no image.
    void marks_data()
    {
        QTest::addColumn<QVariant>("comment");
        QTest::addColumn<QString>("image");
        for (int code : { 1, 2, 10, 15 })
            QTest::addRow("%d", code) << QVariant(code) << "history_icon_yes.png";
        for (int code : { 5, 6, 7, 8, 9, 16 })
            QTest::addRow("%d", code) << QVariant(code) << "history_icon_no.png";
        for (int code : { 0, 3, 4, 11, 17, -1 })
            QTest::addRow("%d", code) << QVariant(code) << QString();
        QTest::newRow("absent") << QVariant() << QString();
    }
    void marks()
    {
        QFETCH(QVariant, comment);
        QFETCH(QString, image);
        QCOMPARE(HistoryRowLayout::markImageOf(comment), image);
    }

    void badge()
    {
        auto order = row(false, kNow, "d1");
        // Twelve unread shows "12"; zero shows no badge rather than "0".
        order->setUnread(12);
        QCOMPARE(HistoryRowLayout::of(*order, kNow, FixedTextMeasurer()).badgeText, QString("12"));
        order->setUnread(0);
        QVERIFY(HistoryRowLayout::of(*order, kNow, FixedTextMeasurer()).badgeText.isEmpty());
    }

    void selectAndDelete()
    {
        auto accepted = row(true, kNow + 60, "d1");
        // A booking with a driver opens its conversation and is deleted through the service.
        QVERIFY(HistoryRules::select(*accepted, QString(), kNow).openConversation);
        QCOMPARE(HistoryRules::deletion(*accepted, kNow), HistoryRules::Deletion::OnService);

        auto waiting = row(true, kNow + 60, QString());
        // The waiting booking is the current order "o": selecting it shows the waiting toast and
        // goes back instead of opening a conversation.
        HistoryRules::Selection selection = HistoryRules::select(*waiting, "o", kNow);
        QVERIFY(!selection.openConversation);
        QVERIFY(selection.goBack);
        QCOMPARE(selection.toast, QString("预约中，请耐心等待"));
        // Deletion is refused up to and including the start time, kNow + 60.
        QCOMPARE(HistoryRules::deletion(*waiting, kNow), HistoryRules::Deletion::Refused);
        QCOMPARE(HistoryRules::deletion(*waiting, kNow + 60), HistoryRules::Deletion::Refused);

        // Selected while some other order is current, the booking already reports itself expired
        // at the start time, and before that it does not go back; one second past the start,
        // deletion becomes local.
        QCOMPARE(HistoryRules::select(*waiting, "other", kNow + 60).toast, QString("预约已过期"));
        QVERIFY(!HistoryRules::select(*waiting, "other", kNow).goBack);
        QCOMPARE(HistoryRules::deletion(*waiting, kNow + 61), HistoryRules::Deletion::Local);
    }

    void cancelFailures_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<int>("outcome");
        using F = HistoryRules::CancelFailure;
        // A result naming the order and a driver is what turns 3003 into DriverComing; without
        // one, 3003 means Taken.
        const QVariantMap result { { "result", QVariantMap { { "oid", "o" }, { "did", "d9" } } } };
        QTest::newRow("3002") << cancelReply(3002) << int(F::DeleteAnyway);
        QTest::newRow("3014") << cancelReply(3014) << int(F::DeleteAnyway);
        QTest::newRow("3003 result") << cancelReply(3003, result) << int(F::DriverComing);
        QTest::newRow("3003 bare") << cancelReply(3003) << int(F::Taken);
        QTest::newRow("other") << cancelReply(3010) << int(F::Nothing);
        // Only API reply codes map to outcomes; transport errors and HTTP status errors give
        // Nothing.
        QTest::newRow("transport") << ServiceError::transportError(
            ServiceError::TransportCode::RequestTimedOut, ServiceCommand::CancelOrder, {})
                                   << int(F::Nothing);
        QTest::newRow("http 3014") << ServiceError::serverError(500, ServiceCommand::CancelOrder) << int(F::Nothing);
    }
    void cancelFailures()
    {
        QFETCH(Error, error);
        QFETCH(int, outcome);
        QCOMPARE(int(HistoryRules::cancelFailure(error)), outcome);
    }

    void closeFailures()
    {
        // 2001 and -3 mean an invalid token; any other code, 3010 here, is a failed sync.
        QCOMPARE(HistoryRules::closeFailure(cancelReply(2001)), HistoryRules::CloseFailure::InvalidToken);
        QCOMPARE(HistoryRules::closeFailure(cancelReply(-3)), HistoryRules::CloseFailure::InvalidToken);
        QCOMPARE(HistoryRules::closeFailure(cancelReply(3010)), HistoryRules::CloseFailure::SyncFailed);
    }

    void reasonLists()
    {
        QList<int> codes;
        // Reasons come in display order, not numeric order: 15 comes before 10 on board, and 16
        // sits between 7 and 8 otherwise.
        for (const auto& reason : AppraiseRules::reasons(true))
            codes.append(reason.code);
        QCOMPARE(codes, (QList<int> { 1, 2, 15, 10 }));
        codes.clear();
        for (const auto& reason : AppraiseRules::reasons(false))
            codes.append(reason.code);
        QCOMPARE(codes, (QList<int> { 6, 7, 16, 8, 9, 5 }));
    }

    void preselection_data()
    {
        QTest::addColumn<bool>("onBoard");
        QTest::addColumn<QVariant>("comment");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("keepsRemark");
        // A stored code from the current list keeps its code and remark. An absent code, or one
        // from the other list, falls back to the list's first reason (1 or 6) and drops the
        // remark. 15 and 16, though listed, fall back the same way.
        QTest::newRow("on 15") << true << QVariant(15) << 1 << false;
        QTest::newRow("on 2") << true << QVariant(2) << 2 << true;
        QTest::newRow("on 10") << true << QVariant(10) << 10 << true;
        QTest::newRow("on none") << true << QVariant() << 1 << false;
        QTest::newRow("off 16") << false << QVariant(16) << 6 << false;
        QTest::newRow("off 7") << false << QVariant(7) << 7 << true;
        QTest::newRow("off 5") << false << QVariant(5) << 5 << true;
        QTest::newRow("off 1") << false << QVariant(1) << 6 << false;
    }
    void preselection()
    {
        QFETCH(bool, onBoard);
        QFETCH(QVariant, comment);
        QFETCH(int, code);
        QFETCH(bool, keepsRemark);
        // "old" is the stored remark, returned only when it is kept.
        const auto pick = AppraiseRules::preselect(onBoard, comment, "old");
        QCOMPARE(pick.code, code);
        QCOMPARE(pick.keepsRemark, keepsRemark);
        QCOMPARE(pick.remark, keepsRemark ? QString("old") : QString());
    }

    void remarkLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tooLong");
        QTest::addColumn<QString>("sent");
        // Trailing spaces are cut before counting: 200 letters plus three spaces pass, 201 letters
        // do not, and 300 spaces clean to an empty remark that still sends.
        QTest::newRow("200") << QString(200, 'a') + "   " << false << QString(200, 'a');
        QTest::newRow("201") << QString(201, 'a') << true << QString(201, 'a');
        QTest::newRow("300 spaces") << QString(300, ' ') << false << QString();
        // Only U+0020 goes: a full-width space and a tab stay, and count.
        QTest::newRow("other spaces") << QString::fromUtf8("a\u3000\tb") << false << QString::fromUtf8("a\u3000\tb");
        // 101 emoji are 202 UTF-16 units, so the limit counts code units, not characters.
        QTest::newRow("surrogates") << QString::fromUtf8("😀").repeated(101) << true
                                    << QString::fromUtf8("😀").repeated(101);
    }
    void remarkLimit()
    {
        QFETCH(QString, text);
        QFETCH(bool, tooLong);
        QFETCH(QString, sent);
        const QString cleaned = AppraiseRules::cleanedRemark(text);
        QCOMPARE(cleaned, sent);
        AppraiseConfirm gate;
        // With reason 1 the gate answers Send or TooLong at once, without the breach question.
        QCOMPARE(gate.confirm(cleaned, 1), tooLong ? AppraiseConfirm::Step::TooLong : AppraiseConfirm::Step::Send);
    }

    // One rating per confirmation: "取消" opens the gate, "确定" keeps it closed until the reply.
    void confirmGate()
    {
        // Trace: reason 9 asks the breach question, and a second confirm while it is open is
        // ignored. Answering 0 returns false and lets 9 ask again. Answering 1 returns true and
        // closes the gate, so both 9 and 1 are ignored until sendEnded; after that, 1 sends.
        AppraiseConfirm gate;
        QCOMPARE(gate.confirm({}, 9), AppraiseConfirm::Step::AskBreach);
        QCOMPARE(gate.confirm({}, 9), AppraiseConfirm::Step::Ignored);
        QVERIFY(!gate.breachAnswered(0));
        QCOMPARE(gate.confirm({}, 9), AppraiseConfirm::Step::AskBreach);
        QVERIFY(gate.breachAnswered(1));
        QCOMPARE(gate.confirm({}, 9), AppraiseConfirm::Step::Ignored);
        QCOMPARE(gate.confirm({}, 1), AppraiseConfirm::Step::Ignored);
        gate.sendEnded();
        QCOMPARE(gate.confirm({}, 1), AppraiseConfirm::Step::Send);
    }

    void selectionImages()
    {
        using S = AppraiseRules::SelectionImage;
        // Index 0 of four takes the top image, the inner ones the middle image and the last one
        // the footer.
        QCOMPARE(AppraiseRules::selectionImage(0, 4), S::Top);
        QCOMPARE(AppraiseRules::selectionImage(1, 4), S::Middle);
        QCOMPARE(AppraiseRules::selectionImage(3, 4), S::Footer);
    }

    void layouts()
    {
        const auto on = AppraiseRules::layout(true, QSizeF(296, 100));
        // On board the caption sits at 14 + 154.3 + 31 = 199.3, with the remark panel 44 below it;
        // the box is inset 4 from the top of the panel.
        QCOMPARE(on.caption.y(), 14 + 154.3 + 31);
        QCOMPARE(on.remarkPanel.y(), on.caption.y() + 44);
        QCOMPARE(on.remarkBox, QRectF(15, on.remarkPanel.y() + 4, 290, 94));
        const auto off = AppraiseRules::layout(false, QSizeF(296, 100));
        // Not boarded, the caption drops to 14 + 230.3 + 20 = 264.3, with the panel 34 below it.
        QCOMPARE(off.caption, QRectF(13, 14 + 230.3 + 20, 182, 29));
        QCOMPARE(off.remarkPanel.y(), off.caption.y() + 34);
        // Both rows fit lifting the box bottom (300 + 94 = 394) to the keyboard top. A 216-high
        // keyboard under a 416 height starts at 200, so the lift is 194. A 10-high one starts at
        // 406, below the box, so nothing moves.
        QCOMPARE(AppraiseRules::keyboardLift(216, 416, QRectF(15, 300, 290, 94)), 216 - 22);
        QCOMPARE(AppraiseRules::keyboardLift(10, 416, QRectF(15, 300, 290, 94)), 0);
    }

    void failures_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<bool>("invalidToken");
        QTest::addColumn<QString>("message");
        // Transport errors, reply 450 even with its own msg, and HTTP errors all show the network
        // message.
        QTest::newRow("transport 3") << ServiceError::transportError(
            ServiceError::TransportCode::Authentication, ServiceCommand::CommentService, {})
                                     << false << "网络异常，请检查";
        QTest::newRow("reply 450") << replyError(450, { { "msg", "x" } }) << false << "网络异常，请检查";
        // Invalid-token codes carry no message of their own.
        QTest::newRow("-3") << replyError(-3) << true << QString();
        QTest::newRow("2001") << replyError(2001) << true << QString();
        // Other reply codes show the service's msg, or the default rating error when there is
        // none.
        QTest::newRow("3011 msg") << replyError(3011, { { "msg", "已评价过" } }) << false << "已评价过";
        QTest::newRow("no msg") << replyError(3012) << false << "评价出错啦";
        QTest::newRow("http 700") << ServiceError::serverError(700, ServiceCommand::CommentService) << false
                                  << "网络异常，请检查";
    }
    void failures()
    {
        QFETCH(Error, error);
        QFETCH(bool, invalidToken);
        QFETCH(QString, message);
        const auto failure = AppraiseRules::failure(error);
        QCOMPARE(failure.invalidToken, invalidToken);
        QCOMPARE(failure.message, message);
    }

    void commentFinished()
    {
        auto order = row(false, kNow, "d1");
        order->setDrivermobile("13800000000");
        // The details carry oid, did, the complete flag, the rating and the driver's phone; no
        // driver_countrycode key appears for this order.
        QVariantMap details = AppraiseRules::commentFinishedDetails(*order, "评价成功", true, 2);
        QCOMPARE(details.value("oid"), QVariant("o"));
        QCOMPARE(details.value("did"), QVariant("d1"));
        QCOMPARE(details.value("iscomplete"), QVariant(true));
        QCOMPARE(details.value("eval"), QVariant(2));
        QCOMPARE(details.value("driver_phone"), QVariant("13800000000"));
        QVERIFY(!details.contains("driver_countrycode"));
    }
};

QTEST_GUILESS_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"
