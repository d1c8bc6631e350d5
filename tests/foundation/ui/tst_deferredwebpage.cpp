#include "foundation/ui/DeferredWebPage.h"
#include "platform/ManualScheduler.h"

#include <QColor>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace lantu;

namespace {

constexpr qint64 kDelayMs = 400;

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

// A deferred page on a manual clock over a recording engine page, with the results its scripts gave and the
// starts it told ("started <url> after <n> calls", n the calls the engine's page had been given by then).
class DeferredPage final
{
public:
    explicit DeferredPage(qint64 delayMs = kDelayMs)
        : m_delayMs(delayMs)
    {
        Scheduler::setInstance(&m_clock);
        m_page = std::make_unique<DeferredWebPage>(
            &m_host, delayMs, [this](QWidget* parent) { return std::make_unique<RecordingWebPage>(parent, &calls); });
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
    void makeEnginePage() { m_clock.advance(m_delayMs); }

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

private:
    qint64 m_delayMs;
    ManualScheduler m_clock;
    QWidget m_host;
    std::unique_ptr<DeferredWebPage> m_page;
};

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
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<bool>("madeAtOnce");
        QTest::newRow("the engine's page to come") << kDelayMs << false;
        QTest::newRow("no delay") << qint64(0) << true;
    }

    void aLoadIsToldStartedAtOnce()
    {
        QFETCH(qint64, delayMs);
        QFETCH(bool, madeAtOnce);
        DeferredPage deferred(delayMs);
        QCOMPARE(deferred.page().widget()->findChild<QWidget*>() != nullptr, madeAtOnce);
        deferred.page().load(QUrl(QStringLiteral("http://127.0.0.1/page.htm")));
        QCOMPARE(deferred.starts, QStringList { "started http://127.0.0.1/page.htm after 0 calls" });
        QCOMPARE(deferred.calls.size(), madeAtOnce ? 1 : 0);
        deferred.makeEnginePage();
        QCOMPARE(deferred.calls, QStringList { "load http://127.0.0.1/page.htm" });
        QCOMPARE(deferred.page().url(), QUrl(QStringLiteral("http://127.0.0.1/page.htm")));
    }
};

QTEST_MAIN(TestDeferredWebPage)
#include "tst_deferredwebpage.moc"
