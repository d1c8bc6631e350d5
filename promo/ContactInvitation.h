#pragma once

#include "platform/Error.h"
#include "promo/TKAddressBook.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The invitation of contacts without a screen: the chosen contacts, the contacts invited before (the user
// default "InvitedList", shared by every account on the machine), the request of command 50320 and what
// its reply and its failures do. An invitation on its way keeps the contacts it was sent for, so its reply
// marks exactly those. Owned by the invitation screen; main thread.
class ContactInvitation final
{
public:
    static inline const QString kInvitedListKey = QStringLiteral("InvitedList");
    static inline const QString kDownloadPageKey = QStringLiteral("web/downloadpage");

    struct Request
    {
        QList<TKAddressBook> contacts;
        QString numbers; // each number once, joined with ","
        QString content;
    };

    enum class Failure {
        None,
        NetworkToast, // "网络异常，请检查"
        ShareFailedToast, // "分享失败，请重试"
    };

    // Reads "InvitedList".
    ContactInvitation();
    Q_DISABLE_COPY_MOVE(ContactInvitation)

    static QString downloadPage();
    // The share word followed by the download line.
    static QString shareContent(const QVariantMap& clientConfig);
    // The numbers joined with ","; numbers equal but for "+86" or a leading "0" go once, the first kept.
    static QString joinedNumbers(const QList<TKAddressBook>& contacts);
    static Failure failure(const Error& error);

    static QString key(qint32 recordID) { return QString::number(recordID); }
    bool isInvited(qint32 recordID) const { return m_invited.contains(key(recordID)); }
    bool isSelected(qint32 recordID) const { return m_selected.contains(recordID); }
    void selectContactWithPerson(const TKAddressBook& contact);
    void deselectContactWithPerson(const TKAddressBook& contact);
    QList<TKAddressBook> selectedContacts() const { return m_selected.values(); }

    // Nothing when no contact is chosen; otherwise the request for the chosen ones, kept as the pending one.
    std::optional<Request> prepare(const QVariantMap& clientConfig);
    bool isPending() const { return m_pending.has_value(); }
    // The reply: the pending request's contacts become invited, leave the selection and are stored.
    void replyReceived();
    // A failure keeps the selection for another try.
    void failed() { m_pending.reset(); }

private:
    void saveSharedContact();

    QVariantMap m_invited;
    QMap<qint32, TKAddressBook> m_selected;
    std::optional<Request> m_pending;
};

} // namespace lantu
