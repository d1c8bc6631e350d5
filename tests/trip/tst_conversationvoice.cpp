/*
 * Drives ConversationVoice through a recording Screen delegate, a manual clock and scripted audio
 * devices, checking recording, playback, the end chime, the output route and the meter's image
 * names. VoiceFixture installs the scripted SystemSound and AudioDevices instances before it
 * creates the voice, and clears them only after destroying it. Time moves only when a test calls
 * env.scheduler().advance, so clip lengths, chime delays and the meter's stop are exact. The store
 * holds one order with two received one-second clips to play.
 */
#include "app/MessageRinger.h"
#include "platform/AppPaths.h"
#include "platform/SystemSound.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"
#include "trip/ConversationVoice.h"
#include "trip/RecordAudio.h"

#include <QDir>
#include <QTest>

using namespace lantu;

namespace {

// Writes down what the voice tells the screen.
struct Screen final : ConversationVoiceDelegate
{
    // Start, end and "peak:<image>" entries in call order; tests read the first, the second and
    // the last.
    QStringList events;
    QStringList toasts;
    QList<std::pair<QString, double>> clips;
    // Every change of the playing message, with nullptr for a stop, kept in order so a test can
    // compare the whole sequence.
    QList<std::shared_ptr<ChatMessage>> playing;

    void voiceRecordingDidStart() override { events << "start"; }
    void voiceRecordingDidEnd() override { events << "end"; }
    void voicePeakDidChange(const QString& name) override { events << "peak:" + name; }
    void voiceToast(const QString& text, ToastPlace place) override
    {
        // Prefixing the place lets one string comparison check both the text and where it was
        // shown.
        toasts << (place == ToastPlace::View ? "view:" : "window:") + text;
    }
    void voiceClipDidFinish(const QString& path, double seconds) override { clips.append({ path, seconds }); }
    void voicePlayingDidChange(const std::shared_ptr<ChatMessage>& message) override { playing.append(message); }
};

// A voice screen over the manual clock, scripted audio ends and a store with two received clips.
struct VoiceFixture
{
    VoiceFixture()
        : store(env.root() + QStringLiteral("/data.sqlite"))
    {
        // The scripted instances go in before the voice is made; the destructor takes them out in
        // reverse order.
        SystemSound::setInstance(&sounds);
        AudioDevices::setInstance(&devices);
        // An 8000 * 5-sample tone sweep is what the scripted microphone delivers while a test
        // records.
        devices.setInputPcm(toneSweep(8000 * 5));
        order = makeOrder(store, "o1", "u1", "d1");
        // Fifty AMR frames of 20 ms each make one second, which is why playback tests see a clip
        // stopped within 1000 ms of manual time.
        first = clip("first.amr", 50);
        second = clip("second.amr", 50);
        store.save();
        voice = std::make_unique<ConversationVoice>(&screen);
        // A file holding only a RIFF tag stands in as the play-end sound; chimes() counts plays of
        // sound id 1, so it relies on that being the id created here.
        QFile chime(env.root() + QStringLiteral("/play_end.wav"));
        chime.open(QIODevice::WriteOnly);
        chime.write("RIFF");
        chime.close();
        voice->setPlayEndId(sounds.createSystemSoundId(chime.fileName()));
    }
    ~VoiceFixture()
    {
        // The destructor body runs before the members are destroyed, so without this reset the
        // voice would still exist after the instances below are cleared.
        voice.reset();
        AudioDevices::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
    }

    std::shared_ptr<ChatMessage> clip(const QString& name, int frames)
    {
        const QString path = env.root() + QLatin1Char('/') + name;
        // frames × kAmrFrameSamples samples of sweep are encoded and written out; the dereference
        // assumes the encoding succeeds.
        writeAmrFile(path, *encodePcmToAmr(toneSweep(qint64(frames) * kAmrFrameSamples), 1, 16));
        auto message = makeMessage(store, order, ChatMessage::SideDriver, ChatMessage::TypeVoice, false, 1);
        message->setMsglocalpath(path);
        return message;
    }

    int chimes() const { return sounds.playCount(1); }
    QStringList cafFiles() const { return QDir(AppPaths::recordings()).entryList({ "*.caf" }); }
    // Holds the record button for ms of manual time with nothing else running, so the finished
    // clip should last ms.
    void record(qint64 ms)
    {
        voice->recordDidStart();
        env.scheduler().advance(ms);
        voice->recordDidFinish();
    }

    // Declared first because the store path and every clip path are built from its root, and
    // members are constructed in declaration order.
    TestEnvironment env;
    SystemSound sounds;
    ScriptedAudioDevices devices;
    LocalStore store;
    std::shared_ptr<HistroyList> order;
    std::shared_ptr<ChatMessage> first;
    std::shared_ptr<ChatMessage> second;
    // Declared before voice, so the delegate the voice points at is built before it and destroyed
    // after it.
    Screen screen;
    std::unique_ptr<ConversationVoice> voice;
};

} // namespace

class TestConversationVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClipIsKeptAsAmrWithItsLength()
    {
        VoiceFixture f;
        // 3900 ms gives one .amr clip reported as about 3.9 s, within 0.05 s, and leaves no .caf
        // file in the recordings folder.
        f.record(3900);
        QCOMPARE(f.screen.events.first(), QStringLiteral("start"));
        QVERIFY(f.screen.events.at(1).startsWith("peak:")); // the meter fires at once
        QCOMPARE(f.screen.events.last(), QStringLiteral("end"));
        QCOMPARE(f.screen.clips.size(), 1);
        const auto [path, seconds] = f.screen.clips.first();
        QVERIFY(path.endsWith(".amr"));
        QVERIFY(QFile::exists(path));
        QVERIFY(qAbs(seconds - 3.9) < 0.05);
        QVERIFY(f.cafFiles().isEmpty());
        QVERIFY(f.screen.toasts.isEmpty());
    }

    void aShortClipLeavesNothing()
    {
        VoiceFixture f;
        // 900 ms is too short for a clip, while the 1500 ms in
        // recordingStopsTheClipWithoutTheChime still yields one.
        f.record(900);
        QVERIFY(f.screen.clips.isEmpty());
        QCOMPARE(f.screen.toasts, QStringList { "view:说话时间过短" });
        QVERIFY(f.cafFiles().isEmpty());
        QCOMPARE(f.screen.events.last(), QStringLiteral("end"));
        // The meter stopped with the recording.
        const qsizetype events = f.screen.events.size();
        // Had the meter's timer kept running, two more seconds would have added peak events.
        f.env.scheduler().advance(2000);
        QCOMPARE(f.screen.events.size(), events);
    }

    void withoutMicrophoneHoldingSaysSoAndReleaseDoesNothing()
    {
        VoiceFixture f;
        f.devices.setHasInput(false);
        // With no input, holding the button shows one window toast, and the screen never hears
        // start or end.
        f.record(3000);
        QCOMPARE(f.screen.toasts, QStringList { "window:无法录音，请检查麦克风" });
        QVERIFY(f.screen.clips.isEmpty());
        QVERIFY(f.screen.events.isEmpty());
    }

    void tappingThePlayingClipStopsIt()
    {
        VoiceFixture f;
        // Starting a clip marks it read and turns proximity monitoring on; a second tap on the
        // same clip stops it and turns monitoring off.
        f.voice->clickForAudioPlay(f.first);
        QCOMPARE(f.voice->playingMessage(), f.first);
        QVERIFY(f.first->isread());
        QVERIFY(f.voice->proximityMonitoringEnabled());
        f.voice->clickForAudioPlay(f.first);
        QCOMPARE(f.voice->playingMessage(), nullptr);
        QVERIFY(!f.voice->proximityMonitoringEnabled());
        // Stopped by the passenger, it ends as a clip that played out does.
        f.env.scheduler().advance(2000);
        QCOMPARE(f.chimes(), 1);
    }

    void anotherClipTakesOverWithoutTheChime()
    {
        VoiceFixture f;
        f.voice->clickForAudioPlay(f.first);
        // Switching clips reports the first, then nullptr for its stop, then the second, so the
        // screen sees every change.
        f.voice->clickForAudioPlay(f.second);
        QCOMPARE(f.voice->playingMessage(), f.second);
        QCOMPARE(f.screen.playing, (QList<std::shared_ptr<ChatMessage>> { f.first, nullptr, f.second }));
        QVERIFY(f.voice->proximityMonitoringEnabled());
        // The interrupted first clip rings no chime.
        f.env.scheduler().advance(50);
        QCOMPARE(f.chimes(), 0);
        // The second ends by itself: stopped, then the chime 0.1 s later.
        f.env.scheduler().advance(1500);
        QCOMPARE(f.voice->playingMessage(), nullptr);
        QCOMPARE(f.chimes(), 1);
    }

    void theChimeFollowsMute_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("chimes");
        QTest::newRow("sound on") << false << 1;
        QTest::newRow("muted") << true << 0;
    }
    void theChimeFollowsMute()
    {
        QFETCH(bool, mute);
        QFETCH(int, chimes);
        VoiceFixture f;
        f.env.loginInfo().setSettingInfo(QVariantMap { { MessageRinger::kMuteKey, mute } });
        f.voice->clickForAudioPlay(f.first);
        // At 1000 ms the clip has stopped but the chime is still 100 ms away; only at that point
        // does mute decide whether it rings.
        f.env.scheduler().advance(1000);
        QCOMPARE(f.voice->playingMessage(), nullptr);
        QCOMPARE(f.chimes(), 0);
        f.env.scheduler().advance(100);
        QCOMPARE(f.chimes(), chimes);
    }

    void aClipThatCannotStartShowsStoppedAtOnce()
    {
        VoiceFixture f;
        // A path with no file behind it: the screen gets the clip and then nullptr at once, and no
        // chime follows.
        f.first->setMsglocalpath(f.env.root() + "/not-downloaded.amr");
        f.voice->clickForAudioPlay(f.first);
        QCOMPARE(f.voice->playingMessage(), nullptr);
        QCOMPARE(f.screen.playing, (QList<std::shared_ptr<ChatMessage>> { f.first, nullptr }));
        f.env.scheduler().advance(500);
        QCOMPARE(f.chimes(), 0);
    }

    void recordingStopsTheClipWithoutTheChime()
    {
        VoiceFixture f;
        f.voice->clickForAudioPlay(f.first);
        // Starting to record stops the playing clip; 1500 ms later neither the interrupted clip
        // nor the recording has rung the chime, and the recording still yields a clip.
        f.voice->recordDidStart();
        QCOMPARE(f.voice->playingMessage(), nullptr);
        QVERIFY(f.voice->isRecording());
        f.env.scheduler().advance(1500);
        f.voice->recordDidFinish();
        QCOMPARE(f.chimes(), 0);
        QCOMPARE(f.screen.clips.size(), 1);
    }

    void routeFollowsTheHeadset_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("headset");
        // An empty output name and a speaker name count as no headset; names for headphones or a
        // headset count as one.
        QTest::newRow("no output") << QString() << false;
        QTest::newRow("speakers") << "Built-in Audio Analog Stereo" << false;
        QTest::newRow("headphones") << "USB Headphones" << true;
        QTest::newRow("headset") << "Bluetooth Headset" << true;
    }
    void routeFollowsTheHeadset()
    {
        QFETCH(QString, output);
        QFETCH(bool, headset);
        VoiceFixture f;
        f.devices.setOutputName(output);
        QCOMPARE(f.voice->hasHeadset(), headset);
        // After a proximity change the route is Session with a headset and Speaker without one.
        f.voice->proximityChange();
        QCOMPARE(f.voice->audioRoute(),
            headset ? ConversationVoice::AudioRoute::Session : ConversationVoice::AudioRoute::Speaker);
    }

    void levelImages_data()
    {
        QTest::addColumn<float>("peak");
        QTest::addColumn<QString>("image");
        // -10 dB still gives signal3 and -30 dB still gives signal1; one decibel below either
        // drops a step, and silence gives no image.
        QTest::newRow("full scale") << 0.0f << "signal3";
        QTest::newRow("-10 dB") << -10.0f << "signal3";
        QTest::newRow("-11 dB") << -11.0f << "signal2";
        QTest::newRow("-20 dB") << -20.0f << "signal2";
        QTest::newRow("-30 dB") << -30.0f << "signal1";
        QTest::newRow("-31 dB") << -31.0f << "";
        QTest::newRow("silence") << -160.0f << "";
    }
    void levelImages()
    {
        QFETCH(float, peak);
        QFETCH(QString, image);
        QCOMPARE(ConversationVoice::peakImageName(peak), image);
    }

private:
};

QTEST_GUILESS_MAIN(TestConversationVoice)
#include "tst_conversationvoice.moc"
