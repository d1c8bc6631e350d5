#include "app/UpdateNotice.h"

#include <QTest>
#include <QVariantList>
#include <QVariantMap>

using namespace lantu;

namespace {

const QString kOwnVersion = QStringLiteral("2.3.0");

QVariantMap offerOf(const QVariant& version)
{
    return { { "ver", version }, { "url", "http://x.cn/app" }, { "desc", "更快" } };
}

} // namespace

// The update check's rule, which the start, the left menu and the about screen all follow: which replies
// offer a version, and which addresses "升级" opens.
class TestUpdateNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offeredVersions_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("offered");
        QTest::newRow("newer") << QVariant(offerOf("2.4.0")) << "2.4.0";
        QTest::newRow("older") << QVariant(offerOf("2.2.9")) << "2.2.9";
        QTest::newRow("the app's own") << QVariant(offerOf(kOwnVersion)) << "";
        QTest::newRow("empty") << QVariant(offerOf("")) << "";
        QTest::newRow("no ver") << QVariant(QVariantMap { { "url", "http://x.cn/app" } }) << "";
        QTest::newRow("no result") << QVariant() << "";
        QTest::newRow("result not an object") << QVariant("2.4.0") << "";
        // A number is a version whatever its type, compared by its shortest text: 2.3 is not "2.3.0".
        QTest::newRow("double, same but a number") << QVariant(offerOf(2.3)) << "2.3";
        QTest::newRow("float") << QVariant(offerOf(2.5f)) << "2.5";
        QTest::newRow("int") << QVariant(offerOf(3)) << "3";
        QTest::newRow("unsigned int") << QVariant(offerOf(3u)) << "3";
        QTest::newRow("long long") << QVariant(offerOf(qint64(30001))) << "30001";
        QTest::newRow("unsigned long long") << QVariant(offerOf(quint64(30001))) << "30001";
        QTest::newRow("flag") << QVariant(offerOf(true)) << "";
        QTest::newRow("null") << QVariant(offerOf(QVariant::fromValue(nullptr))) << "";
        QTest::newRow("list") << QVariant(offerOf(QVariantList { "2.4.0" })) << "";
        QTest::newRow("object") << QVariant(offerOf(QVariantMap { { "ver", "2.4.0" } })) << "";
    }

    void offeredVersions()
    {
        QFETCH(QVariant, result);
        QFETCH(QString, offered);
        const std::optional<UpdateNotice::Version> version = UpdateNotice::versionOf(result, kOwnVersion);
        QCOMPARE(version.has_value(), !offered.isEmpty());
        if (!version)
            return;
        QCOMPARE(version->number, offered);
        QCOMPARE(version->url, QStringLiteral("http://x.cn/app"));
        QCOMPARE(version->description, QStringLiteral("更快"));
    }

    // The address and the notes follow the version's rule of values; a missing one is empty.
    void fieldsOfAnOffer_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("description");
        QTest::newRow("texts") << offerOf("2.4.0") << "http://x.cn/app"
                               << "更快";
        QTest::newRow("missing") << QVariantMap { { "ver", "2.4.0" } } << ""
                                 << "";
        QTest::newRow("null and a list") << QVariantMap { { "ver", "2.4.0" }, { "url", QVariant::fromValue(nullptr) },
            { "desc", QVariantList {} } } << ""
                                         << "";
        QTest::newRow("a number as notes") << QVariantMap { { "ver", "2.4.0" }, { "desc", 7 } } << ""
                                           << "7";
    }

    void fieldsOfAnOffer()
    {
        QFETCH(QVariantMap, result);
        QFETCH(QString, url);
        QFETCH(QString, description);
        const std::optional<UpdateNotice::Version> version = UpdateNotice::versionOf(result, kOwnVersion);
        QVERIFY(version);
        QCOMPARE(version->url, url);
        QCOMPARE(version->description, description);
    }

    void upgradeAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://127.0.0.1:8080/download.htm" << true;
        QTest::newRow("https") << "https://dl.example.cn/lantu.apk" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://x.cn/app" << true;
        QTest::newRow("none") << "" << false;
        QTest::newRow("tel") << "tel:10086" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("a command") << "javascript:alert(1)" << false;
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("no slashes, no host") << "https:dl.example.cn" << false;
        QTest::newRow("not a URL") << "http://x .cn/a" << false;
    }

    void upgradeAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        const std::optional<QUrl> address = UpdateNotice::upgradeAddress(url);
        QCOMPARE(address.has_value(), opens);
        if (address)
            QCOMPARE(*address, QUrl(url));
    }
};

QTEST_GUILESS_MAIN(TestUpdateNotice)
#include "tst_updatenotice.moc"
