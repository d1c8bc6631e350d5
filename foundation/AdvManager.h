#pragma once

#include "foundation/AdvItem.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <map>
#include <optional>

namespace lantu {

class CnAPIRequest;

// The process-wide counter of advertisement impressions: per advertising slot and ad, how often it was
// shown, for how many seconds in all and how often its link was tapped. The ad views register the ads they
// receive and report each display start, display end and tap; every 30 seconds the open counts go to the
// service (ServiceCommand::UploadAdFeedback), and the service's answer decides whether they are done or
// stay open. Counts that the service has not confirmed are kept in the user defaults as they change, so
// neither a crash nor a kill loses them. The application pauses it in the background, resumes it in the foreground and
// releases it at termination. Main thread only; reached through sharedInstance().
class AdvManager final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT

public:
    enum AdvSlot {
        AdvSlotHomeTopBar = 0, // the home screen's rotating ad bar
        AdvSlotRabOk = 1, // the order-accepted pop-up
        AdvSlotShareBar = 2, // the conversation screen's ad bar
    };

    static inline const QString kStoreKey = QStringLiteral("KeyAdvData");
    static constexpr int kSlotCount = 3;
    static constexpr qint64 kReportIntervalMs = 30'000;

    // Restores the stored counts and starts the report timer, which reports at once.
    AdvManager();
    ~AdvManager() override;
    Q_DISABLE_COPY_MOVE(AdvManager)

    // The counter, created on the first call; a test installs its own with setSharedInstance().
    static AdvManager* sharedInstance();
    static void setSharedInstance(AdvManager* manager);
    // Pauses the shared counter and drops it (an installed one is only paused); a later sharedInstance()
    // starts again from the stored counts.
    static void releaseInstance();

    // Every ad of the list whose "advid" the slot does not know yet gets a counter with all counts 0;
    // known ads keep their counts. Any slot number other than 0 to 2 is ignored here and below.
    void addNewAdvToManagerWithType(const QVariantList& advs, int slot);
    // Ends the display the slot is timing (so it is counted) and starts timing this ad; an empty ad does
    // nothing.
    void advShowStartWithType(const QVariantMap& ad, int slot);
    // Ends the timed display of the ad, or of the slot's current ad when none is given, and counts one
    // display and its whole seconds for the ad's counter (an ad not registered in the slot counts nothing).
    void advShowStopWithType(const std::optional<QVariantMap>& ad, int slot);
    // Counts one link tap for the ad's counter in the slot.
    void advDidClickLinkWithType(const QVariantMap& ad, int slot);
    // Ends the displays of slots 0, 2 and 1.
    void stopAllAdvCounting();

    // The application goes to the background: the timer stops, every display ends and the counts are
    // written out. A report in flight stays in flight; its answer still decides about its counts.
    void pauseInstance();
    // The application returns: the timer starts again and reports at once.
    void resumeInstance();

    // The counter of an ad in a slot, for inspection.
    std::optional<AdvItem> advItem(int slot, quint32 advId) const;
    bool isReportInFlight() const { return !m_advUploadRequest.isNull(); }

    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

private:
    struct Slot
    {
        std::map<quint32, AdvItem> dic;
        std::optional<QVariantMap> usingItem;
        qint64 advShowTimeStemp = 0; // seconds since 1970 when the current display began; 0 when none is timed
    };

    static bool isSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    AdvItem* counterFor(Slot& slot, const QVariantMap& ad);

    void synchronize();
    void startTimer();
    void stopTimer();
    void endFlight(bool delivered);
    void saveAdvData();
    void readAdvData();

    std::array<Slot, kSlotCount> m_slots;
    QPointer<CnAPIRequest> m_advUploadRequest;
    Scheduler::Handle m_scheduleTimer = 0;
};

} // namespace lantu
