/*
 * Builds and tracks the contact-share request of the invitation screen. Chosen contacts live in
 * m_selected, keyed by record ID; prepare turns them into a request with de-duplicated numbers and
 * the share text, and keeps a copy as pending. The reply then goes to replyReceived, or a failure
 * to failed, and either one clears that copy. replyReceived adds the sent contacts to m_invited,
 * which the constructor reads from user defaults and saveSharedContact writes back in full.
 */
#include "promo/ContactInvitation.h"

#include "app/ShareWord.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

// "+8613800001111", "013800001111" and "13800001111" reach the same person.
QString comparableNumber(const QString& number)
{
    // "+86" is stripped before the "0", so "+86013800001111" also gives "13800001111"; only one
    // leading "0" goes, so "0013800001111" keeps one.
    QString core = number.startsWith(QLatin1String("+86")) ? number.mid(3) : number;
    if (core.startsWith(QLatin1Char('0')))
        core.remove(0, 1);
    return core;
}

} // namespace

ContactInvitation::ContactInvitation()
    : m_invited(UserDefaults::standardUserDefaults()->dictionaryForKey(kInvitedListKey))
{
}

QString ContactInvitation::downloadPage()
{
    // The stored setting under kDownloadPageKey, with the service's "/download.htm" page passed as
    // the default.
    return AppSettings::value(kDownloadPageKey, ServiceSettings::pageAddress(QStringLiteral("/download.htm")));
}

QString ContactInvitation::shareContent(const QVariantMap& clientConfig)
{
    return ShareWord::of(clientConfig) + QStringLiteral("软件下载： ") + downloadPage();
}

QString ContactInvitation::joinedNumbers(const QList<TKAddressBook>& contacts)
{
    QStringList numbers;
    QSet<QString> seen;
    // The first contact seen keeps its number as written in the book, not the comparable form:
    // "+8613800001111" followed by "13800001111" sends "+8613800001111". An empty list gives an
    // empty string.
    for (const TKAddressBook& contact : contacts) {
        const QString comparable = comparableNumber(contact.mobile);
        if (seen.contains(comparable))
            continue;
        seen.insert(comparable);
        numbers.append(contact.mobile);
    }
    return numbers.join(QLatin1Char(','));
}

ContactInvitation::Failure ContactInvitation::failure(const Error& error)
{
    // Network trouble is checked first, so it gets the network toast even for a share reply;
    // errors of other commands give None and no toast.
    if (ServiceError::isNetworkTrouble(error))
        return Failure::NetworkToast;
    if (ServiceError::replyCommand(error) == ServiceCommand::ContactShare)
        return Failure::ShareFailedToast;
    return Failure::None;
}

void ContactInvitation::selectContactWithPerson(const TKAddressBook& contact)
{
    // Keyed by record ID, so choosing a contact twice keeps a single entry.
    m_selected.insert(contact.recordID, contact);
}

void ContactInvitation::deselectContactWithPerson(const TKAddressBook& contact)
{
    m_selected.remove(contact.recordID);
}

std::optional<ContactInvitation::Request> ContactInvitation::prepare(const QVariantMap& clientConfig)
{
    if (m_selected.isEmpty())
        return std::nullopt;
    Request request;
    // QMap values come in ascending record ID order, not list order.
    request.contacts = m_selected.values();
    request.numbers = joinedNumbers(request.contacts);
    request.content = shareContent(clientConfig);
    m_pending = request;
    return request;
}

void ContactInvitation::replyReceived()
{
    if (!m_pending)
        return;
    // The pending request is cleared before the contacts are marked, so a second reply returns at
    // the check above.
    const Request sent = *std::exchange(m_pending, std::nullopt);
    for (const TKAddressBook& contact : sent.contacts) {
        // QVariantMap keys are strings, so the ID is stored under its decimal text and as the
        // value.
        m_invited.insert(key(contact.recordID), contact.recordID);
        m_selected.remove(contact.recordID);
    }
    saveSharedContact();
}

void ContactInvitation::saveSharedContact()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(m_invited, kInvitedListKey);
    defaults->synchronize();
}

} // namespace lantu
