/*
 * Checks that playing a system sound is counted even when no audio output exists, and that the
 * multimedia library is loaded into the process only once a sound server has been named and a
 * sound is played. moduleMapped looks for that library in the process's own memory map. The test
 * writes an empty wav into a temporary runtime folder and points XDG_RUNTIME_DIR at it. It runs
 * two phases in a fixed order, since a library once mapped stays mapped. The first phase unsets
 * PULSE_SERVER; the second names a socket that does not exist.
 */
#include "platform/sound/SoundEffectSystemSound.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

// Whether the multimedia module is mapped into this process.
bool moduleMapped()
{
    // On a system without /proc the open fails and the function reports false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("liblantu_multimedia.so");
}

} // namespace

class TestSoundEffectSystemSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One test, as the module once loaded stays: first no sound server, then one named that does not answer.
    void loadsTheModuleOnlyWhereASoundServerRuns()
    {
        QTemporaryDir runtime;
        const QString path = runtime.filePath("tick.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // With PULSE_SERVER unset and the runtime folder empty, there is no server to find.
        qunsetenv("PULSE_SERVER");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        {
            SoundEffectSystemSound sounds;
            const SystemSound::SoundId id = sounds.createSystemSoundId(path);
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no audio output: sounds stay silent"));
            sounds.playSystemSound(id);
            sounds.playSystemSound(id);
            QCOMPARE(sounds.playCount(id), 2);
            // Two plays and a counted result, yet the library was never pulled in.
            QVERIFY(!moduleMapped());
        }

        // The socket path is inside the temporary folder and was never created, so a server is
        // named but cannot answer.
        qputenv("PULSE_SERVER", "unix:" + runtime.filePath("none").toLocal8Bit());
        SoundEffectSystemSound sounds;
        const SystemSound::SoundId id = sounds.createSystemSoundId(path);
        // Creating the id alone does not load the library; the first play below does, and still
        // ends in the silent notice.
        QVERIFY(!moduleMapped());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no audio output: sounds stay silent"));
        sounds.playSystemSound(id);
        QCOMPARE(sounds.playCount(id), 1);
        QVERIFY(moduleMapped());
    }
};

QTEST_GUILESS_MAIN(TestSoundEffectSystemSound)
#include "tst_soundeffectsystemsound.moc"
