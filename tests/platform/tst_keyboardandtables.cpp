#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace lantu;

namespace {

// Writes down every keyboard and text notification, with the address of the field it names as it is posted
// (never followed: the field may be gone since).
class KeyboardLog final : public QObject
{
public:
    KeyboardLog()
    {
        for (const QString& name : { KeyboardNotifications::kWillShowNotification,
                 KeyboardNotifications::kDidShowNotification, KeyboardNotifications::kWillHideNotification,
                 KeyboardNotifications::kDidHideNotification, KeyboardNotifications::kTextDidChangeNotification }) {
            NotificationCenter::defaultCenter()->addObserver(this, name, [this](const Notification& notification) {
                names.append(notification.name);
                objects.append(notification.object.data());
                infos.append(notification.userInfo);
            });
        }
    }
    QStringList names;
    QList<const void*> objects;
    QList<QVariantMap> infos;
};

// A table of texts, one row each, 30 points high.
class Texts final : public TableViewDataSource, public TableViewDelegate
{
public:
    QStringList rows;
    QList<int> selected;
    int made = 0;

    int tableViewNumberOfRowsInSection(TableView*, int) override { return int(rows.size()); }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, int row) override
    {
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("text"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("text"));
            ++made;
        }
        cell->textLabel()->setText(rows.at(row));
        return cell;
    }
    qreal tableViewHeightForRowAtIndexPath(TableView*, int) override { return 30; }
    void tableViewDidSelectRowAtIndexPath(TableView*, int row) override { selected.append(row); }
};

QStringList shown(TableView& table)
{
    QStringList texts;
    for (int row = 0; row < table.numberOfRows(); ++row)
        texts.append(table.cellForRowAtIndexPath(row)->textLabel()->text());
    return texts;
}

} // namespace

class TestKeyboardAndTables : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // A tap into a field brings the keyboard (will, then did after its slide), one of no height at the
    // screen's bottom edge; a second field keeps it, and leaving the fields takes it away; typing reports the
    // field.
    void keyboardFollowsTheFocus()
    {
        KeyboardNotifications keyboard;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        auto* button = new QPushButton(QStringLiteral("ok"));
        for (QWidget* widget :
            { static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(button) })
            layout->addWidget(widget);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        KeyboardLog log;

        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QCOMPARE(log.names, QStringList { KeyboardNotifications::kWillShowNotification });
        QCOMPARE(log.objects.first(), first);
        QCOMPARE(log.infos.first().value(KeyboardNotifications::kFrameEndKey).toRect(),
            QRect(0, Screen::bounds().height(), 320, 0));
        QCOMPARE(log.infos.first().value(KeyboardNotifications::kAnimationDurationKey).toDouble(), 0.25);
        m_env->scheduler().advance(KeyboardNotifications::kSlideMs);
        QCOMPARE(log.names.last(), KeyboardNotifications::kDidShowNotification);

        second->setFocus();
        QCOMPARE(log.names.size(), 2);
        QTest::keyClicks(second, QStringLiteral("ab"));
        QCOMPARE(log.names.last(), KeyboardNotifications::kTextDidChangeNotification);
        QCOMPARE(log.objects.last(), second);
        second->setText(QStringLiteral("set by code"));
        QCOMPARE(log.names.count(KeyboardNotifications::kTextDidChangeNotification), 2);

        button->setFocus();
        QCOMPARE(log.names.last(), KeyboardNotifications::kWillHideNotification);
        QCOMPARE(log.objects.last(), second);
        m_env->scheduler().advance(KeyboardNotifications::kSlideMs);
        QCOMPARE(log.names.last(), KeyboardNotifications::kDidHideNotification);
    }

    // A screen that goes with a field holding the focus takes the keyboard away. The field loses the focus in
    // QWidget's destructor, a text field no more, and the keyboard's going names nothing; a window that goes
    // hides first, and its hiding takes the focus from the field while it is whole. The slide's end names
    // nothing in either case, as the field is gone by then. The keyboard is the application's own, launched.
    void aFieldGoingWithTheFocusTakesTheKeyboardAway_data()
    {
        QTest::addColumn<bool>("windowGoes");
        QTest::addColumn<bool>("willHideNamesTheField");
        QTest::newRow("the screen goes, the window stays") << false << false;
        QTest::newRow("the window goes") << true << true;
    }

    void aFieldGoingWithTheFocusTakesTheKeyboardAway()
    {
        QFETCH(bool, windowGoes);
        QFETCH(bool, willHideNamesTheField);
        Application application;
        auto window = std::make_unique<Window>();
        auto* screen = new ViewController;
        auto* field = new QLineEdit(screen);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        application.launch(nullptr);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        m_env->scheduler().advance(KeyboardNotifications::kSlideMs);
        KeyboardLog log;

        const void* const named = field;
        if (windowGoes)
            window.reset();
        else
            delete screen;
        QCOMPARE(log.names, QStringList { KeyboardNotifications::kWillHideNotification });
        QCOMPARE(log.objects.first(), willHideNamesTheField ? named : nullptr);
        m_env->scheduler().advance(KeyboardNotifications::kSlideMs);
        QCOMPARE(log.names.last(), KeyboardNotifications::kDidHideNotification);
        QCOMPARE(log.objects.last(), nullptr);
    }

    // Rows stack from the top; a tap selects its row without taking the focus; a batch asks for every row
    // again and reuses the cells.
    void tableRowsTapsAndBatches()
    {
        Texts texts;
        texts.rows = { "a", "b", "c" };
        QWidget window;
        auto* field = new QLineEdit(&window);
        TableView table(&window);
        table.setGeometry(0, 40, 320, 60);
        table.setDataSource(&texts);
        table.setDelegate(&texts);
        table.reloadData();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(shown(table), (QStringList { "a", "b", "c" }));
        QCOMPARE(table.rectForRowAtIndexPath(2), QRect(0, 60, 320, 30));
        QCOMPARE(table.contentSize(), QSize(320, 90));

        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(100, 45));
        QCOMPARE(texts.selected, QList<int> { 1 });
        QVERIFY(field->hasFocus());
        QCOMPARE(table.indexPathForSelectedRow(), std::optional<int>(1));
        QVERIFY(table.cellForRowAtIndexPath(1)->isSelected());
        table.deselectRowAtIndexPathAnimated(1, true);
        QVERIFY(!table.indexPathForSelectedRow());

        texts.rows = { "c", "a", "b" };
        table.beginUpdates();
        table.deleteRowsAtIndexPathsWithRowAnimation({ 2 }, TableView::RowAnimation::None);
        table.insertRowsAtIndexPathsWithRowAnimation({ 0 }, TableView::RowAnimation::Top);
        table.endUpdates();
        QCOMPARE(shown(table), (QStringList { "c", "a", "b" }));
        QCOMPARE(texts.made, 3);
        QCOMPARE(table.cellForRowAtIndexPath(0)->y(), -30);
        m_env->scheduler().advance(TableView::kRowAnimationMs);
        QCOMPARE(table.cellForRowAtIndexPath(0)->y(), 0);

        table.scrollToRowAtIndexPathAtScrollPositionAnimated(2, TableView::ScrollPosition::Bottom, false);
        QCOMPARE(table.contentOffset(), QPoint(0, 30));
    }
};

QTEST_MAIN(TestKeyboardAndTables)
#include "tst_keyboardandtables.moc"
