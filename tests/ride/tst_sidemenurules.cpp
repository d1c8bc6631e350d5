/*
 * Checks the side menus' rules without a GUI: what the left and right menu models show and mark,
 * how a downloaded profile merges into the passenger's stored record, which action each row key
 * leads to, and how page links and share contents are built. The models and these tests share
 * state held outside them: the record stored in the user defaults under the profile key of `kUid`,
 * the city configuration, `AppSettings` overrides and the login info of a `TestEnvironment`
 * rebuilt for each test. A profile goes through the right model in a fixed order: `rebuild`,
 * `beginDownload`, `receiveProfile`, then `applyProfile` or `fail`.
 */
#include "app/ShareWord.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/net/ServiceError.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/PropertyList.h"
#include "ride/LeftMenuModel.h"
#include "ride/MenuActions.h"
#include "ride/MenuRowRecord.h"
#include "ride/RightMenuModel.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace lantu;

// Declared as metatypes so these enums can serve as data-table columns read back with `QFETCH`.
Q_DECLARE_METATYPE(MenuActions::Kind)
Q_DECLARE_METATYPE(RightMenuModel::Failure)

namespace {

// The uid that `init` signs in and whose profile key every stored record here goes under.
const QString kUid = QStringLiteral("u100");

// A row that is not a map yields an empty map here, so its type reads as an empty string.
QString typeAt(const QVariantList& rows, int index)
{
    return rows.at(index).toMap().value(MenuRowRecord::kType).toString();
}

// Keeps the rows' order, so a comparison checks where each row sits as well as which rows there
// are.
QStringList typesOf(const QVariantList& rows)
{
    QStringList types;
    for (int i = 0; i < rows.size(); ++i)
        types << typeAt(rows, i);
    return types;
}

// `QList::value` gives a default value for an index outside the list, so this yields an empty map
// rather than failing when no row has that index.
QVariantMap rowOfType(const QVariantList& rows, const QString& type)
{
    return rows.value(MenuRowRecord::indexOfType(rows, type)).toMap();
}

// A passenger with zero timestamps, credit and rides and the default title, whose activation-code
// and recommendation marks are both set to 1; the city tests expect clicks to bring those two
// marks to 0.
QVariantMap freshRecord()
{
    return { { "levelts", qint64(0) }, { "creditts", qint64(0) }, { "levelupdate", 0 }, { "creditupdate", 0 },
        { "activecodeupdate", 1 }, { "recommomdupdate", 1 }, { "title", "普通用户" }, { "credit", qint64(0) },
        { "taxicount", qint64(0) } };
}

void storeRecord(const QVariantMap& record)
{
    // Written where the model reads the record, so each test fixes what the model starts from.
    UserDefaults::standardUserDefaults()->setObjectForKey(record, CnLoginInfo::profileKey(kUid));
}

QVariantMap storedRecord()
{
    // Reads back what the model wrote, for checks on the stored record.
    return UserDefaults::standardUserDefaults()->dictionaryForKey(CnLoginInfo::profileKey(kUid));
}

void storeCities()
{
    // One city with the activation code, app recommendation and voice order on, one with them off;
    // "北京", used elsewhere, has no entry at all.
    CityConfigHelper::setCityConfigArray(QVariantList {
        QVariantMap { { "cityname", "杭州" }, { "activecode", 1 }, { "recapp", 1 }, { "voiceorder", 1 } },
        QVariantMap { { "cityname", "上海" }, { "activecode", 0 }, { "recapp", 0 } },
    });
}

} // namespace

class TestSideMenuRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new environment for every test, signed in as `kUid`; `cleanup` drops it so no login info
    // carries over to the next test.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->loginInfo().setUid(kUid);
    }
    void cleanup() { m_env.reset(); }

    // A first start marks only the quick call; its tap ends the mark for good, and a later tap still writes.
    void leftMarksAndQuickCall()
    {
        LeftMenuModel first({ .uid = kUid, .nick = "小岚" });
        QVERIFY(first.hasUpdateQuick());
        QVERIFY(!first.hasUpdateSoft());
        QCOMPARE(first.rows().at(0).toMap().value("text").toString(), "小岚");
        // Row 1 is the quick call; tapping it reports "call_taxi" and ends its mark.
        QCOMPARE(first.tap(1).report, "call_taxi");
        QVERIFY(!first.hasUpdate());
        // Removing the seen key shows that a tap writes it again even after the mark has gone.
        UserDefaults::standardUserDefaults()->removeObjectForKey(LeftMenuModel::quickCallSeenKey(kUid));
        QCOMPARE(first.tap(1).report, "call_taxi"); // unmarked now, still remembered
        QVERIFY(UserDefaults::standardUserDefaults()->contains(LeftMenuModel::quickCallSeenKey(kUid)));
        // With a person map the name comes from its "name" rather than a nick, and the seen key
        // kept from before leaves nothing marked.
        LeftMenuModel second({ .uid = kUid, .person = QVariantMap { { "name", "岚" } } });
        QVERIFY(!second.hasUpdate());
        QCOMPARE(second.rows().at(0).toMap().value("text").toString(), "岚");
    }

    void leftAboutRow()
    {
        // Without a uid no update mark is set even with a version and link, and row 0 reads "未登录".
        LeftMenuModel signedOut({ .versionString = "3.0", .versionUrl = "http://x/a.apk" });
        QVERIFY(!signedOut.hasUpdateSoft());
        QCOMPARE(signedOut.rows().at(0).toMap().value("text").toString(), "未登录");
        LeftMenuModel menu({ .uid = kUid, .versionString = "3.0", .versionUrl = "http://x/a.apk" });
        QVERIFY(menu.hasUpdateSoft());
        // While the about row is marked, a tap asks for the update alert and reports nothing; a
        // newer version then finds it already marked.
        const LeftMenuModel::Tap tap = menu.tap(LeftMenuModel::kAboutRow);
        QVERIFY(tap.showUpdateAlert);
        QVERIFY(tap.report.isEmpty());
        QVERIFY(!menu.hasSoftWareUpdate("3.1")); // already marked
        // Clicking the about row clears its mark, so the next tap reports "about" and "3.1" counts
        // as an update again, while an empty version never does.
        menu.clickCell(LeftMenuModel::kAboutRow);
        QCOMPARE(menu.tap(LeftMenuModel::kAboutRow).report, "about");
        QVERIFY(!menu.hasSoftWareUpdate(QString()));
        QVERIFY(menu.hasSoftWareUpdate("3.1"));
        // An account whose name is empty changes nothing, and `setAccount` returns false.
        QVERIFY(!menu.setAccount(QVariantMap { { "name", "" } }));
    }

    void rightRowsAndCities()
    {
        storeCities();
        // Without a stored record only the activation, assistant and share rows appear, and both
        // the activation row and the button start marked.
        RightMenuModel noRecord(kUid, "杭州");
        noRecord.rebuild({});
        QCOMPARE(typesOf(noRecord.rows()), QStringList({ "activation", "assistant", "tell_friend" }));
        QVERIFY(noRecord.hasUpdate()); // the activation row and the button start marked

        storeRecord(freshRecord());
        // "北京" has no city entry, so no activation row is built; the history row counts rides from
        // the record's `taxicount` and carries the 2 orders as unread.
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({ .orders = 2, .assistant = 0 });
        QCOMPARE(typesOf(menu.rows()),
            QStringList({ "history", "extreme_user", "integration", "assistant", "tell_friend" }));
        QCOMPARE(rowOfType(menu.rows(), "history").value("text").toString(), "打车 0 次");
        QCOMPARE(rowOfType(menu.rows(), "history").value("unread").toLongLong(), 2);
        QVERIFY(!menu.recommendShown());
        QVERIFY(menu.hasUpdate()); // unread orders
        // An empty message reload clears the unread mark, leaving nothing marked.
        menu.reloadMessage({});
        QVERIFY(!menu.hasUpdate());

        // "杭州" turns the activation code on, so its row goes in at index 3 and pushes "assistant"
        // to 4; the recommendation shows and is marked because the record's `recommomdupdate` is
        // 1.
        const std::optional<RightMenuModel::CityChange> toHangzhou = menu.reloadInfoByCityConfig("杭州");
        QVERIFY(toHangzhou);
        QCOMPARE(toHangzhou->inserted, std::optional<int>(3));
        QCOMPARE(typeAt(menu.rows(), 4), "assistant");
        QVERIFY(menu.recommendShown() && menu.recommendMarked());
        // Asking for the city already in place, or for no city, reports no change.
        QVERIFY(!menu.reloadInfoByCityConfig("杭州"));
        QVERIFY(!menu.reloadInfoByCityConfig(QString()));

        // Clicking index 3 and the index one past the last row brings both stored marks to 0,
        // after which nothing is marked.
        menu.clickCell(3);
        menu.clickCell(int(menu.rows().size()));
        QCOMPARE(storedRecord().value("activecodeupdate").toInt(), 0);
        QCOMPARE(storedRecord().value("recommomdupdate").toInt(), 0);
        QVERIFY(!menu.hasUpdate());

        // "上海" turns the activation code off: its row at 3 is removed and the rows return to the
        // order they had for "北京".
        const std::optional<RightMenuModel::CityChange> toShanghai = menu.reloadInfoByCityConfig("上海");
        QCOMPARE(toShanghai->removed, std::optional<int>(3));
        QVERIFY(!menu.recommendShown());
        QCOMPARE(typesOf(menu.rows()),
            QStringList({ "history", "extreme_user", "integration", "assistant", "tell_friend" }));
    }

    void profileMerge_data()
    {
        // Each row gives a stored record, an incoming profile, the row type to look at with its
        // expected text and mark, and one record key with the value it must hold afterwards.
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QVariantMap>("profile");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("recordKey");
        QTest::addColumn<QVariant>("recordValue");

        QVariantMap creditFive = freshRecord();
        creditFive.insert("credit", qint64(5));
        // A change of credit never marks the points row; only its text and the stored credit
        // follow the profile.
        QTest::newRow("credit stored as 0 and equal")
            << freshRecord() << QVariantMap { { "credit", 0 } } << "integration"
            << "积分 0" << false << "credit" << QVariant(0);
        QTest::newRow("credit equal and not 0") << creditFive << QVariantMap { { "credit", 5 } } << "integration"
                                                << "积分 5" << false << "credit" << QVariant(5);
        QTest::newRow("new credit") << creditFive << QVariantMap { { "credit", 12 } } << "integration"
                                    << "积分 12" << false << "credit" << QVariant(12);
        // A new `levelts` with an unchanged title marks the level row and sets `levelupdate` to 1.
        QTest::newRow("same title, new levelts")
            << freshRecord() << QVariantMap { { "title", "普通用户" }, { "levelts", qint64(1765500000000) } }
            << "extreme_user"
            << "普通用户" << true << "levelupdate" << QVariant(1);
        // 2^53 and 2^53+1 are the same value as a double, so the change is seen and stored exactly
        // only if the timestamps stay integers all the way.
        QVariantMap bigStamp = freshRecord();
        bigStamp.insert("levelts", qint64(1) << 53);
        QTest::newRow("levelts 2^53 against 2^53+1")
            << bigStamp << QVariantMap { { "levelts", (qint64(1) << 53) + 1 } } << "extreme_user"
            << "普通用户" << true << "levelts" << QVariant((qint64(1) << 53) + 1);
        QTest::newRow("new title") << freshRecord() << QVariantMap { { "title", "黄金乘客" } } << "extreme_user"
                                   << "黄金乘客" << true << "title" << QVariant("黄金乘客");
        QTest::newRow("ride count") << freshRecord() << QVariantMap { { "taxicount", 7 } } << "history"
                                    << "打车 7 次" << false << "taxicount" << QVariant(7);
        // Null values leave the record as it was: credit stays 5 and nothing is marked.
        QTest::newRow("null values change nothing")
            << creditFive
            << QVariantMap { { "credit", QVariant::fromValue(nullptr) }, { "title", QVariant::fromValue(nullptr) },
                   { "levelts", QVariant::fromValue(nullptr) } }
            << "integration"
            << "积分 5" << false << "credit" << QVariant(5);
    }

    void profileMerge()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QVariantMap, profile);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, marked);
        QFETCH(QString, recordKey);
        QFETCH(QVariant, recordValue);
        storeRecord(record);
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({});
        // `true` asks for the profile to be applied; `applyProfile` still has to be called before
        // the rows change.
        QVERIFY(menu.beginDownload(true));
        QVERIFY(menu.receiveProfile(profile));
        QVERIFY(menu.applyProfile({}));
        const QVariantMap row = rowOfType(menu.rows(), type);
        QCOMPARE(row.value("text").toString(), text);
        QCOMPARE(row.value("is_update").toBool(), marked);
        QCOMPARE(menu.hasUpdate(), marked);
        // Compared both as a number and as a string, so a value stored with another type or
        // rounded would not pass.
        QCOMPARE(storedRecord().value(recordKey).toLongLong(), recordValue.toLongLong());
        QCOMPARE(storedRecord().value(recordKey).toString(), recordValue.toString());
        QVERIFY(!menu.waitingProfile());
        // A non-null credit is also copied into the login info.
        if (profile.contains("credit") && !profile.value("credit").isNull())
            QCOMPARE(m_env->loginInfo().credit().toLongLong(), profile.value("credit").toLongLong());
    }

    // The VIP marker of a type 4 passenger without a level change waits for the next rebuild.
    void vipMarkerWaitsForRebuild()
    {
        // Passenger type 4 goes into the record and the person info at once, but the VIP icon
        // stays empty until `rebuild` runs again.
        storeRecord(freshRecord());
        m_env->loginInfo().setPersonInfo(QVariantMap { { "name", "岚" } });
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({});
        menu.beginDownload(true);
        menu.receiveProfile({ { "ptype", 4 } });
        menu.applyProfile({});
        QCOMPARE(rowOfType(menu.rows(), "extreme_user").value("img_tip").toString(), "");
        QCOMPARE(storedRecord().value("ptype").toInt(), 4);
        QCOMPARE(m_env->loginInfo().personInfo()->value("ptype").toInt(), 4);
        menu.rebuild({});
        QCOMPARE(rowOfType(menu.rows(), "extreme_user").value("img_tip").toString(), "me_ico_vip.png");
    }

    // A passenger type the preferences could not hold is refused where the profile comes in: the rest of the
    // profile is stored, and the passenger's record stays one its file can hold.
    void deepPassengerTypeIsRefused_data()
    {
        QTest::addColumn<QVariant>("ptype");
        QTest::addColumn<bool>("kept");
        // The record is a value of the preferences' dictionary.
        QTest::newRow("number") << QVariant(4) << true;
        // One level deeper than the depth kept here is refused.
        QTest::newRow("at the profile's bound") << NestedValue::of(PropertyList::kMaxDepth - 2) << true;
        QTest::newRow("one deeper") << NestedValue::of(PropertyList::kMaxDepth - 1) << false;
    }

    void deepPassengerTypeIsRefused()
    {
        QFETCH(QVariant, ptype);
        QFETCH(bool, kept);
        storeRecord(freshRecord());
        m_env->loginInfo().setPersonInfo(QVariantMap { { "name", "岚" } });
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({});
        menu.beginDownload(true);
        menu.receiveProfile({ { "ptype", ptype }, { "taxicount", 9 } });
        // Any "nested too deeply" warning while applying fails the test, so a refused type must be
        // dropped before anything is written.
        QTest::failOnWarning(QRegularExpression("nested too deeply"));
        menu.applyProfile({});
        // The ride count is stored whether or not the passenger type is kept.
        QCOMPARE(storedRecord().value("taxicount").toLongLong(), 9);
        QCOMPARE(storedRecord().value("ptype"), kept ? ptype : QVariant());
        QCOMPARE(m_env->loginInfo().personInfo()->value("ptype"), kept ? ptype : QVariant());
    }

    // Opening the menu asks without applying: the profile waits for the close; a second ask sends nothing.
    void profileRequests()
    {
        storeRecord(freshRecord());
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({});
        // An ask without applying succeeds; a second ask, a refresh and the arrival of the profile
        // all leave the rows unchanged until `applyProfile`.
        QVERIFY(menu.beginDownload(false));
        QVERIFY(!menu.beginDownload(true));
        QVERIFY(!menu.refreshNow());
        QVERIFY(!menu.receiveProfile({ { "credit", 30 } }));
        QCOMPARE(rowOfType(menu.rows(), "integration").value("text").toString(), "积分 0");
        QVERIFY(menu.applyProfile({}));
        QCOMPARE(rowOfType(menu.rows(), "integration").value("text").toString(), "积分 30");
        QVERIFY(!menu.applyProfile({})); // nothing waits any more

        // With an empty uid no download starts.
        RightMenuModel signedOut(QString(), "北京");
        QVERIFY(!signedOut.beginDownload(true));
    }

    void failures_data()
    {
        QTest::addColumn<int>("domain"); // 0 transport, 1 HTTP, 2 reply
        QTest::addColumn<qint64>("code");
        QTest::addColumn<RightMenuModel::Failure>("failure");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("transport") << 0 << qint64(3) << RightMenuModel::Failure::NetworkToast << false;
        QTest::newRow("HTTP 500") << 1 << qint64(500) << RightMenuModel::Failure::NetworkToast << false;
        QTest::newRow("rejected token") << 2 << qint64(-3) << RightMenuModel::Failure::InvalidToken << false;
        QTest::newRow("2001") << 2 << qint64(2001) << RightMenuModel::Failure::InvalidToken << false;
        QTest::newRow("a refusal") << 2 << qint64(1200) << RightMenuModel::Failure::DroppedProfile << true;
    }

    void failures()
    {
        QFETCH(int, domain);
        QFETCH(qint64, code);
        QFETCH(RightMenuModel::Failure, failure);
        QFETCH(bool, dropped);
        storeRecord(freshRecord());
        RightMenuModel menu(kUid, "北京");
        menu.rebuild({});
        // The first profile has arrived and waits, so a new ask is accepted; the failure tested is
        // that second ask's.
        menu.beginDownload(false);
        menu.receiveProfile({ { "credit", 1 } });
        QVERIFY(menu.beginDownload(false));
        Error error;
        if (domain == 0)
            error
                = ServiceError::transportError(ServiceError::TransportCode(code), ServiceCommand::GetUserProfile, "x");
        else if (domain == 1)
            error = ServiceError::serverError(int(code), ServiceCommand::GetUserProfile);
        else
            error = ServiceError::apiError(
                { { "cmd", commandNumber(ServiceCommand::GetUserProfile) }, { "code", code }, { "msg", "" } });
        // Transport and HTTP errors map to a network toast, API codes -3 and 2001 to an invalid
        // token, and another API code such as 1200 drops the waiting profile.
        QCOMPARE(menu.fail(error), failure);
        // After any failure no request is kept.
        QVERIFY(!menu.hasLastRequest());
        QCOMPARE(!menu.waitingProfile(), dropped);
    }

    void leftActions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<MenuActions::Kind>("kind");
        QTest::addColumn<QString>("event");
        QTest::newRow("account signed in") << "account"
                                           << "u1" << MenuActions::Kind::Profile << "";
        // An empty uid turns the account row into sign-in, sent with "LoginForced".
        QTest::newRow("account with an empty uid") << "account"
                                                   << "" << MenuActions::Kind::SignIn << "LoginForced";
        QTest::newRow("quick call") << "call_taxi"
                                    << "u1" << MenuActions::Kind::QuickCallList << "";
        QTest::newRow("guide") << "call_raider"
                               << "u1" << MenuActions::Kind::WebPage << "Guide";
        QTest::newRow("review") << "score"
                                << "u1" << MenuActions::Kind::Review << "";
        QTest::newRow("about") << "about"
                               << "u1" << MenuActions::Kind::About << "";
        QTest::newRow("unknown") << "history"
                                 << "u1" << MenuActions::Kind::Nothing << "";
    }

    void leftActions()
    {
        QFETCH(QString, key);
        QFETCH(QString, uid);
        QFETCH(MenuActions::Kind, kind);
        QFETCH(QString, event);
        const MenuActions::Action action = MenuActions::left(key, uid);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.event, event);
        // Any event a left action carries is sent before the action.
        QVERIFY(action.event.isEmpty() || action.eventFirst);
    }

    void rightActions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<MenuActions::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("homeIsDelegate");
        QTest::newRow("history") << "history" << MenuActions::Kind::History << ""
                                 << "" << false;
        QTest::newRow("level") << "extreme_user" << MenuActions::Kind::WebPage << "乘客等级"
                               << "MenuLevel" << false;
        QTest::newRow("points") << "integration" << MenuActions::Kind::WebPage << "乘客积分"
                                << "MenuScore" << true;
        QTest::newRow("code") << "activation" << MenuActions::Kind::WebPage << "激活码"
                              << "MenuPromotCode" << false;
        QTest::newRow("assistant") << "assistant" << MenuActions::Kind::Assistant << ""
                                   << "" << false;
        QTest::newRow("share") << "tell_friend" << MenuActions::Kind::TellFriend << ""
                               << "MenuShare" << false;
        QTest::newRow("apps") << "tell_recommend" << MenuActions::Kind::WebPage << "应用推荐"
                              << "MenuAppRecommend" << false;
        QTest::newRow("unknown") << "about" << MenuActions::Kind::Nothing << ""
                                 << "" << false;
    }

    void rightActions()
    {
        QFETCH(QString, key);
        QFETCH(MenuActions::Kind, kind);
        QFETCH(QString, title);
        QFETCH(QString, event);
        QFETCH(bool, homeIsDelegate);
        const MenuActions::Action action = MenuActions::right(key);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.title, title);
        QCOMPARE(action.event, event);
        // Right actions never send their event first; of the keys here, only the points page has
        // `homeIsDelegate` set.
        QVERIFY(!action.eventFirst);
        QCOMPARE(action.homeIsDelegate, homeIsDelegate);
    }

    void pageUrls()
    {
        // The token holds `&`, `=`, space, `+` and `/`, which must be escaped so it stays one
        // query item and adds no "c" item.
        const QUrl guide = MenuActions::pageUrl(MenuActions::Page::RideGuide, "10.0.0.2", "8080", 7, "ab&c=d +/");
        QCOMPARE(guide.host(), "10.0.0.2");
        QCOMPARE(guide.port(), 8080);
        QCOMPARE(guide.path(), "/taxi/web/p/pdcgl.htm");
        const QUrlQuery query(guide);
        QCOMPARE(query.queryItemValue("idx"), "7");
        QCOMPARE(query.queryItemValue("token", QUrl::FullyDecoded), "ab&c=d +/");
        QVERIFY(!query.hasQueryItem("c"));
        const QUrl apps = MenuActions::pageUrl(MenuActions::Page::RecommendedApps, "h", "80", 1, "t");
        // The whole string fixes the scheme, the item order and `source=ios`.
        QCOMPARE(apps.toString(), "http://h:80/taxi/web/p/recommend_app.htm?idx=1&token=t&source=ios");
    }

    void shares()
    {
        AppSettings::setOverride(MenuActions::kSiteUrlKey, "http://site.example/");
        AppSettings::setOverride(MenuActions::kMicroblogNameKey, "岚途");
        const QString builtIn = ShareWord::kBuiltInShareText + ShareWord::kSlogan;
        // A missing or empty "shareword" falls back to the built-in text followed by the slogan.
        QCOMPARE(ShareWord::of({}), builtIn);
        QCOMPARE(ShareWord::of({ { "shareword", "" } }), builtIn);
        const QVariantMap config { { "shareword", "一起打车" } };
        // The microblog share appends "@", the microblog name, the download words and the site
        // link to the share word, with the "share_friend" image and no title.
        const MenuActions::ShareAction sina = MenuActions::share(MenuActions::Share::Microblog, config);
        QCOMPARE(sina.platform, "sina");
        QCOMPARE(*sina.content.text, "一起打车@岚途 软件下载： http://site.example/");
        QCOMPARE(*sina.content.image, "share_friend");
        QVERIFY(!sina.content.title);
        // A chat share sends the word as text under a fixed title, with message type 3 and the
        // site link.
        const MenuActions::ShareAction chat = MenuActions::share(MenuActions::Share::MessengerChat, config);
        QCOMPARE(chat.platform, "wxsession");
        QCOMPARE(*chat.content.text, "一起打车");
        QCOMPARE(*chat.content.title, "推荐这个超棒的打车APP");
        QCOMPARE(*chat.content.messageType, 3);
        QCOMPARE(*chat.content.url, "http://site.example/");
        // A timeline share has no text: the word becomes the title, with message type 2.
        const MenuActions::ShareAction timeline = MenuActions::share(MenuActions::Share::MessengerTimeline, config);
        QCOMPARE(timeline.platform, "wxtimeline");
        QVERIFY(!timeline.content.text);
        QCOMPARE(*timeline.content.title, "一起打车");
        QCOMPARE(*timeline.content.messageType, 2);
        AppSettings::clearOverrides();
    }

    // Without settings of their own, the review page and the web site the shares link to are on the service's
    // host, wherever the API is (the run command's service listens on a port of its choosing).
    void reviewPageAndSiteAreOnTheApiHost()
    {
        AppSettings::setOverride(ServiceSettings::kApiHostKey, "10.0.0.2");
        AppSettings::setOverride(ServiceSettings::kApiPortKey, "4321");
        // Without a review address of its own, the review page is on the API host and port, and so
        // is the site that shares link to.
        QCOMPARE(MenuActions::reviewUrl(), QUrl("http://10.0.0.2:4321/taxi/web/p/review.htm"));
        QCOMPARE(*MenuActions::share(MenuActions::Share::MessengerChat, {}).content.url, "http://10.0.0.2:4321/");
        // A review address of its own replaces the one built from the API host.
        AppSettings::setOverride(MenuActions::kReviewUrlKey, "https://review.example/lantu");
        QCOMPARE(MenuActions::reviewUrl(), QUrl("https://review.example/lantu"));
    }

private:
    // Owned per test: created in `init`, released in `cleanup`.
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestSideMenuRules)
#include "tst_sidemenurules.moc"
