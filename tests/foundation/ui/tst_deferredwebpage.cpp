#include "foundation/ui/DeferredWebPage.h"
#include "platform/ManualScheduler.h"
#include "platform/views/Layer.h"

#include <QColor>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

using namespace lantu;

namespace {

// The engine's page as the deferred page hands it the calls: one line for each ("load <url>", "script
// <text>", "background <#rrggbb>"), in the order they came.
class RecordingWebPage final : public WebPage
{
public:
    RecordingWebPage(QWidget* parent, QStringList* calls)
        : m_view(new QWidget(parent))
        , m_calls(calls)
    {
    }
    ~RecordingWebPage() override { delete m_view; }

    QWidget* widget() const override { return m_view; }
    void setLoadingChanged(LoadingChanged) override { }
    void load(const QUrl& url) override
    {
        m_url = url;
        m_calls->append(QStringLiteral("load ") + url.toString());
    }
    QUrl url() const override { return m_url; }
    bool isLoading() const override { return false; }
    bool canGoBack() const override { return false; }
    void back() override { }
    void runJavaScript(const QString& script, ScriptResult result) override
    {
        m_calls->append(QStringLiteral("script ") + script);
        result(script);
    }
    void setBackgroundColor(const QColor& color) override
    {
        m_calls->append(QStringLiteral("background ") + color.name());
    }

private:
    QWidget* m_view;
    QStringList* m_calls;
    QUrl m_url;
};

// A deferred page on a manual clock over a recording engine page, in a screen of a window, with the results its
// scripts gave and the starts it told ("started <url> after <n> calls", n the calls the engine's page had been
// given by then). When the engine's page was made, on the clock, and whether a transition moved over the page then.
class DeferredPage final
{
public:
    // beforeThePage runs once the window and its screen are there, before the page is made.
    explicit DeferredPage(DeferredWebPage::Making making = DeferredWebPage::Making::AfterTransitions,
        const std::function<void(DeferredPage&)>& beforeThePage = {})
    {
        Scheduler::setInstance(&m_clock);
        m_screen->resize(320, 480);
        if (beforeThePage)
            beforeThePage(*this);
        m_page = std::make_unique<DeferredWebPage>(m_screen, making, [this](QWidget* parent) {
            madeAt = m_clock.now();
            madeWhileMoving = Layer::transitionOver(parent) != nullptr;
            return std::make_unique<RecordingWebPage>(parent, &calls);
        });
        m_page->setLoadingChanged([this](WebPage::LoadStatus status, const QUrl& url) {
            if (status == WebPage::LoadStatus::Started)
                starts.append(QStringLiteral("started %1 after %2 calls").arg(url.toString()).arg(calls.size()));
        });
    }
    ~DeferredPage()
    {
        m_page.reset();
        Scheduler::setInstance(nullptr);
    }

    WebPage& page() { return *m_page; }
    void dropPage() { m_page.reset(); }
    ManualScheduler& clock() { return m_clock; }
    QWidget* window() { return &m_window; }
    QWidget* screen() { return m_screen; }
    // With nothing moving over the page, its engine page comes at the clock's next turn.
    void makeEnginePage() { m_clock.advance(0); }

    // Gives the page one call written as the engine's page records it.
    void give(const QString& call)
    {
        const QString argument = call.section(QLatin1Char(' '), 1);
        if (call.startsWith(QLatin1String("load ")))
            m_page->load(QUrl(argument));
        else if (call.startsWith(QLatin1String("script ")))
            m_page->runJavaScript(argument, [this](const QVariant& result) { results.append(result.toString()); });
        else if (call.startsWith(QLatin1String("background ")))
            m_page->setBackgroundColor(QColor(argument));
        else
            QFAIL(qPrintable(QStringLiteral("no such call: ") + call));
    }

    QStringList calls;
    QStringList results;
    QStringList starts;
    std::optional<qint64> madeAt;
    bool madeWhileMoving = false;

private:
    ManualScheduler m_clock;
    QWidget m_window;
    QWidget* m_screen = new QWidget(&m_window);
    std::unique_ptr<DeferredWebPage> m_page;
};

// A screen's transition, as the custom push or a presentation adds one to its layer.
Transition slideOf(qint64 durationMs)
{
    return { .type = Transition::Type::MoveIn, .subtype = Transition::Subtype::FromRight, .durationMs = durationMs };
}

QStringList scriptsOf(const QStringList& calls)
{
    QStringList scripts;
    for (const QString& call : calls) {
        if (call.startsWith(QLatin1String("script ")))
            scripts.append(call.section(QLatin1Char(' '), 1));
    }
    return scripts;
}

QUrl lastLoadOf(const QStringList& calls)
{
    for (auto call = calls.crbegin(); call != calls.crend(); ++call) {
        if (call->startsWith(QLatin1String("load ")))
            return QUrl(call->section(QLatin1Char(' '), 1));
    }
    return {};
}

} // namespace

// A web page whose engine page comes after it, as the web page screens get theirs, over an engine page that
// records what reaches it.
class TestDeferredWebPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What a screen asks of its page before the engine's page exists reaches that page as it was asked: the
    // last load is the page shown, the last colour the one that stays, and scripts run on the page they were
    // meant for, their results coming back in the order they were asked.
    void callsReachTheEnginePageInOrder_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a second load replaces the first")
            << QStringList { "load http://127.0.0.1/first.htm", "load http://127.0.0.1/second.htm" } << QStringList {};
        QTest::newRow("a later colour replaces an earlier one")
            << QStringList { "background #ff0000", "background #0000ff" } << QStringList {};
        QTest::newRow("the colour before the load, a script after it") << QStringList { "background #ff0000",
            "load http://127.0.0.1/page.htm", "script document.title" } << QStringList {};
        QTest::newRow("scripts on either side of a load")
            << QStringList { "script first", "load http://127.0.0.1/page.htm", "script second" } << QStringList {};
        QTest::newRow("calls once the engine's page is there go after the queued ones")
            << QStringList { "load http://127.0.0.1/first.htm", "script first" }
            << QStringList { "script second", "load http://127.0.0.1/second.htm" };
    }

    void callsReachTheEnginePageInOrder()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        DeferredPage deferred;
        for (const QString& call : before)
            deferred.give(call);
        QVERIFY(deferred.calls.isEmpty());
        QCOMPARE(deferred.page().url(), lastLoadOf(before));

        deferred.makeEnginePage();
        QCOMPARE(deferred.calls, before);
        QCOMPARE(deferred.page().url(), lastLoadOf(before));
        for (const QString& call : after)
            deferred.give(call);
        QCOMPARE(deferred.calls, before + after);
        QCOMPARE(deferred.page().url(), lastLoadOf(before + after));
        QCOMPARE(deferred.results, scriptsOf(before + after));
    }

    // Once the engine runs, its pages come without a delay: the engine's page is made with the deferred one. A
    // load is told started at once either way, before the engine's page hears of it: a screen is busy while
    // the engine starts, or while the engine's page has yet to start its navigation.
    void aLoadIsToldStartedAtOnce_data()
    {
        QTest::addColumn<DeferredWebPage::Making>("making");
        QTest::addColumn<bool>("madeAtOnce");
        QTest::newRow("the engine's page to come") << DeferredWebPage::Making::AfterTransitions << false;
        QTest::newRow("at once") << DeferredWebPage::Making::AtOnce << true;
    }

    void aLoadIsToldStartedAtOnce()
    {
        QFETCH(DeferredWebPage::Making, making);
        QFETCH(bool, madeAtOnce);
        DeferredPage deferred(making);
        QCOMPARE(deferred.page().widget()->findChild<QWidget*>() != nullptr, madeAtOnce);
        deferred.page().load(QUrl(QStringLiteral("http://127.0.0.1/page.htm")));
        QCOMPARE(deferred.starts, QStringList { "started http://127.0.0.1/page.htm after 0 calls" });
        QCOMPARE(deferred.calls.size(), madeAtOnce ? 1 : 0);
        deferred.makeEnginePage();
        QCOMPARE(deferred.calls, QStringList { "load http://127.0.0.1/page.htm" });
        QCOMPARE(deferred.page().url(), QUrl(QStringLiteral("http://127.0.0.1/page.htm")));
    }

    // The engine's first start holds the main thread: the engine's page comes as soon as no transition moves over
    // the page's view, and never while one does. With nothing moving, it comes at the next turn, after a
    // transition that the same turn adds (a presentation of the screen once its navigation controller is made).
    // A page made at once comes while its screen's transition runs. Times in ms from the page's making.
    void theEnginePageComesOnceNothingMovesOverIt_data()
    {
        QTest::addColumn<DeferredWebPage::Making>("making");
        QTest::addColumn<QString>("layerOf");
        QTest::addColumn<bool>("addedAfterThePage");
        QTest::addColumn<QString>("at100");
        QTest::addColumn<qint64>("madeAt");
        const auto after = DeferredWebPage::Making::AfterTransitions;
        QTest::newRow("nothing moves") << after << QString() << false << QString() << qint64(0);
        QTest::newRow("its screen slides in") << after << "screen" << false << QString() << qint64(320);
        QTest::newRow("the window's presentation, added after the page")
            << after << "window" << true << QString() << qint64(320);
        QTest::newRow("a transition after its screen's") << after << "screen" << false << "window" << qint64(420);
        QTest::newRow("a new slide replaces its screen's") << after << "screen" << false << "screen" << qint64(420);
        QTest::newRow("its screen's transition removed") << after << "screen" << false << "remove" << qint64(100);
        QTest::newRow("a transition follows in the turn the first ends")
            << after << "screen" << false << "follow" << qint64(640);
        QTest::newRow("the engine runs: at once, while its screen slides in")
            << DeferredWebPage::Making::AtOnce << "screen" << false << QString() << qint64(0);
    }

    void theEnginePageComesOnceNothingMovesOverIt()
    {
        QFETCH(DeferredWebPage::Making, making);
        QFETCH(QString, layerOf);
        QFETCH(bool, addedAfterThePage);
        QFETCH(QString, at100);
        QFETCH(qint64, madeAt);
        const auto layer = [](DeferredPage& deferred, const QString& of) {
            return Layer::of(of == QLatin1String("window") ? deferred.window() : deferred.screen());
        };
        const auto slideIn = [&](DeferredPage& deferred) {
            if (!layerOf.isEmpty())
                layer(deferred, layerOf)->addAnimation(slideOf(320), QStringLiteral("in"));
        };
        DeferredPage deferred(making, addedAfterThePage ? std::function<void(DeferredPage&)>() : slideIn);
        if (addedAfterThePage)
            slideIn(deferred);
        const qint64 start = deferred.clock().now();
        QCOMPARE(deferred.madeAt.has_value(), making == DeferredWebPage::Making::AtOnce);
        deferred.page().load(QUrl(QStringLiteral("http://127.0.0.1/page.htm")));
        if (at100 == QLatin1String("follow")) {
            Layer* first = layer(deferred, layerOf);
            QObject::connect(
                first, &Layer::transitionFinished, first,
                [first] { first->addAnimation(slideOf(320), QStringLiteral("next")); }, Qt::SingleShotConnection);
        }
        for (qint64 ms = 0; ms <= 1000 && !deferred.madeAt; ++ms) {
            deferred.clock().advance(ms == 0 ? 0 : 1);
            if (ms == 100 && at100 == QLatin1String("remove"))
                layer(deferred, layerOf)->removeAllAnimations();
            else if (ms == 100 && (at100 == QLatin1String("window") || at100 == QLatin1String("screen")))
                layer(deferred, at100)->addAnimation(slideOf(320), QStringLiteral("again"));
        }
        QVERIFY(deferred.madeAt);
        QCOMPARE(*deferred.madeAt - start, madeAt);
        QCOMPARE(deferred.madeWhileMoving, making == DeferredWebPage::Making::AtOnce && !layerOf.isEmpty());
        QCOMPARE(deferred.calls, QStringList { "load http://127.0.0.1/page.htm" });
    }

    // A page that goes while its screen's transition runs never makes its engine page.
    void aPageGoneBeforeTheTransitionEndsMakesNone()
    {
        DeferredPage deferred(DeferredWebPage::Making::AfterTransitions, [](DeferredPage& deferred) {
            Layer::of(deferred.screen())->addAnimation(slideOf(320), QStringLiteral("in"));
        });
        deferred.clock().advance(100);
        deferred.dropPage();
        deferred.clock().advance(1000);
        QVERIFY(!deferred.madeAt);
        QVERIFY(deferred.calls.isEmpty());
    }
};

QTEST_MAIN(TestDeferredWebPage)
#include "tst_deferredwebpage.moc"
