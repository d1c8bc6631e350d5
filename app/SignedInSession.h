#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace lantu {

class AddressMemory;
class PushSession;
class PushedEvents;
class SignedInSessionDelegate;
class StoreOperations;

// The passenger's signed-in state for the whole app: entering it (the push session opens, the assistant's
// conversation "100000" is made once per passenger, the address histories and quick-call places are
// downloaded when none is held), leaving it (a waiting order on screen is kept for the next sign-in, the
// push session closes, the account is forgotten, and so is what the app held in memory for the passenger who
// leaves), the address memory changing hands whenever the account says who is signed in has changed
// (PassengerData), leaving it with an alert (a failed sign-in, a frozen account, or
// half a second after the session was taken over elsewhere) and the signed-in passenger's nickname change,
// which the account screen asks for through the application object. It is the asker of the nickname change
// and the two downloads and handles their answers. Owned by the application object, which shows the
// screens (SignedInSessionDelegate), gives the address memory and is the sender of the
// notifications posted here; the account state, the service client and the scheduler are reached through
// their shared instances. Main thread only.
class SignedInSession final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    static constexpr qint64 kInvalidTokenLogOutDelayMs = 500;
    static constexpr double kAssistantLevel = 100;

    SignedInSession(
        StoreOperations& store, PushSession& pushSession, PushedEvents& pushedEvents, QObject* parent = nullptr);
    ~SignedInSession() override;
    Q_DISABLE_COPY_MOVE(SignedInSession)

    // Each held without ownership; the owner clears them before they go away.
    void setDelegate(SignedInSessionDelegate* delegate) { m_delegate = delegate; }
    void setAddressMemory(AddressMemory* memory) { m_addressMemory = memory; }
    // The object the notifications posted here name as their sender.
    void setNotificationSender(QObject* sender) { m_sender = sender; }

    // May repeat: the home screen and the push session are left as they are when already signed in, and the
    // assistant's conversation is made only when the passenger has none.
    void loginOk(bool newRegistUser);
    // Also the start-up's way to the signed-out home screen when no passenger is signed in.
    void logOut();
    // The start-up's way there when the run is signed out for now (the stored session left for the next start, or
    // the passenger's own sign-in under way): home shows the passenger signed out where it stands.
    void startSignedOut();
    void loginFailed();
    void accountFreezed();
    // Every notice signs out half a second later on its own; only the first shows its alert, which stays up
    // after the sign-out.
    void invalidToken();
    // The name waits as the account's tmpName until the service answers. Confirmed for the passenger who
    // sent it, it becomes the passenger's "name", is saved, announced (VaRidoNameSet) and toasted; confirmed
    // after that passenger left, it is not the account's name and is dropped silently. Every failure drops
    // the waiting name, so no screen keeps showing a name the service never took: network trouble silently,
    // a rejected session with VaRidoInvalidToken, anything else with "修改昵称失败".
    void setUserNickName(const QString& name);

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

private:
    void passengerChanged(const QString& signedIn, const QString& kept);
    void makeAssistantConversation();
    void downloadAddresses();
    void askFor(CnAPIRequest* request);
    bool isForThisPassenger(const CnAPIRequest* tag);
    void keepWaitingOrder();
    void forgetPassenger();
    void nickNameStored(const QString& senderUid);
    void nickNameFailed(const Error& error);
    void addressesDownloaded(const QVariantMap& result);
    void quickPlacesDownloaded(const QVariant& result);
    // An alert shown before the sign-out it announces asks to outlive it.
    void showAlert(const char* message, bool beforeSignOut = false);

    StoreOperations& m_store;
    PushSession& m_pushSession;
    PushedEvents& m_pushedEvents;
    SignedInSessionDelegate* m_delegate = nullptr;
    AddressMemory* m_addressMemory = nullptr;
    QPointer<QObject> m_sender;
    // Signed in during this run and not signed out since: only then does a log-out end a session. The
    // account alone cannot tell, as the account screen empties it before asking to sign out.
    bool m_signedIn = false;
    // The passenger who sent each nickname change that has not ended, by its request.
    QHash<const CnAPIRequest*, QString> m_nickNameSenders;
    // The passenger each address download was asked for, by its request: an answer that comes after another
    // passenger signed in is not theirs to keep.
    QHash<const CnAPIRequest*, QString> m_downloadsFor;
};

} // namespace lantu
