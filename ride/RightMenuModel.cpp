/*
 * Holds the right side menu's rows as MenuRowRecord maps, built from the passenger's stored
 * profile record and the current city's switches, together with the new-item flags that hasUpdate
 * combines. A profile download runs in steps: beginDownload admits one request at a time,
 * receiveProfile or fail ends it, and applyProfile merges the waiting profile into the rows and a
 * copy of the record, then writes the record back. rebuild has to run before applyProfile can do
 * anything, since empty rows leave the profile waiting. A change of city adds or removes only the
 * activation row and re-reads the recommended-apps switch; clickCell clears marks in the rows and
 * the record.
 */
#include "ride/RightMenuModel.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ride/MenuRowRecord.h"

namespace lantu {

namespace {

// Row types, matched against each row's MenuRowRecord::kType to find the row a value belongs to.
const QString kHistory = QStringLiteral("history");
const QString kExtremeUser = QStringLiteral("extreme_user");
const QString kIntegration = QStringLiteral("integration");
const QString kActivation = QStringLiteral("activation");
const QString kAssistant = QStringLiteral("assistant");
const QString kTellFriend = QStringLiteral("tell_friend");

// The first six keys name values found both in the stored record and in a received profile; the
// four update keys are marks kept only in the record, 1 for new and 0 once seen.
const QString kTaxiCount = QStringLiteral("taxicount");
const QString kTitle = QStringLiteral("title");
const QString kCredit = QStringLiteral("credit");
const QString kLevelTs = QStringLiteral("levelts");
const QString kCreditTs = QStringLiteral("creditts");
const QString kPtype = QStringLiteral("ptype");
const QString kLevelUpdate = QStringLiteral("levelupdate");
const QString kCreditUpdate = QStringLiteral("creditupdate");
const QString kActiveCodeUpdate = QStringLiteral("activecodeupdate");
const QString kRecommendUpdate = QStringLiteral("recommomdupdate");
const QString kVipImage = QStringLiteral("me_ico_vip.png");

// A received value counts only when it is there and not null.
std::optional<QVariant> received(const QVariantMap& profile, const QString& key)
{
    // A field sent as null counts as missing too, and the caller then leaves its row and the
    // record as they were.
    const QVariant value = profile.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value;
}

// The marks of the activation row and the button start at 1 with the record; without one they count as 1.
bool markOf(const std::optional<QVariantMap>& record, const QString& key)
{
    // A missing key inside a record also defaults to 1; only a stored value of exactly 1 shows the
    // mark, so 0 or any other number clears it.
    return record ? record->value(key, 1).toLongLong() == 1 : true;
}

QString vipImage()
{
    // The type is read from the signed-in person's info, not from the record; without that info no
    // VIP image is shown.
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    const bool vip = person && person->value(kPtype).toInt() == RightMenuModel::kVipPassengerType;
    return vip ? kVipImage : QString(QLatin1String(""));
}

} // namespace

RightMenuModel::RightMenuModel(const QString& uid, const QString& city)
    : m_uid(uid)
    , m_currentCity(city)
{
}

bool RightMenuModel::hasUpdate() const
{
    return m_hasTitleUpdate || m_hasCreditUpdate || m_hasActiveCode || m_hasRecommomd || m_hasOrderMsg
        || m_hasSystemMsg;
}

QString RightMenuModel::taxiCountText(qint64 count)
{
    // Example: a count of 12 gives the localized "打车", then 12, then "次", with single spaces
    // between them.
    return QStringLiteral("%1 %2 %3").arg(Localization::text("打车")).arg(count).arg(Localization::text("次"));
}

QString RightMenuModel::creditText(const QVariant& credit)
{
    // The credit is shown as a whole number; a value that does not convert shows as 0.
    return QStringLiteral("%1 %2").arg(Localization::text("积分")).arg(credit.toLongLong());
}

std::optional<QVariantMap> RightMenuModel::record() const
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = CnLoginInfo::profileKey(m_uid);
    // Nothing without a user id or before any record is stored; every caller treats both cases the
    // same.
    if (m_uid.isEmpty() || !defaults->contains(key))
        return std::nullopt;
    return defaults->dictionaryForKey(key);
}

void RightMenuModel::storeRecord(const QVariantMap& record) const
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(record, CnLoginInfo::profileKey(m_uid));
    defaults->synchronize();
}

QVariantMap RightMenuModel::cityValue() const
{
    // A city without an entry has both menu switches off, whatever the defaults say for spoken requests.
    const std::optional<QVariantList> list = CityConfigHelper::getCityConfigArray();
    // No config list or an empty city name skips the lookup and gives the same empty map.
    const std::optional<QVariantMap> entry = (list && !m_currentCity.isEmpty())
        ? CityConfigHelper::getCityValueTargetCity(*list, m_currentCity)
        : std::nullopt;
    return entry.value_or(QVariantMap());
}

QVariantMap RightMenuModel::activationRow(const std::optional<QVariantMap>& record) const
{
    return MenuRowRecord::make(kActivation, QStringLiteral("me_ico_activation.png"), Localization::text("激活码"),
        markOf(record, kActiveCodeUpdate));
}

void RightMenuModel::rebuild(const UnreadCounts& counts)
{
    // Rows come in a fixed order: history, level and credit only with a stored record, then
    // activation when the city allows it, then assistant and share always.
    m_rows.clear();
    const QVariantMap switches = cityValue();
    const std::optional<QVariantMap> stored = record();
    // Without a record the order, title and credit flags keep their previous values, since only
    // this branch sets them.
    if (stored) {
        m_rows << MenuRowRecord::make(kHistory, QStringLiteral("me_ico_car.png"),
            taxiCountText(stored->value(kTaxiCount).toLongLong()), false, counts.orders);
        m_rows << MenuRowRecord::make(kExtremeUser, QStringLiteral("me_ico_rank.png"), stored->value(kTitle).toString(),
            stored->value(kLevelUpdate).toBool(), 0, vipImage());
        m_rows << MenuRowRecord::make(kIntegration, QStringLiteral("me_ico_integration.png"),
            creditText(stored->value(kCredit)), stored->value(kCreditUpdate).toBool());
        m_hasOrderMsg = counts.orders > 0;
        m_hasTitleUpdate = stored->value(kLevelUpdate).toBool();
        m_hasCreditUpdate = stored->value(kCreditUpdate).toBool();
    }
    // With the switch off the activation flag is left as it was, not cleared;
    // reloadInfoByCityConfig clears it on a change of city.
    if (switches.value(CityConfigHelper::kActiveCode).toBool()) {
        m_rows << activationRow(stored);
        m_hasActiveCode = markOf(stored, kActiveCodeUpdate);
    }
    m_rows << MenuRowRecord::make(kAssistant, QStringLiteral("me_ico_customer-service.png"),
        Localization::text("岚途小助手"), false, counts.assistant);
    m_hasSystemMsg = counts.assistant > 0;
    m_rows << MenuRowRecord::make(
        kTellFriend, QStringLiteral("me_ico_share.png"), Localization::text("告诉朋友"), false);
    // The recommended-apps button is not a row; its state is kept apart, and clickCell reaches it
    // at index rows().size().
    applyRecommendSwitch(switches, stored);
}

void RightMenuModel::applyRecommendSwitch(const QVariantMap& switches, const std::optional<QVariantMap>& record)
{
    // With the switch on the badge follows the record's mark, a missing record or mark giving a
    // badge; with it off the button is hidden and unmarked.
    if (switches.value(CityConfigHelper::kRecApp).toBool()) {
        m_hasRecommomd = markOf(record, kRecommendUpdate);
        setRecommomd(m_hasRecommomd, true);
    } else {
        m_hasRecommomd = false;
        setRecommomd(false, false);
    }
}

void RightMenuModel::setRecommomd(bool marked, bool shown)
{
    m_recommendMarked = marked;
    m_recommendShown = shown;
}

void RightMenuModel::reloadMessage(const UnreadCounts& counts)
{
    // Only the unread counts of two rows change here, texts and marks stay; a count of 0 is
    // written too and clears that badge.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString type = m_rows.at(i).toMap().value(MenuRowRecord::kType).toString();
        if (type == kHistory)
            m_rows[i] = MenuRowRecord::with(m_rows.at(i).toMap(), MenuRowRecord::kUnread, counts.orders);
        else if (type == kAssistant)
            m_rows[i] = MenuRowRecord::with(m_rows.at(i).toMap(), MenuRowRecord::kUnread, counts.assistant);
    }
    m_hasOrderMsg = counts.orders > 0;
    m_hasSystemMsg = counts.assistant > 0;
}

bool RightMenuModel::beginDownload(bool refreshNow)
{
    // A call while a request is out is refused, and m_refreshNow keeps the value given by the
    // first caller.
    if (m_uid.isEmpty() || m_hasLastRequest)
        return false;
    m_refreshNow = refreshNow;
    m_hasLastRequest = true;
    return true;
}

bool RightMenuModel::receiveProfile(const QVariantMap& result)
{
    // The profile waits in m_userProfile until applyProfile runs; a newer reply replaces one not
    // yet applied.
    m_hasLastRequest = false;
    m_userProfile = result;
    // Hands back the flag given to beginDownload: true asks the caller to apply the profile now.
    return m_refreshNow;
}

RightMenuModel::Failure RightMenuModel::fail(const Error& error)
{
    // Every failure ends the outstanding request first, so beginDownload accepts a new one.
    m_hasLastRequest = false;
    if (ServiceError::isNetworkTrouble(error))
        return Failure::NetworkToast;
    if (ServiceError::isRejectedSession(error))
        return Failure::InvalidToken;
    // Only a failed reply to the profile command drops a waiting profile; network trouble, a
    // rejected session and other failures keep it.
    if (ServiceError::replyCommand(error) == ServiceCommand::GetUserProfile) {
        m_userProfile.reset();
        return Failure::DroppedProfile;
    }
    return Failure::Ignored;
}

bool RightMenuModel::applyProfile(const UnreadCounts& counts)
{
    // With no rows yet the profile is kept waiting for a later call; with no profile there is
    // nothing to merge.
    if (m_rows.isEmpty() || !m_userProfile)
        return false;
    std::optional<QVariantMap> stored = record();
    // A record removed since the request leaves the profile nowhere to go, so it is dropped.
    if (!stored) {
        m_userProfile.reset();
        return false;
    }
    const QVariantMap profile = *m_userProfile;
    // Changes go into a copy written back once after all rows are handled; rows of other types are
    // skipped.
    QVariantMap copy = *stored;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString type = m_rows.at(i).toMap().value(MenuRowRecord::kType).toString();
        if (type == kHistory)
            applyHistory(i, profile, copy, counts);
        else if (type == kExtremeUser)
            applyLevel(i, profile, copy);
        else if (type == kIntegration)
            applyCredit(i, profile, copy);
        else if (type == kAssistant && counts.assistant > 0) {
            m_hasSystemMsg = true;
            m_rows[i] = MenuRowRecord::with(m_rows.at(i).toMap(), MenuRowRecord::kUnread, counts.assistant);
        }
    }
    storeRecord(copy);
    // The profile is used up; another call without a new receiveProfile returns false.
    m_userProfile.reset();
    return true;
}

void RightMenuModel::applyHistory(
    int index, const QVariantMap& profile, QVariantMap& record, const UnreadCounts& counts)
{
    const std::optional<QVariant> count = received(profile, kTaxiCount);
    // A missing count leaves the row, the record and the login info alone.
    if (!count)
        return;
    const qint64 n = count->toLongLong();
    QVariantMap row = m_rows.at(index).toMap();
    // The text is rebuilt only when the count differs, e.g. stored 12 and received 13 gives the
    // text for 13; the record and login info take the count either way.
    if (record.value(kTaxiCount).toLongLong() != n)
        row.insert(MenuRowRecord::kText, taxiCountText(n));
    // Zero unread orders clear neither the row's badge nor the order flag here.
    if (counts.orders > 0) {
        m_hasOrderMsg = true;
        row.insert(MenuRowRecord::kUnread, counts.orders);
    }
    m_rows[index] = row;
    record.insert(kTaxiCount, n);
    CnLoginInfo::instance()->setTaxiCount(n);
}

void RightMenuModel::applyLevel(int index, const QVariantMap& profile, QVariantMap& record)
{
    QVariantMap row = m_rows.at(index).toMap();
    bool replaced = false;
    // The type goes as it came into the profile's dictionary in the preferences and into the passenger's record:
    // one nested too deeply for the preferences is refused here, or it would keep the whole profile out of them.
    const std::optional<QVariant> ptype = received(profile, kPtype);
    // When the type is refused, the tip image, the record and the person info all keep the old
    // type.
    if (ptype && UserDefaults::canStore(QVariantMap { { kPtype, *ptype } })) {
        row.insert(
            MenuRowRecord::kImgTip, ptype->toInt() == kVipPassengerType ? kVipImage : QString(QLatin1String("")));
        record.insert(kPtype, *ptype);
        std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
        if (person)
            person->insert(kPtype, *ptype);
    }
    const std::optional<QVariant> levelTs = received(profile, kLevelTs);
    // A stored timestamp that is missing reads as 0, so a received 0 with none stored is no
    // change, while any other value sets the mark in the row, the flag and the record.
    if (levelTs && levelTs->toLongLong() != record.value(kLevelTs).toLongLong()) {
        m_hasTitleUpdate = true;
        row.insert(MenuRowRecord::kIsUpdate, true);
        replaced = true;
        record.insert(kLevelTs, levelTs->toLongLong());
        record.insert(kLevelUpdate, 1);
    }
    if (const std::optional<QVariant> title = received(profile, kTitle)) {
        const QString text = title->toString();
        // A title is new when the record has none or a different one, so even an empty received
        // title counts against a missing stored one.
        if (!record.contains(kTitle) || record.value(kTitle).toString() != text) {
            m_hasTitleUpdate = true;
            row.insert(MenuRowRecord::kIsUpdate, true);
            row.insert(MenuRowRecord::kText, text);
            replaced = true;
            record.insert(kTitle, text);
            record.insert(kLevelUpdate, 1);
        }
        // The login info takes the received title even when it is unchanged.
        CnLoginInfo::instance()->setTitle(text);
    }
    if (replaced)
        m_rows[index] = row;
}

void RightMenuModel::applyCredit(int index, const QVariantMap& profile, QVariantMap& record)
{
    QVariantMap row = m_rows.at(index).toMap();
    bool replaced = false;
    const std::optional<QVariant> creditTs = received(profile, kCreditTs);
    // Works like the level timestamp: a differing value marks the row, sets the flag and sets the
    // record's creditupdate to 1.
    if (creditTs && creditTs->toLongLong() != record.value(kCreditTs).toLongLong()) {
        m_hasCreditUpdate = true;
        row.insert(MenuRowRecord::kIsUpdate, true);
        replaced = true;
        record.insert(kCreditTs, creditTs->toLongLong());
        record.insert(kCreditUpdate, 1);
    }
    if (const std::optional<QVariant> credit = received(profile, kCredit)) {
        const qint64 c = credit->toLongLong();
        const qint64 storedCredit = record.value(kCredit).toLongLong();
        // A stored credit of 0 is always rewritten, so a record without a credit gets its text
        // even when 0 is received.
        if (storedCredit == 0 || storedCredit != c) {
            row.insert(MenuRowRecord::kText, creditText(c));
            replaced = true;
            record.insert(kCredit, c);
        }
        CnLoginInfo::instance()->setCredit(c);
    }
    if (replaced)
        m_rows[index] = row;
}

std::optional<RightMenuModel::CityChange> RightMenuModel::reloadInfoByCityConfig(const QString& city)
{
    // An empty or unchanged city gives nothing and leaves every row and flag alone.
    if (city.isEmpty() || city == m_currentCity)
        return std::nullopt;
    m_currentCity = city;
    const std::optional<QVariantMap> stored = record();
    const QVariantMap switches = cityValue();
    CityChange change;
    // Only the activation row can come or go with the city; the other rows and their marks stay.
    const int existing = MenuRowRecord::indexOfType(m_rows, kActivation);
    if (switches.value(CityConfigHelper::kActiveCode).toBool()) {
        m_hasActiveCode = markOf(stored, kActiveCodeUpdate);
        if (existing < 0) {
            const int assistant = MenuRowRecord::indexOfType(m_rows, kAssistant);
            // The activation row goes just before the assistant row, as rebuild orders them, or at
            // the end without one: with history, level, credit, assistant and share it lands at
            // index 3.
            const int at = assistant < 0 ? int(m_rows.size()) : assistant;
            m_rows.insert(at, activationRow(stored));
            // The index lets the menu update just that table row; both fields stay empty when the
            // row was already right for the city.
            change.inserted = at;
        }
    } else {
        m_hasActiveCode = false;
        if (existing >= 0) {
            m_rows.removeAt(existing);
            change.removed = existing;
        }
    }
    applyRecommendSwitch(switches, stored);
    return change;
}

void RightMenuModel::clickCell(int index)
{
    // The record is read before the index is checked, so a stored mark is cleared even when the
    // row's own mark was already off.
    std::optional<QVariantMap> stored = record();
    if (index >= 0 && index < m_rows.size()) {
        const QVariantMap row = m_rows.at(index).toMap();
        // Every clicked row loses its row mark; only the level, credit and activation rows also
        // have a stored mark and a flag to clear.
        m_rows[index] = MenuRowRecord::with(row, MenuRowRecord::kIsUpdate, false);
        const QString type = row.value(MenuRowRecord::kType).toString();
        QString key;
        if (type == kExtremeUser) {
            key = kLevelUpdate;
            m_hasTitleUpdate = false;
        } else if (type == kIntegration) {
            key = kCreditUpdate;
            m_hasCreditUpdate = false;
        } else if (type == kActivation) {
            key = kActiveCodeUpdate;
            m_hasActiveCode = false;
        }
        if (stored && !key.isEmpty()) {
            stored->insert(key, 0);
            storeRecord(*stored);
        }
    } else if (index == m_rows.size()) {
        if (stored) {
            stored->insert(kRecommendUpdate, 0);
            storeRecord(*stored);
        }
        m_hasRecommomd = false;
    }
}

} // namespace lantu
