/*
 * Counts, for each advertising slot and ad, completed displays, seconds displayed and link taps,
 * keeps them in the user defaults and reports the open ones on a repeating scheduler timer. The ad
 * views register ads, then time displays and count taps. Each change goes to the open counts, or
 * to the tmp counts while a report is in flight, and is saved at once. synchronize() sends every
 * counter with open counts and keeps the request in m_advUploadRequest, which marks the flight.
 * The data or error reply, or the request's ended signal, then calls endFlight(), which settles
 * every counter and saves.
 */
#include "foundation/AdvManager.h"

#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/InstanceSlot.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

const QString kAdvId = QStringLiteral("advid");

// A function-local static, so the holder is made on first use.
InstanceSlot<AdvManager>& slot()
{
    static InstanceSlot<AdvManager> instance(SharedServices::Tier::Feature);
    return instance;
}

// The scheduler's clock counts milliseconds, so 12'345 reads as 12 whole seconds.
qint64 nowSeconds()
{
    return Scheduler::instance()->now() / 1000;
}

} // namespace

AdvManager::AdvManager()
{
    // The stored counts must be read before startTimer(), because it reports at once and they
    // should go out in that first report.
    readAdvData();
    startTimer();
}

// The scheduler drops the report timer with its owner.
AdvManager::~AdvManager() = default;

AdvManager* AdvManager::sharedInstance()
{
    return slot().get();
}

void AdvManager::setSharedInstance(AdvManager* manager)
{
    slot().set(manager);
}

void AdvManager::releaseInstance()
{
    AdvManager* instance = slot().existing();
    if (!instance)
        return;
    // pauseInstance() ends the displays and writes and synchronizes every unconfirmed count before
    // the slot lets the counter go, so a new counter reads them back.
    instance->pauseInstance();
    // The service client holds its askers without ownership, so a late reply finds nobody.
    slot().resetDefault();
}

// Goes through advIdOf(), so an ad whose "advid" is the text "12" reaches the counter of the
// number 12. Returns null for an ad without a usable id or one not registered in the slot, and
// callers then count nothing.
AdvItem* AdvManager::counterFor(Slot& slot, const QVariantMap& ad)
{
    const std::optional<quint32> advId = AdvItem::advIdOf(ad.value(kAdvId));
    if (!advId)
        return nullptr;
    const auto found = slot.dic.find(*advId);
    return found == slot.dic.end() ? nullptr : &found->second;
}

void AdvManager::addNewAdvToManagerWithType(const QVariantList& advs, int slot)
{
    if (!isSlot(slot))
        return;
    bool added = false;
    for (const QVariant& ad : advs) {
        const std::optional<quint32> advId = AdvItem::advIdOf(ad.toMap().value(kAdvId));
        // The count check also skips a second copy of an id within the same list, since the first
        // copy was just placed.
        if (!advId || m_slots[slot].dic.count(*advId) != 0)
            continue;
        AdvItem item;
        item.advId = *advId;
        m_slots[slot].dic.emplace(*advId, item);
        added = true;
    }
    if (added)
        saveAdvData();
}

void AdvManager::advShowStartWithType(const QVariantMap& ad, int slot)
{
    if (!isSlot(slot) || ad.isEmpty())
        return;
    // The display still being timed is counted first, and stopping clears the timestamp, so the
    // new start time must be set after it.
    if (m_slots[slot].usingItem)
        advShowStopWithType(std::nullopt, slot);
    m_slots[slot].advShowTimeStemp = nowSeconds();
    m_slots[slot].usingItem = ad;
}

void AdvManager::advShowStopWithType(const std::optional<QVariantMap>& ad, int slot)
{
    if (!isSlot(slot))
        return;
    Slot& current = m_slots[slot];
    if (!ad && !current.usingItem)
        return;
    const QVariantMap shown = ad ? *ad : *current.usingItem;
    // A slot with no timed start counts nothing and only forgets its current ad.
    if (current.advShowTimeStemp < 1) {
        current.usingItem.reset();
        return;
    }
    // A clock set back during the display gives no negative time.
    const qint64 elapsed = std::max<qint64>(0, (Scheduler::instance()->now() - current.advShowTimeStemp * 1000) / 1000);
    // The slot's timing ends even when another ad is given than the one it was timing.
    current.advShowTimeStemp = 0;
    current.usingItem.reset();
    AdvItem* item = counterFor(current, shown);
    if (!item)
        return;
    // While a report is in flight, counts go to the tmp fields, so endFlight() can tell them from
    // the reported ones.
    if (isReportInFlight()) {
        AdvItem::add(item->tmpShowCount, 1);
        AdvItem::add(item->tmpShowTime, quint64(elapsed));
    } else {
        AdvItem::add(item->showCount, 1);
        AdvItem::add(item->showTime, quint64(elapsed));
    }
    saveAdvData();
}

void AdvManager::advDidClickLinkWithType(const QVariantMap& ad, int slot)
{
    if (!isSlot(slot))
        return;
    AdvItem* item = counterFor(m_slots[slot], ad);
    if (!item)
        return;
    AdvItem::add(isReportInFlight() ? item->tmpLinkCount : item->linkCount, 1);
    saveAdvData();
}

void AdvManager::stopAllAdvCounting()
{
    // The order of the slots does not matter; each slot only ends its own display.
    advShowStopWithType(std::nullopt, AdvSlotHomeTopBar);
    advShowStopWithType(std::nullopt, AdvSlotShareBar);
    advShowStopWithType(std::nullopt, AdvSlotRabOk);
}

void AdvManager::pauseInstance()
{
    // The timer stops first, so no report starts while the displays are being ended and counted.
    stopTimer();
    stopAllAdvCounting();
    saveAdvData();
    UserDefaults::standardUserDefaults()->synchronize();
}

void AdvManager::resumeInstance()
{
    // Stopping first lets startTimer()'s guard pass, so the timer starts again and reports at
    // once.
    stopTimer();
    startTimer();
}

std::optional<AdvItem> AdvManager::advItem(int slot, quint32 advId) const
{
    if (!isSlot(slot))
        return std::nullopt;
    const auto found = m_slots[slot].dic.find(advId);
    if (found == m_slots[slot].dic.end())
        return std::nullopt;
    return found->second;
}

void AdvManager::startTimer()
{
    // A second timer is never made, so resumeInstance() must stop the timer before starting it.
    if (m_scheduleTimer != 0)
        return;
    m_scheduleTimer = Scheduler::instance()->repeating(kReportIntervalMs, this, [this] { synchronize(); });
    synchronize();
}

void AdvManager::stopTimer()
{
    if (m_scheduleTimer == 0)
        return;
    Scheduler::instance()->cancel(m_scheduleTimer);
    m_scheduleTimer = 0;
}

void AdvManager::synchronize()
{
    // Only one report at a time; counts gathered meanwhile wait for the next tick.
    if (isReportInFlight())
        return;
    QVariantList records;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        for (const auto& [advId, item] : m_slots[slot].dic) {
            if (!item.hasOpenCounts())
                continue;
            records.append(QVariantMap {
                { QStringLiteral("advid"), qint64(item.advId) },
                { QStringLiteral("advslot"), slot },
                { QStringLiteral("showcount"), qint64(item.showCount) },
                { QStringLiteral("showtime"), qint64(item.showTime) * 1000 },
                { QStringLiteral("linkcount"), qint64(item.linkCount) },
            });
        }
    }
    // With nothing open no request is made and no flight begins.
    if (records.isEmpty())
        return;
    CnAPIRequest* request = CnNetworkEngine::sharedInstance()->uploadAdFeedbackDelegate(records, this);
    m_advUploadRequest = request;
    // A report whose outcome never reaches the counter (its engine went away, say) gives its counts back.
    connect(request, &CnAPIRequest::ended, this, [this, request] {
        // A flight already settled by a reply has a null or newer pointer here, so its counts are
        // not given back a second time.
        if (m_advUploadRequest == request)
            endFlight(false);
    });
}

void AdvManager::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_advUploadRequest)
        return;
    // Only a reply for the ad-feedback command confirms the counts; any other data leaves them
    // open.
    endFlight(commandOf(data) == ServiceCommand::UploadAdFeedback);
}

void AdvManager::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(error)
    if (!tag || tag != m_advUploadRequest)
        return;
    endFlight(false);
}

void AdvManager::endFlight(bool delivered)
{
    // Cleared first, so the flight is over while the counters are settled. Every counter then
    // takes its tmp counts back into the open ones, whatever the outcome.
    m_advUploadRequest = nullptr;
    for (Slot& slot : m_slots) {
        for (auto& [advId, item] : slot.dic) {
            if (delivered)
                item.uploadSuccess();
            else
                item.uploadFailed();
        }
    }
    saveAdvData();
}

void AdvManager::saveAdvData()
{
    // Everything the service has not confirmed: the counts of a report in flight are stored with the ones
    // gathered meanwhile, so a report that never gets its answer is sent again after the next start.
    QVariantList stored;
    for (const Slot& slot : m_slots) {
        QVariantList items;
        for (const auto& [advId, item] : slot.dic) {
            AdvItem open = item;
            // The merge happens on a copy, so the live counter keeps the reported and tmp counts
            // apart.
            open.uploadFailed();
            items.append(AdvItem::advItemToDictionary(open));
        }
        stored.append(QVariant(items));
    }
    UserDefaults::standardUserDefaults()->setObjectForKey(stored, kStoreKey);
}

void AdvManager::readAdvData()
{
    const QVariant stored = UserDefaults::standardUserDefaults()->objectForKey(kStoreKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList slotLists = stored.toList();
    // The whole stored value is ignored unless it is a list of exactly kSlotCount lists.
    if (slotLists.size() != kSlotCount)
        return;
    for (const QVariant& slotItems : slotLists) {
        if (slotItems.typeId() != QMetaType::QVariantList)
            return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        for (const QVariant& entry : slotLists[slot].toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const AdvItem restored = AdvItem::dictionaryToAdvItem(entry.toMap());
            // operator[] creates the counter or finds the one made earlier, and the counts are
            // added, so two stored entries for advid 5 with showCount 2 and 3 give 5.
            AdvItem& item = m_slots[slot].dic[restored.advId];
            item.advId = restored.advId;
            AdvItem::add(item.showCount, restored.showCount);
            AdvItem::add(item.showTime, restored.showTime);
            AdvItem::add(item.linkCount, restored.linkCount);
        }
    }
}

} // namespace lantu
