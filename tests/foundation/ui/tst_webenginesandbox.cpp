/*
 * Checks that WebEngineSandbox::disableForRoot adds --no-sandbox to the web engine's flag variable
 * only for root. It appends the switch after any switches already there and never adds it twice.
 * The variable's value from before the run is saved first and put back at the end, so rows can set
 * or unset it freely.
 */
#include "foundation/ui/WebEngineSandbox.h"

#include <QTest>

#include <optional>

using namespace lantu;

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

class TestWebEngineSandbox : public QObject
{
    Q_OBJECT

private:
    // Holds nullopt when the variable was unset before the run, so cleanup unsets it rather than
    // leaving it set to an empty value.
    std::optional<QByteArray> m_saved;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet(kFlagsVariable))
            m_saved = qgetenv(kFlagsVariable);
    }
    void cleanupTestCase()
    {
        if (m_saved)
            qputenv(kFlagsVariable, *m_saved);
        else
            qunsetenv(kFlagsVariable);
    }

    void onlyRootTurnsTheSandboxOff_data()
    {
        QTest::addColumn<bool>("isRoot");
        QTest::addColumn<std::optional<QByteArray>>("before"); // nullopt: the variable is not set
        QTest::addColumn<std::optional<QByteArray>>("after");
        using Flags = std::optional<QByteArray>;
        QTest::newRow("user, unset") << false << Flags() << Flags();
        QTest::newRow("user, own switches") << false << Flags("--disable-gpu") << Flags("--disable-gpu");
        QTest::newRow("root, unset") << true << Flags() << Flags("--no-sandbox");
        // An empty value counts as no switches, so the result carries no leading space.
        QTest::newRow("root, empty") << true << Flags("") << Flags("--no-sandbox");
        QTest::newRow("root, own switches")
            << true << Flags("--disable-gpu --lang=zh-CN") << Flags("--disable-gpu --lang=zh-CN --no-sandbox");
        QTest::newRow("root, switch already there")
            << true << Flags("--no-sandbox --disable-gpu") << Flags("--no-sandbox --disable-gpu");
        // Only a whole --no-sandbox switch counts as already present; a longer switch with the
        // same start still gets it appended.
        QTest::newRow("root, a longer switch of the same start")
            << true << Flags("--no-sandbox-and-more") << Flags("--no-sandbox-and-more --no-sandbox");
    }

    void onlyRootTurnsTheSandboxOff()
    {
        QFETCH(bool, isRoot);
        QFETCH(std::optional<QByteArray>, before);
        QFETCH(std::optional<QByteArray>, after);
        if (before)
            qputenv(kFlagsVariable, *before);
        else
            qunsetenv(kFlagsVariable);

        WebEngineSandbox::disableForRoot(isRoot);

        QCOMPARE(qEnvironmentVariableIsSet(kFlagsVariable), after.has_value());
        if (after)
            QCOMPARE(qgetenv(kFlagsVariable), *after);
    }
};

// Only environment variables are touched, so no application object is created.
QTEST_APPLESS_MAIN(TestWebEngineSandbox)
#include "tst_webenginesandbox.moc"
