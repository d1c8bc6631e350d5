/*
 * Tests the rules by which PinHelper keeps a passenger's pick-up and destination histories,
 * quick-call places, a warning counter and a last-order city in user defaults. Before each test,
 * init builds a fresh TestEnvironment and installs a MagicFromAddr as the default instance, so the
 * names PinHelper remembers can be read back; cleanup undoes both. Histories are written as short
 * string lists and turned into records and back by the helpers, so expected orders read as plain
 * lists. Tests that call restart on the environment check that what PinHelper stored is found
 * again from the saved preferences.
 */
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "ride/MagicFromAddr.h"
#include "ride/PinHelper.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace lantu;

namespace {

// A history in short form: "P1*" is a pinned entry with the text "P1", "U1" an unpinned one. Pick-up
// entries get the point (i, i + 100) of their place in the short form unless given one.
QVariantList history(const QStringList& shortForm, bool withPoint = true)
{
    // Builds records holding only addr and pin unless withPoint is set; e.g. {"P1*", "U1"} gives
    // P1 with pin 1 at (0, 100) and U1 with pin 0 at (1, 101).
    QVariantList list;
    for (int i = 0; i < shortForm.size(); ++i) {
        QString text = shortForm.at(i);
        const bool pinned = text.endsWith(QLatin1Char('*'));
        if (pinned)
            text.chop(1);
        QVariantMap entry { { "addr", text }, { "pin", pinned ? 1 : 0 } };
        // Destination lists are built without a point, matching the addr and pin keys the download
        // test expects for stored destinations.
        if (withPoint) {
            entry.insert("lat", double(i));
            entry.insert("lng", double(i + 100));
        }
        list.append(entry);
    }
    return list;
}

// Reverses history; only a pin that reads as the integer 1 gets a star, and points are dropped, so
// short-form comparisons ignore coordinates.
QStringList shortForm(const QVariantList& list)
{
    QStringList texts;
    for (const QVariant& item : list) {
        const QVariantMap entry = item.toMap();
        texts.append(entry.value("addr").toString() + (entry.value("pin").toInt() == 1 ? "*" : ""));
    }
    return texts;
}

// The home place a passenger kept from an earlier download.
QVariantList homePlaces()
{
    // Used as the stored home type that a refused quick-call reply must leave in place.
    return { QVariantMap { { "lat", 30.1 }, { "lng", 120.1 }, { "addr", "家" }, { "desc", "文三路" } } };
}

// numbered("P", 3, true) gives P1*, P2*, P3*; a count of zero gives an empty list.
QStringList numbered(const QString& prefix, int count, bool pinned)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(prefix + QString::number(i) + (pinned ? "*" : ""));
    return texts;
}

} // namespace

// Each slot runs between init and cleanup, so every test starts from empty preferences and a new
// names object.
class TestPinHelper : public QObject
{
    Q_OBJECT

private:
    // Owns the preferences the tests read through defaults() and restarts to check what was saved.
    std::unique_ptr<TestEnvironment> m_env;
    // Registered as the default instance so the name memory PinHelper writes to is this object.
    std::unique_ptr<MagicFromAddr> m_names;

    UserDefaults& defaults() { return m_env->defaults(); }

private Q_SLOTS:
    // The names object is made before it is installed, so PinHelper never sees a default instance
    // from an earlier test.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_names = std::make_unique<MagicFromAddr>();
        MagicFromAddr::setDefaultInstance(m_names.get());
    }

    // The default instance is cleared before the object it points to is destroyed, and the
    // environment goes last.
    void cleanup()
    {
        MagicFromAddr::setDefaultInstance(nullptr);
        m_names.reset();
        m_env.reset();
    }

    // Rows hold the list before a save, the saved text and the expected order; pinned entries stay
    // in front and a saved text lands at the head or right behind the pins.
    void saveRule_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");

        // The new text goes at index 1, directly after the single pinned entry.
        QTest::newRow("new text after the pinned ones")
            << QStringList { "P1*", "U1" } << "N" << QStringList { "P1*", "N", "U1" };
        QTest::newRow("new text first without pins")
            << QStringList { "U1", "U2" } << "N" << QStringList { "N", "U1", "U2" };
        QTest::newRow("new text into an empty list") << QStringList {} << "N" << QStringList { "N" };
        // U2 is taken out of its place and put right behind P1, ahead of U1.
        QTest::newRow("known unpinned text moves behind the pins")
            << QStringList { "P1*", "U1", "U2" } << "U2" << QStringList { "P1*", "U2", "U1" };
        QTest::newRow("known pinned text moves to the head")
            << QStringList { "P1*", "P2*", "U1" } << "P2" << QStringList { "P2*", "P1*", "U1" };
        // With ten pinned entries there is no room behind the pins, so N is not stored.
        QTest::newRow("ten pinned: nothing added") << numbered("P", 10, true) << "N" << numbered("P", 10, true);
        QTest::newRow("more than ten pinned: no pinned place dropped")
            << numbered("P", 11, true) << "N" << numbered("P", 11, true);
        // Two pinned plus eight unpinned is ten; N goes in at index 2 making eleven, and the last
        // entry, U8, is dropped.
        QTest::newRow("ten entries: the last goes")
            << numbered("P", 2, true) + numbered("U", 8, false) << "N"
            << numbered("P", 2, true) + QStringList { "N" } + numbered("U", 7, false);
        // Twelve entries plus N would be thirteen; only U12 goes, so the list is not cut down to
        // ten.
        QTest::newRow("twelve downloaded entries: only one goes")
            << numbered("U", 12, false) << "N" << QStringList { "N" } + numbered("U", 11, false);
        // An older client's list or damaged settings: the pinned entries go back in front and stay.
        QTest::newRow("ten entries out of order, the last pinned") << numbered("U", 9, false)
                + QStringList { "P1*" } << "N" << QStringList { "P1*", "N" } + numbered("U", 8, false);
        // The pinned entry is moved to the front and U2 is put behind it, even though the list
        // came with an unpinned entry first.
        QTest::newRow("known text in a list out of order")
            << QStringList { "U1", "P1*", "U2" } << "U2" << QStringList { "P1*", "U2", "U1" };
        // "abc " differs from "Abc" in case and in its trailing space, so it is stored as a new
        // entry.
        QTest::newRow("texts compare exactly") << QStringList { "Abc" } << "abc " << QStringList { "abc ", "Abc" };
    }

    // Checks both the caller's list, which the save changes in place, and the copy PinHelper
    // stores.
    void saveRule()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QVariantList list = history(before);
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem(text, 30.5, 120.5, &list, std::nullopt);
        QCOMPARE(shortForm(list), after);
        QCOMPARE(shortForm(PinHelper::getMutableFromArray()), after);
    }

    // Saving U2 again moves it but keeps its point (1, 101) instead of (9, 9); after N goes in at
    // index 0, U2 sits at index 1 with lat 1.0.
    void usedTextKeepsItsFirstPointAndNewTextTakesTheGivenOne()
    {
        QVariantList list = history({ "U1", "U2" });
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem("U2", 9.0, 9.0, &list, std::nullopt);
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem("N", 30.5, 120.5, &list, std::nullopt);
        const QVariantList stored = PinHelper::getMutableFromArray();
        QCOMPARE(stored.at(1).toMap().value("lat"), QVariant(1.0));
        // A new text's record holds exactly addr, lat, lng and pin 0.
        QCOMPARE(
            stored.at(0).toMap(), (QVariantMap { { "addr", "N" }, { "lat", 30.5 }, { "lng", 120.5 }, { "pin", 0 } }));
        // With a null list the stored history keeps its three entries: N, U2 and U1.
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem("X", 1, 1, nullptr, std::nullopt);
        QCOMPARE(PinHelper::getMutableFromArray().size(), 3);
    }

    // The names object knows U2 first, so the rename of the chosen entry can be seen there.
    void chosenEntryTakesTheEditedText()
    {
        m_names->addMagicAddrWithLatWithLngSetPin("U2", 1, 101, false);
        QVariantList list = history({ "P1*", "U1", "U2" });
        const QVariantMap chosen = list.at(2).toMap();
        // The chosen U2 takes the edited text, moves behind the pins and keeps its own point: it
        // had lat 2.0 from index 2, not the 5 passed here.
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem("U2 north gate", 5, 5, &list, chosen);
        QCOMPARE(shortForm(list), (QStringList { "P1*", "U2 north gate", "U1" }));
        QCOMPARE(list.at(1).toMap().value("lat"), QVariant(2.0));
        // The remembered name is renamed in place, so the new text is found at index 0.
        QCOMPARE(m_names->containsAddr("U2 north gate"), 0);

        // A chosen entry the list no longer holds is published like any text.
        QVariantList other = history({ "U1" });
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem(
            "Y", 5, 5, &other, QVariantMap { { "addr", "gone" }, { "pin", 0 } });
        QCOMPARE(shortForm(other), (QStringList { "Y", "U1" }));
    }

    // newIndex is the value the pin call returns, -1 when it refuses; after is the stored history,
    // empty when the call refused and so stored nothing.
    void pinRule_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QStringList>("after");

        // Pinning U3 at index 3 moves it to index 0, ahead of the pin that was already there.
        QTest::newRow("pin moves to the head")
            << QStringList { "P*", "U1", "U2", "U3" } << 3 << true << 0 << QStringList { "U3*", "P*", "U1", "U2" };
        // Unpinning P1 puts it behind the remaining pin P2, at index 1.
        QTest::newRow("unpin goes behind the pins")
            << QStringList { "P1*", "P2*", "U" } << 0 << false << 1 << QStringList { "P2*", "P1", "U" };
        // With no pin left behind it, the unpinned P3 stays at index 2.
        QTest::newRow("unpin the last of an all-pinned list")
            << QStringList { "P1*", "P2*", "P3*" } << 2 << false << 2 << QStringList { "P1*", "P2*", "P3" };
        QTest::newRow("index at the count") << QStringList { "U1" } << 1 << true << -1 << QStringList {};
        QTest::newRow("negative index") << QStringList { "U1" } << -1 << true << -1 << QStringList {};
        // Ten entries are already pinned, so pinning U at index 10 is refused.
        QTest::newRow("an eleventh pin is refused")
            << numbered("P", 10, true) + QStringList { "U" } << 10 << true << -1 << QStringList {};
        // Pinning an entry that is already pinned in a full list is allowed and moves P10 to the
        // head.
        QTest::newRow("a pinned entry of a full list moves again")
            << numbered("P", 10, true) << 9 << true << 0 << QStringList { "P10*" } + numbered("P", 9, true);
    }

    // Each row is run on a pick-up list and then, without points, on a destination list.
    void pinRule()
    {
        QFETCH(QStringList, before);
        QFETCH(int, index);
        QFETCH(bool, pin);
        QFETCH(int, newIndex);
        QFETCH(QStringList, after);
        QVariantList list = history(before);
        QCOMPARE(PinHelper::setPinForFromAddrAtIndexPinEnable(list, index, pin), newIndex);
        QCOMPARE(shortForm(PinHelper::getMutableFromArray()), after);
        QVariantList destinations = history(before, false);
        // The destination call is only checked where the pick-up call succeeded or the index is
        // out of range, so the eleventh-pin row is not asserted for destinations.
        if (newIndex >= 0 || index < 0 || index >= before.size()) {
            QCOMPARE(PinHelper::setPinForToAddrAtIndexPinEnable(destinations, index, pin), newIndex);
            QCOMPARE(shortForm(PinHelper::getMutableToArray()), after);
        }
    }

    // Pinning a pick-up makes the names object hold its text at index 0 with the entry's point,
    // lat 1.0 from index 1; pinning a destination does not.
    void pinningRemembersTheNameOnlyForPickUps()
    {
        QVariantList list = history({ "U1", "U2" });
        PinHelper::setPinForFromAddrAtIndexPinEnable(list, 1, true);
        QCOMPARE(m_names->containsAddr("U2"), 0);
        QCOMPARE(m_names->magicAddrArray().first().lat, 1.0);
        QVariantList destinations = history({ "D1" }, false);
        PinHelper::setPinForToAddrAtIndexPinEnable(destinations, 0, true);
        QCOMPARE(m_names->containsAddr("D1"), -1);
    }

    // Rows with an empty text are left out of what is stored, so only the two real places remain
    // after the pin.
    void paddingRowsAreNeverStored()
    {
        // The home screen shows two places, two empty rows and, without any history, a hint text.
        QVariantList shown = history({ "U1", "U2" });
        shown.append(QVariantMap { { "addr", "" } });
        shown.append(QVariantMap { { "addr", "" } });
        PinHelper::setPinForFromAddrAtIndexPinEnable(shown, 1, true);
        QCOMPARE(shortForm(PinHelper::getMutableFromArray()), (QStringList { "U2*", "U1" }));

        QVariantList hint { QVariantMap { { "addr", QString::fromUtf8("您还没有最近使用过的起始地点记录") } },
            QVariantMap { { "addr", "" } } };
        // Saving into a list that holds the hint text and an empty row stores only N; neither row
        // is kept.
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem("N", 1, 2, &hint, std::nullopt);
        QCOMPARE(shortForm(PinHelper::getMutableFromArray()), (QStringList { "N" }));
    }

    // Records that are not maps, and the record with a null pin, are dropped; pinned entries come
    // first, P2 ahead of P1, then the unpinned ones in download order.
    void downloadRule()
    {
        QVariantList downloaded = history({ "U1", "P1*", "U2", "P2*" });
        downloaded.append(QVariantMap {
            { "addr", "null pin" }, { "lat", 1 }, { "lng", 2 }, { "pin", QVariant::fromValue(nullptr) } });
        downloaded.append(QVariantMap { { "addr", "no pin" } });
        downloaded.append(QVariant("not an entry"));
        PinHelper::setFromAddr(downloaded);
        QCOMPARE(shortForm(PinHelper::getMutableFromArray()), (QStringList { "P2*", "P1*", "U1", "U2", "no pin" }));
        // A record without a point or pin is kept with lat and lng 0.0 and pin 0.
        QCOMPARE(PinHelper::getMutableFromArray().last().toMap(),
            (QVariantMap { { "addr", "no pin" }, { "lat", 0.0 }, { "lng", 0.0 }, { "pin", 0 } }));

        PinHelper::setToAddr(history({ "D1", "D2*" }, false));
        QCOMPARE(shortForm(PinHelper::getMutableToArray()), (QStringList { "D2*", "D1" }));
        // Stored destinations keep only addr and pin.
        QCOMPARE(PinHelper::getMutableToArray().first().toMap().keys(), (QStringList { "addr", "pin" }));

        // An invalid value, a null and a text each leave the five stored entries as they were,
        // whether passed to setFromAddr or to setFromAddr2.
        for (const QVariant& nothing : { QVariant(), QVariant::fromValue(nullptr), QVariant("text") }) {
            PinHelper::setFromAddr(nothing);
            // The text case is passed to setFromAddr2 as an empty QVariant.
            PinHelper::setFromAddr2(nothing.typeId() == QMetaType::QString ? QVariant() : nothing);
            QCOMPARE(PinHelper::getMutableFromArray().size(), 5);
        }
    }

    // A downloaded record whose text, pin or point is a dictionary or a list is left out where the reply comes
    // in; the reply's other records are stored in the download's order and the next start finds them. The file
    // holds its dictionary, the list and the record around a member: a member at 255, 256 or 257 levels of the
    // file is no text or number, whether the file could hold it or not.
    void oddDownloadedRecordsAreLeftOut_data()
    {
        // kept says whether the changed record survives the download; pickUp picks the pick-up or
        // destination list.
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("kept");
        constexpr int bound = PropertyList::kMaxDepth;
        for (const bool pickUp : { true, false }) {
            const char* list = pickUp ? "pick-ups" : "destinations";
            QTest::addRow("%s: text at 255 levels of the file", list)
                << pickUp << "addr" << NestedValue::of(bound - 4) << false;
            QTest::addRow("%s: text at 256 levels", list) << pickUp << "addr" << NestedValue::of(bound - 3) << false;
            QTest::addRow("%s: text at 257 levels", list) << pickUp << "addr" << NestedValue::of(bound - 2) << false;
            QTest::addRow("%s: pin a dictionary", list)
                << pickUp << "pin" << QVariant(QVariantMap { { "pin", 1 } }) << false;
            QTest::addRow("%s: text an empty list", list) << pickUp << "addr" << QVariant(QVariantList()) << false;
            // A number for the text is kept; its short form is the number as text, 571.
            QTest::addRow("%s: text a number", list) << pickUp << "addr" << QVariant(571) << true;
            // A pin given as the text "0" is kept as it came and reads as unpinned.
            QTest::addRow("%s: pin a text", list) << pickUp << "pin" << QVariant("0") << true;
        }
        QTest::newRow("pick-ups: latitude a list") << true << "lat" << QVariant(QVariantList { 30.1 }) << false;
        QTest::newRow("pick-ups: longitude at 257 levels") << true << "lng" << NestedValue::of(bound - 2) << false;
        // Destinations do not copy a point, so a too-deep latitude there does not make the record
        // odd.
        QTest::newRow("destinations: a point is not copied") << false << "lat" << NestedValue::of(bound - 2) << true;
    }

    // The record at index 1 gets the odd member; the check after restart reads the saved
    // preferences, not PinHelper's working copy.
    void oddDownloadedRecordsAreLeftOut()
    {
        QFETCH(bool, pickUp);
        QFETCH(QString, member);
        QFETCH(QVariant, value);
        QFETCH(bool, kept);
        QVariantList reply = history({ "P1*", "U1", "U2" }, pickUp);
        QVariantMap odd = reply.at(1).toMap();
        odd.insert(member, value);
        reply[1] = odd;

        // Any warning that the preferences could not hold a value fails the test, so the odd
        // record must be dropped before anything is saved.
        QTest::failOnWarning(QRegularExpression("nested too deeply for the preferences|not saved"));
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("downloaded place .* was left out"));
        pickUp ? PinHelper::setFromAddr(reply) : PinHelper::setToAddr(reply);
        m_env->restart();

        const std::optional<QVariantList> stored = pickUp ? PinHelper::getFromArray() : PinHelper::getToArray();
        QVERIFY(stored);
        QCOMPARE(shortForm(*stored),
            kept ? QStringList({ "P1*", odd.value("addr").toString(), "U2" }) : QStringList({ "P1*", "U2" }));
        // The latitude is skipped because destinations drop it and the only pick-up latitude rows
        // are not kept.
        if (kept && member != QLatin1String("lat"))
            QCOMPARE(stored->at(1).toMap().value(member), value);
    }

    // A record that is no dictionary is left out as an odd one is; a reply of which every record was left out
    // leaves the stored history as it was, and one that came empty empties it. The next start finds the same.
    void aReplyOfOnlyOddRecordsKeepsTheStoredHistory_data()
    {
        // Every reply row that holds no usable record expects S1*, S2, the history stored before
        // the reply.
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<QVariantList>("reply");
        QTest::addColumn<QStringList>("expected");
        const QStringList stored { "S1*", "S2" };
        for (const bool pickUp : { true, false }) {
            const char* list = pickUp ? "pick-ups" : "destinations";
            const QVariant good = history({ "U1" }, pickUp).constFirst();
            QVariantMap deep = good.toMap();
            deep.insert("addr", QVariantList { "U1" });
            QVariantMap nullPin = good.toMap();
            nullPin.insert("pin", QVariant::fromValue(nullptr));
            QTest::addRow("%s: a text alone", list) << pickUp << QVariantList { "x" } << stored;
            QTest::addRow("%s: a number and a list", list)
                << pickUp << QVariantList { 7, QVariant(QVariantList { good }) } << stored;
            QTest::addRow("%s: a record with a list for its text", list) << pickUp << QVariantList { deep } << stored;
            QTest::addRow("%s: a record with a null pin", list) << pickUp << QVariantList { nullPin } << stored;
            // One usable record is enough for the reply to replace the stored history with U1
            // alone.
            QTest::addRow("%s: a text beside a record", list)
                << pickUp << QVariantList { "x", good } << QStringList { "U1" };
            QTest::addRow("%s: empty", list) << pickUp << QVariantList() << QStringList();
        }
    }

    // setFromAddr2 and setToAddr2 store the starting history directly; then the reply goes through
    // the download path.
    void aReplyOfOnlyOddRecordsKeepsTheStoredHistory()
    {
        QFETCH(bool, pickUp);
        QFETCH(QVariantList, reply);
        QFETCH(QStringList, expected);
        if (pickUp) {
            PinHelper::setFromAddr2(history({ "S1*", "S2" }));
            PinHelper::setFromAddr(reply);
        } else {
            PinHelper::setToAddr2(history({ "S1*", "S2" }, false));
            PinHelper::setToAddr(reply);
        }
        m_env->restart();
        const std::optional<QVariantList> stored = pickUp ? PinHelper::getFromArray() : PinHelper::getToArray();
        QVERIFY(stored);
        QCOMPARE(shortForm(*stored), expected);
    }

    // Quick-call places of one type that are no record of texts and numbers, or that the preferences could not
    // hold, are left out where the reply comes in; the other types are stored and the next start finds them.
    // The file holds its dictionary, the places' dictionary, the type's list and the place around a member.
    void oddDownloadedQuickCallPlacesAreLeftOut_data()
    {
        // work is the value given for the work type; kept says whether it is found after restart.
        QTest::addColumn<QVariant>("work");
        QTest::addColumn<bool>("kept");
        constexpr int bound = PropertyList::kMaxDepth;
        const QVariantMap place { { "lat", 30.2 }, { "lng", 120.2 }, { "addr", "公司" }, { "desc", "黄龙路1号" } };
        const auto withMember = [&place](const QString& member, const QVariant& value) {
            QVariantMap changed = place;
            changed.insert(member, value);
            return QVariant(QVariantList { changed });
        };
        QTest::newRow("a place") << QVariant(QVariantList { place }) << true;
        // A note at 256 levels is kept, while a history text at 256 levels is refused, because the
        // quick-call file wraps the member in one more container.
        QTest::newRow("a note at 255 levels of the file") << withMember("note", NestedValue::of(bound - 5)) << true;
        QTest::newRow("a note at 256 levels") << withMember("note", NestedValue::of(bound - 4)) << true;
        // At 257 levels the note cannot be held and the whole work type is refused.
        QTest::newRow("a note at 257 levels") << withMember("note", NestedValue::of(bound - 3)) << false;
        // One bad element refuses the type, taking the good place before it along.
        QTest::newRow("a second element at 257 levels")
            << QVariant(QVariantList { place, NestedValue::of(bound - 2) }) << false;
        QTest::newRow("its name a dictionary") << withMember("addr", QVariantMap { { "addr", "公司" } }) << false;
        QTest::newRow("its address a list") << withMember("desc", QVariantList { "黄龙路1号" }) << false;
        // Depth alone would be allowed at 256 levels; the latitude is refused because it is no
        // number.
        QTest::newRow("its latitude at 256 levels") << withMember("lat", NestedValue::of(bound - 4)) << false;
        QTest::newRow("a text for a place") << QVariant(QVariantList { "公司" }) << false;
        QTest::newRow("a list for a place") << QVariant(QVariantList { QVariant(QVariantList { place }) }) << false;
    }

    // Home and frequent are always good, so only the work type's fate changes between rows.
    void oddDownloadedQuickCallPlacesAreLeftOut()
    {
        QFETCH(QVariant, work);
        QFETCH(bool, kept);
        const QVariantList home { QVariantMap {
            { "lat", 30.1 }, { "lng", 120.1 }, { "addr", "家" }, { "desc", "文三路" } } };
        const QVariantList frequent { QVariantMap {
            { "lat", 30.3 }, { "lng", 120.3 }, { "addr", "健身房" }, { "desc", "古墩路" } } };
        // A type the reply holds no place for is cleared, as one the service leaves out.
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "workarray", QVariantList { QVariantMap { { "addr", "旧公司" } } } } }, -1);

        QTest::failOnWarning(QRegularExpression("nested too deeply for the preferences|not saved"));
        if (!kept)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("quick-call places that cannot be kept were left out"));
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "homecfg", home }, { "workarray", work }, { "freqarray", frequent } }, -1);
        m_env->restart();

        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallHome), std::optional(home));
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallFrequent), std::optional(frequent));
        // A refused work type is absent after restart; the earlier work place does not come back,
        // because home and frequent were accepted.
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallWork),
            kept ? std::optional(work.toList()) : std::nullopt);
    }

    // The places of a type that are left out count as a refused entry of the reply: a reply of which every type
    // it gave was left out leaves the stored places as they were. A reply that gave no type a place (each absent,
    // null or an empty list) clears them.
    void aReplyOfOnlyOddPlacesKeepsTheStoredPlaces_data()
    {
        // Each row starts from a stored home place and compares the whole saved dictionary after
        // restart.
        const QVariantList work { QVariantMap {
            { "lat", 30.2 }, { "lng", 120.2 }, { "addr", "公司" }, { "desc", "黄龙路1号" } } };
        const QVariant odd = QVariantList { "公司" };
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap stored { { "homecfg", homePlaces() } };
        // A text for a type is refused, and with no type accepted the stored home stays.
        QTest::newRow("a text for a type") << QVariantMap { { "workarray", "公司" } } << stored;
        // The empty home list gives no place, so the refused work type is the only one given and
        // the stored home stays.
        QTest::newRow("odd places beside an empty type")
            << QVariantMap { { "homecfg", QVariantList() }, { "workarray", odd } } << stored;
        QTest::newRow("every type odd") << QVariantMap { { "homecfg", odd }, { "workarray", odd }, { "freqarray", 5 } }
                                        << stored;
        // The good work places are accepted, so the stored places are replaced and the old home is
        // not kept.
        QTest::newRow("odd places beside a type's good ones")
            << QVariantMap { { "homecfg", odd }, { "workarray", work } } << QVariantMap { { "workarray", work } };
        // No type gave a place, so the stored places are cleared to an empty dictionary.
        QTest::newRow("every type empty or null")
            << QVariantMap { { "homecfg", QVariantList() }, { "workarray", QVariant::fromValue(nullptr) } }
            << QVariantMap();
        QTest::newRow("no type") << QVariantMap() << QVariantMap();
    }

    // The key is expected to stay even when its dictionary is emptied.
    void aReplyOfOnlyOddPlacesKeepsTheStoredPlaces()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QVariantMap, expected);
        PinHelper::saveLocationSelIndex(QVariantMap { { "homecfg", homePlaces() } }, -1);
        PinHelper::saveLocationSelIndex(reply, -1);
        m_env->restart();
        QVERIFY(defaults().contains(PinHelper::kQuickLocationKey));
        QCOMPARE(defaults().dictionaryForKey(PinHelper::kQuickLocationKey), expected);
    }

    // Synchronising is needed while no pick-up history is stored; destinations and an empty
    // pick-up list do not count, one pick-up entry does.
    void needSynchronizeAddrLooksAtPickUpsOnly()
    {
        QVERIFY(PinHelper::needSynchronizeAddr());
        PinHelper::setToAddr2(history({ "D1" }, false));
        PinHelper::setFromAddr2(QVariantList());
        QVERIFY(PinHelper::needSynchronizeAddr());
        PinHelper::setFromAddr2(history({ "U1" }));
        QVERIFY(!PinHelper::needSynchronizeAddr());
        // Clearing removes the pick-up history only; destinations stay.
        PinHelper::clearFromAddr();
        QVERIFY(!PinHelper::getFromArray());
        QVERIFY(PinHelper::getToArray());
    }

    // Records stored under the pick-up key with address_detail, latitude and longitude are
    // rewritten as addr, lat, lng and pin.
    void olderHistoryIsConvertedOnce()
    {
        QVariantList older;
        for (int i = 0; i < 3; ++i)
            older.append(QVariantMap { { "address_detail", QString("A%1").arg(i) }, { "latitude", 30.0 + i },
                { "longitude", 120.0 }, { "pin", i == 0 ? 1 : 0 } });
        defaults().setObjectForKey(older, PinHelper::kFromKey);
        PinHelper::convertFromLocation();
        const QVariantList converted = PinHelper::getMutableFromArray();
        QCOMPARE(shortForm(converted), (QStringList { "A0*", "A1", "A2" }));
        // The third record had latitude 30.0 + 2, so it converts to lat 32.0.
        QCOMPARE(converted.at(2).toMap(),
            (QVariantMap { { "addr", "A2" }, { "lat", 32.0 }, { "lng", 120.0 }, { "pin", 0 } }));
        // A second conversion changes nothing.
        PinHelper::convertFromLocation();
        QCOMPARE(PinHelper::getMutableFromArray(), converted);

        PinHelper::clearFromAddr();
        // Converting when no pick-up history is stored does not create one.
        PinHelper::convertFromLocation();
        QVERIFY(!PinHelper::getFromArray());
    }

    // An empty list and a null both leave a type absent; type 7 reads as the home type.
    void quickCallPlaces()
    {
        const QVariantMap home { { "lat", 30.1 }, { "lng", 120.1 }, { "addr", "家" }, { "desc", "文三路" } };
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "homecfg", QVariantList { home } }, { "workarray", QVariantList() },
                { "freqarray", QVariant::fromValue(nullptr) } },
            -1);
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallHome), QVariantList { home });
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(7), QVariantList { home });
        QVERIFY(!PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallWork));
        // No synchronising is needed while places are stored.
        QVERIFY(!PinHelper::needSynchronizeQuickLocation());

        const QVariantMap found { { "name", "公司" }, { "address", "黄龙路1号" }, { "lat", "30.2" }, { "lng", 120.2 } };
        // A found place's name and address become addr and desc, and the latitude text "30.2" is
        // stored as the number 30.2.
        PinHelper::saveLocationSelIndex(found, PinHelper::QuickCallWork);
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallWork),
            (QVariantList {
                QVariantMap { { "lat", 30.2 }, { "lng", 120.2 }, { "addr", "公司" }, { "desc", "黄龙路1号" } } }));
        // Saving under type 7 replaces the home list with this single place.
        PinHelper::saveLocationSelIndex(found, 7);
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallHome).value().size(), 1);
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallHome)->first().toMap().value("addr"),
            QVariant("公司"));
        // A place without a name is not stored, so frequent stays absent.
        PinHelper::saveLocationSelIndex(QVariantMap { { "address", "nameless" } }, PinHelper::QuickCallFrequent);
        QVERIFY(!PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallFrequent));

        // nullopt with a type removes only that type.
        PinHelper::saveLocationSelIndex(std::nullopt, PinHelper::QuickCallWork);
        QVERIFY(!PinHelper::getQuickCallTaxiLocation(PinHelper::QuickCallWork));
        // An empty dictionary keeps the key but still asks for synchronising; nullopt with -1
        // removes the key, and nullopt for a type does not make it again.
        PinHelper::saveLocationSelIndex(QVariantMap(), -1);
        QVERIFY(defaults().contains(PinHelper::kQuickLocationKey));
        QVERIFY(PinHelper::needSynchronizeQuickLocation());
        PinHelper::saveLocationSelIndex(std::nullopt, -1);
        QVERIFY(!defaults().contains(PinHelper::kQuickLocationKey));
        PinHelper::saveLocationSelIndex(std::nullopt, PinHelper::QuickCallHome);
        QVERIFY(!defaults().contains(PinHelper::kQuickLocationKey));
    }

    // The counter is kept per user under the user id followed by QuickCallTaxiWarn; the warning is
    // still needed after two saves and not after three.
    void warningCounter()
    {
        QVERIFY(PinHelper::isNeedWarnQuickCallTaxi("u1"));
        PinHelper::setWarnQuickCallTaxi("u1");
        QCOMPARE(defaults().integerForKey("u1QuickCallTaxiWarn"), qint64(1));
        PinHelper::setWarnQuickCallTaxi("u1");
        QVERIFY(PinHelper::isNeedWarnQuickCallTaxi("u1"));
        PinHelper::setWarnQuickCallTaxi("u1");
        QVERIFY(!PinHelper::isNeedWarnQuickCallTaxi("u1"));
        QVERIFY(PinHelper::isNeedWarnQuickCallTaxi("u2"));
    }

    // An empty city is not stored; a city is kept under the user id followed by _LastOrderCity
    // until cleared.
    void lastOrderCityAndProfile()
    {
        PinHelper::saveLastOrderCityUid("", "u1");
        QVERIFY(!PinHelper::getLastOrderCity("u1"));
        PinHelper::saveLastOrderCityUid("北京市", "u1");
        QCOMPARE(PinHelper::getLastOrderCity("u1"), std::optional<QString>("北京市"));
        QCOMPARE(defaults().stringForKey("u1_LastOrderCity"), QString("北京市"));
        PinHelper::clearLastOrderCity("u1");
        QVERIFY(!PinHelper::getLastOrderCity("u1"));

        // clearUserProfile is expected to remove the checkUpdateInterval entry.
        defaults().setObjectForKey(1700000000.0, "checkUpdateInterval");
        PinHelper::clearUserProfile();
        QVERIFY(!defaults().contains("checkUpdateInterval"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestPinHelper)
#include "tst_pinhelper.moc"
