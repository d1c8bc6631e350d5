/*
 * Checks the pure contact rules behind the invitation screen: how ContactList picks a mobile
 * number and a display name from an address-book person, how search matches names, how rows are
 * ordered into sections, and how ContactInvitation joins numbers, builds share text, classifies
 * service errors and records invited contacts. Helpers in the anonymous namespace build
 * AddressBookPerson and TKAddressBook values with only the fields a case needs. Each data-driven
 * case pairs a _data slot with its test slot through named QFETCH columns. The last case runs
 * inside a TestEnvironment so the invited marks can be read back from defaults and after a
 * restart.
 */
#include "foundation/net/ServiceError.h"
#include "platform/AppSettings.h"
#include "platform/UserDefaults.h"
#include "promo/ContactInvitation.h"
#include "promo/ContactList.h"
#include "promo/ContactSectionIndex.h"
#include "promo/TKUtilities.h"
#include "app/ShareWord.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

namespace {

// Sets only recordID, compositeName and phones; first and last names stay at their defaults, so
// every name in these cases comes from the composite name.
AddressBookPerson person(qint32 id, const QString& name, const QStringList& phones)
{
    AddressBookPerson p;
    p.recordID = id;
    p.compositeName = name;
    p.phones = phones;
    return p;
}

// Every contact gets the same name, so only recordID and mobile tell them apart in the joining and
// invitation cases.
TKAddressBook contact(qint32 id, const QString& mobile)
{
    return TKAddressBook { .recordID = id, .name = QStringLiteral("某人"), .mobile = mobile };
}

// Keeps list order, so comparing against a QStringList checks both which rows are present and
// their order.
QStringList namesOf(const QList<TKAddressBook>& contacts)
{
    QStringList out;
    for (const TKAddressBook& c : contacts)
        out.append(c.name);
    return out;
}

// Builds an API-level error shaped like a service reply (cmd, numeric code, empty msg), so the
// command and the code can be varied independently of transport errors.
Error replyError(int cmd, qint64 code)
{
    return ServiceError::apiError({ { "cmd", cmd }, { "code", code }, { "msg", QString() } });
}

} // namespace

class TestContactRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a person's phones and the mobile the rules must pick, empty when none passes.
    // Worked cases: "+86 139 0000 1111" loses its spaces to become "+8613900001111" and, as the
    // last passing entry, beats the earlier 138 number; "0 138 0000 1111" keeps its zero as
    // 013800001111 and passes; "86 138…" without a plus fails; "1380000111" has ten digits and is
    // too short.
    void mobileNumbers_data()
    {
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("mobile");
        QTest::newRow("last passing wins") << QStringList { "138-0000-1111", "+86 139 0000 1111" } << "+8613900001111";
        QTest::newRow("landline only") << QStringList { "(010) 0000 1111" } << "";
        QTest::newRow("leading zero kept") << QStringList { "0 138 0000 1111" } << "013800001111";
        QTest::newRow("86 without plus") << QStringList { "86 138 0000 1111" } << "";
        QTest::newRow("all separators") << QStringList { "+86 (138) 0000-1111" } << "+8613800001111";
        QTest::newRow("passing before a landline") << QStringList { "13800001111", "010-00001111" } << "13800001111";
        QTest::newRow("too short") << QStringList { "1380000111" } << "";
        QTest::newRow("none") << QStringList {} << "";
    }

    void mobileNumbers()
    {
        QFETCH(QStringList, phones);
        QFETCH(QString, mobile);
        QCOMPARE(ContactList::mobileOf(phones), mobile);
        // This compare ignores the row data: a plain 11-digit number must come back unchanged from
        // telephoneWithReformat, and it is checked once per row.
        QCOMPARE(TKUtilities::telephoneWithReformat(QStringLiteral("13800001111")), QString("13800001111"));
    }

    // The composite name wins whenever it is set, even alongside first and last; otherwise first
    // and last are joined by one space, or whichever is present is used, else the result is empty.
    void names_data()
    {
        QTest::addColumn<QString>("composite");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::newRow("composite") << "张三"
                                   << "三"
                                   << "张"
                                   << "张三";
        QTest::newRow("first and last") << ""
                                        << "Anna"
                                        << "Berg"
                                        << "Anna Berg";
        QTest::newRow("first only") << ""
                                    << "Anna"
                                    << ""
                                    << "Anna";
        QTest::newRow("last only") << ""
                                   << ""
                                   << "Berg"
                                   << "Berg";
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << "";
    }

    void names()
    {
        QFETCH(QString, composite);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        AddressBookPerson p;
        p.compositeName = composite;
        p.firstName = first;
        p.lastName = last;
        QCOMPARE(ContactList::nameOf(p), name);
        // displayName substitutes "没有名字" for an empty name, and the next compare shows that a name
        // made only of whitespace counts as empty too.
        const TKAddressBook row { .name = name };
        QCOMPARE(ContactList::displayName(row), name.isEmpty() ? QString("没有名字") : name);
        QCOMPARE(ContactList::displayName(TKAddressBook { .name = " \n\t" }), QString("没有名字"));
    }

    // Prefix matching that ignores case and diacritics on both sides; the text is literal, so "a."
    // matches "a.c" but not "abc". A name shorter than the text never matches, and an empty name
    // matches only an empty text.
    void search_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("case") << "Abc"
                              << "ab" << true;
        QTest::newRow("diacritics") << "ábc"
                                    << "ab" << true;
        QTest::newRow("diacritics in the text") << "abc"
                                                << "ÁB" << true;
        QTest::newRow("shorter name") << "a"
                                      << "ab" << false;
        QTest::newRow("not a prefix") << "xab"
                                      << "ab" << false;
        QTest::newRow("no name") << ""
                                 << "ab" << false;
        QTest::newRow("no name, empty text") << ""
                                             << "" << true;
        QTest::newRow("Chinese") << "张三"
                                 << "张" << true;
        QTest::newRow("literal, no pattern") << "a.c"
                                             << "a." << true;
        QTest::newRow("pattern does not match") << "abc"
                                                << "a." << false;
    }

    void search()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // The static matches() and a loaded list filtered by filterContentForSearchText must
        // agree; the one person has a passing mobile, so before filtering the list holds exactly
        // one row.
        QCOMPARE(ContactList::matches(name, text), matches);
        ContactList list;
        list.load({ person(1, name, { "13800001111" }) }, QStringLiteral("zh_CN"));
        list.filterContentForSearchText(text);
        QCOMPARE(list.filteredListContent().size(), matches ? 1 : 0);
    }

    // Pinyin initials for Chinese names, letters for Latin ones, "#" last for the rest; book order inside.
    void sectionsForMixedScripts()
    {
        ContactList list;
        // "Andy" has only a landline and is dropped. Inside a section, book order holds: "阿明" (id
        // 4) before "Ann" (id 8) under A, "王五" (id 2) before "Wendy" (id 6) under W, and "123" (id
        // 3) before the empty name (id 5) under "#".
        list.load({ person(1, "Zoe", { "13800000001" }), person(2, "王五", { "13800000002" }),
                      person(3, "123", { "13800000003" }), person(4, "阿明", { "13800000004" }),
                      person(5, "", { "13800000005" }), person(6, "Wendy", { "13800000006" }),
                      person(7, "Andy", { "010-00000007" }), person(8, "Ann", { "13800000008" }) },
            QStringLiteral("zh_CN"));
        QCOMPARE(namesOf(list.listContent()), (QStringList { "阿明", "Ann", "王五", "Wendy", "Zoe", "123", "" }));
        // A separate index built for the same locale must agree with the list: its last title is
        // "#", and the last row's sectionNumber equals that last title's index.
        const ContactSectionIndex index(QStringLiteral("zh_CN"));
        QCOMPARE(index.titles().last(), QString("#"));
        QCOMPARE(list.listContent().last().sectionNumber, quint32(index.titles().size() - 1));
        QCOMPARE(index.sectionForName(QStringLiteral("王五")), index.sectionForName(QStringLiteral("Wendy")));
    }

    void numbersGoOncePerPerson()
    {
        // Spellings of one number that differ by "+86" or a leading "0" collapse to a single
        // entry, shown as 13800001111. Order of first appearance is kept, and entries are
        // separated by a bare comma.
        QCOMPARE(ContactInvitation::joinedNumbers({ contact(1, "13800001111"), contact(2, "+8613800001111"),
                     contact(3, "013800001111"), contact(4, "13900002222") }),
            QString("13800001111,13900002222"));
        // An empty list gives an empty string, not a lone separator.
        QCOMPARE(ContactInvitation::joinedNumbers({}), QString());
    }

    void shareContent()
    {
        // Fixing the download page through an override makes the whole expected text predictable;
        // the text is the shareword, then "软件下载： " and the URL.
        AppSettings::setOverride(ContactInvitation::kDownloadPageKey, QStringLiteral("http://example.test/dl"));
        QCOMPARE(ContactInvitation::shareContent({ { "shareword", "一起来用" } }),
            QString("一起来用软件下载： http://example.test/dl"));
        // An empty shareword is replaced by the built-in share text followed by the slogan.
        QCOMPARE(ContactInvitation::shareContent({ { "shareword", "" } }),
            ShareWord::kBuiltInShareText + ShareWord::kSlogan + "软件下载： http://example.test/dl");
        // Clears the override so later cases see the normal setting.
        AppSettings::clearOverrides();
    }

    void failures_data()
    {
        // Transport and HTTP failures map to the network toast. Any API code on ContactShare,
        // whether 3000 or the session rejection -3, maps to the share-failed toast. The same 3000
        // on another command maps to None, so the command is part of the decision.
        QTest::addColumn<Error>("error");
        QTest::addColumn<int>("failure");
        const int share = commandNumber(ServiceCommand::ContactShare);
        using F = ContactInvitation::Failure;
        QTest::newRow("transport") << ServiceError::transportError(
            ServiceError::TransportCode::RequestTimedOut, ServiceCommand::ContactShare, "timeout")
                                   << int(F::NetworkToast);
        QTest::newRow("HTTP 500") << ServiceError::serverError(500, ServiceCommand::ContactShare)
                                  << int(F::NetworkToast);
        QTest::newRow("code 3000") << replyError(share, 3000) << int(F::ShareFailedToast);
        QTest::newRow("rejected session") << replyError(share, -3) << int(F::ShareFailedToast);
        QTest::newRow("another command") << replyError(commandNumber(ServiceCommand::ClientConfig), 3000)
                                         << int(F::None);
    }

    void failures()
    {
        QFETCH(Error, error);
        QFETCH(int, failure);
        QCOMPARE(int(ContactInvitation::failure(error)), failure);
    }

    // Only the contacts sent are marked, and the marks outlive the screen and the account.
    void invitationMarksTheContactsSent()
    {
        // Provides the defaults store that the invited marks are written to, and the restart()
        // used at the end.
        TestEnvironment env;
        ContactInvitation invitation;
        // With nothing selected, prepare produces no request.
        QVERIFY(!invitation.prepare({}));
        invitation.selectContactWithPerson(contact(7, "13800001111"));
        invitation.selectContactWithPerson(contact(8, "13800002222"));
        invitation.selectContactWithPerson(contact(9, "13800003333"));
        // Deselecting 9 removes it, so the request carries only 7 and 8, in selection order.
        invitation.deselectContactWithPerson(contact(9, "13800003333"));
        const std::optional<ContactInvitation::Request> request = invitation.prepare({});
        QVERIFY(request);
        QCOMPARE(request->numbers, QString("13800001111,13800002222"));
        // prepare leaves the invitation pending until failed() or replyReceived() settles it.
        QVERIFY(invitation.isPending());

        // A failure keeps the selection and marks nobody as invited, so the same contacts can be
        // prepared again.
        invitation.failed();
        QVERIFY(invitation.isSelected(7) && invitation.isSelected(8));
        QVERIFY(!invitation.isInvited(7));

        QVERIFY(invitation.prepare({}));
        // Success moves the selected contacts into the invited set and empties the selection; 9
        // was deselected and stays uninvited.
        invitation.replyReceived();
        QVERIFY(invitation.isInvited(7) && invitation.isInvited(8) && !invitation.isInvited(9));
        QVERIFY(invitation.selectedContacts().isEmpty());
        // Marks persist as a dictionary keyed by the record ID as a string, with the ID as the
        // value: key "7" holds 7.
        QCOMPARE(env.defaults().dictionaryForKey(ContactInvitation::kInvitedListKey).value("7").toInt(), 7);

        env.restart();
        // A fresh object after the restart, even a const one, reads the marks back from storage.
        const ContactInvitation later;
        QVERIFY(later.isInvited(7) && later.isInvited(8));
    }
};

QTEST_GUILESS_MAIN(TestContactRules)
#include "tst_contactrules.moc"
