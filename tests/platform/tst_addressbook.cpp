/*
 * Tests the vCard reader and the address book built on it. The table-driven test feeds cards of
 * versions 2.1, 3.0 and 4.0 through an in-memory buffer and checks the one person each yields. The
 * other tests cover where cards start and end, how record ids are assigned, a sample book on disk,
 * and access that follows the file setting. The access test installs a manual scheduler and
 * settings overrides as shared state and removes both before it returns, so later tests do not see
 * them.
 */
#include "platform/AddressBook.h"
#include "platform/AppSettings.h"
#include "platform/ManualScheduler.h"
#include "platform/VCardAddressBook.h"
#include "platform/VCardReader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

// The bytes are wrapped in a read-only buffer so the reader gets a device, as it would for a file;
// the buffer only has to live until read returns its list.
QList<AddressBookPerson> readCards(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return VCardReader::read(&buffer);
}

// The body is concatenated directly, so each of its lines must end with its own CRLF or it runs
// into END:VCARD.
QByteArray card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsNamesAndNumbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("composite");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("phones");

        // N splits on semicolons as family;given, giving 张 and 三, while the phone keeps its
        // hyphens as written.
        QTest::newRow("3.0 plain") << card("FN:张三\r\nN:张;三;;;\r\nTEL;TYPE=CELL:138-0000-1111\r\n") << "张三"
                                   << "张"
                                   << "三" << QStringList { "138-0000-1111" };
        // The quoted-printable N has a soft break (= at a line end) in the middle of one
        // character's bytes, so the reader must join the lines before decoding; there is no FN, so
        // the composite name is expected to be empty.
        QTest::newRow("2.1 quoted-printable name")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=9B=\n"
                          "=9B;;;\nTEL;CELL:13800002222\nEND:VCARD\n")
            << ""
            << "李"
            << "四" << QStringList { "13800002222" };
        // In the tel: value, the scheme and the ;ext=12 parameter are dropped, leaving only the
        // number.
        QTest::newRow("4.0 tel uri") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna Berg\r\n"
            "TEL;VALUE=uri;TYPE=cell:tel:+86-139-0000-3333;ext=12\r\nEND:VCARD\r\n")
                                     << "Anna Berg"
                                     << ""
                                     << "" << QStringList { "+86-139-0000-3333" };
        // The continuation line starts with two spaces; unfolding removes only the first, so one
        // space is left between Wang and Wei.
        QTest::newRow("folded line") << card("FN:Wang\r\n  Wei\r\nTEL:13800004444\r\n") << "Wang Wei"
                                     << ""
                                     << "" << QStringList { "13800004444" };
        // An escaped comma becomes a comma, while the escaped newline and the BEL character are
        // both dropped, which joins Lei and Jr.
        QTest::newRow("escapes and control characters")
            << card("FN:Li\\, Lei\\nJr\x07\r\nTEL:13800005555\r\n") << "Li, LeiJr"
            << ""
            << "" << QStringList { "13800005555" };
        // The full-width plus and digits are expected back as their ASCII forms.
        QTest::newRow("full-width digits") << card("FN:赵六\r\nTEL:＋８６ １３８ ００００ ６６６６\r\n") << "赵六"
                                           << ""
                                           << "" << QStringList { "+86 138 0000 6666" };
        // The item1. and item2. group prefixes are ignored, the PHOTO value and its folded
        // continuation add nothing, and the phones stay in card order.
        QTest::newRow("grouped properties, photo skipped") << card(
            "item1.FN:周七\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\n AAAQABAAD/2wBDAAMCAgMCAgMDAwME\r\n"
            "item2.TEL:13800007777\r\nTEL:(010) 0000 1111\r\n")
                                                           << "周七"
                                                           << ""
                                                           << "" << QStringList { "13800007777", "(010) 0000 1111" };
        // A card that input ends before END:VCARD is still kept; the lines here end in LF alone.
        QTest::newRow("no END") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:吴八\nTEL:13800008888\n") << "吴八"
                                << ""
                                << "" << QStringList { "13800008888" };
    }

    void readsNamesAndNumbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, composite);
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QStringList, phones);
        const QList<AddressBookPerson> people = readCards(text);
        // Each row must yield exactly one person.
        QCOMPARE(people.size(), 1);
        QCOMPARE(people.first().compositeName, composite);
        QCOMPARE(people.first().lastName, last);
        QCOMPARE(people.first().firstName, first);
        QCOMPARE(people.first().phones, phones);
    }

    void keepsEveryCardOnce()
    {
        // A card that starts before the last one ended still ends the last one.
        const QList<AddressBookPerson> people = readCards(
            "BEGIN:VCARD\nFN:A\nTEL:1\nBEGIN:VCARD\nFN:B\nEND:VCARD\nFN:outside\nBEGIN:VCARD\nFN:C\nEND:VCARD\n");
        // A's card is ended by B's BEGIN, and the FN after B's END belongs to no card and is
        // ignored.
        QCOMPARE(people.size(), 3);
        QCOMPARE(people.at(0).compositeName, QString("A"));
        QCOMPARE(people.at(1).compositeName, QString("B"));
        QCOMPARE(people.at(2).compositeName, QString("C"));
        // Empty input, and lines with no BEGIN:VCARD, yield no people.
        QVERIFY(readCards(QByteArray()).isEmpty());
        QVERIFY(readCards("FN:no card\n").isEmpty());
    }

    void recordIdsStayWithTheirContacts()
    {
        const QByteArray a = card("FN:张三\r\nTEL:13800001111\r\n");
        const QByteArray b = card("UID:urn:uuid:42\r\nFN:李四\r\nTEL:13800002222\r\n");
        const QList<AddressBookPerson> before = readCards(a + b);
        // A contact added first and one renamed under the same UID leave the other ids alone.
        const QList<AddressBookPerson> after
            = readCards(card("FN:新朋友\r\nTEL:13900000000\r\n") + a + card("UID:urn:uuid:42\r\nFN:李四四\r\n"));
        // Ids do not follow position: a is now second and b, renamed under UID 42, is third, yet
        // both keep their earlier ids.
        QCOMPARE(after.at(1).recordID, before.at(0).recordID);
        QCOMPARE(after.at(2).recordID, before.at(1).recordID);
        // Every id is at least 1.
        for (const AddressBookPerson& person : after + before)
            QVERIFY(person.recordID >= 1);
    }

    void identicalContactsGetTheNextFreeId()
    {
        const QByteArray same = card("FN:同名\r\nTEL:13800001111\r\n");
        const QList<AddressBookPerson> people = readCards(same + same + same);
        QCOMPARE(people.size(), 3);
        // Three identical cards would claim the same id, so each later one takes the next free
        // number: n, n + 1, n + 2.
        QCOMPARE(people.at(1).recordID, people.at(0).recordID + 1);
        QCOMPARE(people.at(2).recordID, people.at(0).recordID + 2);
    }

    // The book the run command names: every card is read, the one without a name included.
    void readsTheSampleBook()
    {
        // QStringLiteral needs a literal, so LANTU_SAMPLE_BOOK must expand to a string literal
        // path.
        QFile file(QStringLiteral(LANTU_SAMPLE_BOOK));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<AddressBookPerson> people = VCardReader::read(&file);
        QCOMPARE(people.size(), 9);
        QCOMPARE(people.at(0).compositeName, QString("张伟"));
        QCOMPARE(people.at(5).lastName + people.at(5).firstName, QString("陈静"));
        QCOMPARE(people.at(6).compositeName + people.at(6).lastName + people.at(6).firstName, QString());
        QCOMPARE(people.at(7).compositeName, QString("Émile Durand"));
    }

    void accessFollowsTheSetting()
    {
        ManualScheduler scheduler;
        // With the manual scheduler installed, the book's answer is held until advance runs it.
        Scheduler::setInstance(&scheduler);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.vcf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(card("FN:张三\r\nTEL:13800001111\r\n"));
        file.close();

        VCardAddressBook book;
        QObject context;
        QList<bool> answers;
        // An empty file setting means no book, so access is refused.
        AppSettings::setOverride(AddressBook::kFileKey, QString());
        book.requestAccess(&context, [&answers](bool granted) { answers.append(granted); });
        QVERIFY(answers.isEmpty()); // answered later, never while the asker waits
        // advance(0) runs only the work due now, which delivers the queued answer.
        scheduler.advance(0);
        QCOMPARE(answers, QList<bool> { false });
        QVERIFY(book.people().isEmpty());

        AppSettings::setOverride(AddressBook::kFileKey, path);
        book.requestAccess(&context, [&answers](bool granted) { answers.append(granted); });
        scheduler.advance(0);
        QCOMPARE(answers, (QList<bool> { false, true }));
        QCOMPARE(book.people().size(), 1);

        AppSettings::setOverride(AddressBook::kFileKey, dir.filePath(QStringLiteral("missing.vcf")));
        // people() goes by the current setting without a new request: a path to a missing file
        // gives no one.
        QVERIFY(book.people().isEmpty());
        AppSettings::clearOverrides();
        // The scheduler is a local, so its instance must be cleared before it goes out of scope.
        Scheduler::setInstance(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
