#pragma once

#include <QString>

namespace lantu {

class AddressMemory;

// Whose memory the app holds: the pick-up and destination histories, the quick-call places and the time the update
// reminder was declined, which the ride subsystem keeps in the preferences for one passenger at a time. When who is
// signed in changes, that memory changes hands here and nowhere else: the same passenger keeps theirs; anyone else
// starts without it (a sign-in downloads theirs); a run signed out while a passenger's session waits for the next
// start sets that passenger's aside, to be put back when they sign in again, and forgets it once their session is
// gone. Screens show what is held. Whose it is and what is set aside live in the preferences beside it, written in
// an order that a run killed halfway through leaves for the next hand-over to finish; each record set aside keeps a
// key of its own, at the level it was stored at, so whatever the preferences held they hold set aside. Made for each
// hand-over by the signed-in session; main thread only.
class PassengerData final
{
public:
    static inline const QString kOwnerKey = QStringLiteral("PassengerDataOwner");
    // Whose memory is set aside, the names of its records, and each record under the prefix and its name.
    static inline const QString kAsideOwnerKey = QStringLiteral("PassengerDataAsideOwner");
    static inline const QString kAsideRecordsKey = QStringLiteral("PassengerDataAsideRecords");
    static inline const QString kAsideRecordPrefix = QStringLiteral("PassengerDataAside.");

    explicit PassengerData(AddressMemory& memory);
    Q_DISABLE_COPY_MOVE(PassengerData)

    // `signedIn`: who is signed in now (empty: nobody); `kept`: whose stored session waits for the next start (empty:
    // none). True when what the app holds has changed.
    bool handOver(const QString& signedIn, const QString& kept);

private:
    QString owner() const;
    bool forget();
    bool putBack(const QString& uid);
    void setAside(const QString& uid);
    static void dropAside();
    static void dropDamagedAside();
    static bool isAsideWhole();

    AddressMemory& m_memory;
};

} // namespace lantu
