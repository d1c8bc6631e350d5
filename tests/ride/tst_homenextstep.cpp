/*
 * Drives the home screen's next step through the test fixture with a pick-up typed into its field.
 * A valid pick-up opens the destination screen. The test then checks the stored order record and
 * that the new screen shows the same history list as the home screen. Blank or one-character text
 * must leave no screen on top.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/NavigationController.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeViewController.h"
#include "tests/ride/HomeFixture.h"

#include <QFocusEvent>
#include <QTest>

using namespace lantu;
using namespace lantu::hometest;

// The home screen's next step hands the pick-up to the publishing screen, which shares its history list.
class TestHomeNextStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextStep_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        // The inner space is dropped: the destination screen and the stored "from" both read
        // "王府井大街".
        QTest::newRow("a pick-up") << "王府井 大街" << true;
        QTest::newRow("blank") << " " << false;
        // One character is too short, just as blank text is, so no screen opens.
        QTest::newRow("one character") << "王" << false;
    }

    void nextStep()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        Fixture f;
        HomeViewController* home = f.open(true);
        home->jumpToLocation(onMap(kBeijing));
        home->ctf_from()->setText(typed);
        home->gotoNext(home->nextButton());
        f.clock().advance(1000);
        auto* screen = qobject_cast<DestinationViewController*>(home->navigationController()->topViewController());
        QCOMPARE(screen != nullptr, opens);
        if (!opens)
            return;
        QCOMPARE(screen->startTextField()->text(), QStringLiteral("王府井大街"));
        const QVariantMap record = CnLoginInfo::instance()->orderInfo();
        QCOMPARE(record.value("from").toString(), QStringLiteral("王府井大街"));
        QCOMPARE(record.value("pid").toString(), QStringLiteral("1001"));
        // A latitude above 1 shows that a real point was stored with the order, not zero.
        QVERIFY(record.value("flat").toDouble() > 1);
        // The focus-in is sent before the lists are compared, so the check covers the list the
        // screen holds once its start field has focus.
        QFocusEvent focusIn(QEvent::FocusIn);
        QCoreApplication::sendEvent(screen->startTextField(), &focusIn);
        QVERIFY(!home->historyList().isEmpty());
        QCOMPARE(screen->showList(), home->historyList());
    }
};

QTEST_MAIN(TestHomeNextStep)
#include "tst_homenextstep.moc"
