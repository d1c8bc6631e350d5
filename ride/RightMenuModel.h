#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The rules of the home screen's right side menu without its widgets: its rows built from the passenger's
// profile record ("<uid>_UserProfile" in the user defaults) and the city's switches, the six new-item marks,
// the one outstanding profile request, the merge of a received profile into the record and the rows, a
// change of city, the recommended-apps button's state and what a failed request asks for. The menu
// (HomeRightViewController) owns one; it asks the service and shows what this holds. Main thread only.
class RightMenuModel final
{
public:
    static constexpr int kVipPassengerType = 4;

    // Unread messages of the passenger's orders without the assistant conversation, and of the assistant.
    struct UnreadCounts
    {
        qint64 orders = 0;
        qint64 assistant = 0;
    };

    // What a row change of another city did to the rows.
    struct CityChange
    {
        std::optional<int> inserted;
        std::optional<int> removed;
    };

    enum class Failure {
        NetworkToast, // "网络异常，请检查"
        InvalidToken, // the application core signs the passenger out
        DroppedProfile, // a reply code to the profile request: a waiting profile is dropped silently
        Ignored,
    };

    RightMenuModel(const QString& uid, const QString& city);
    Q_DISABLE_COPY_MOVE(RightMenuModel)

    const QVariantList& rows() const { return m_rows; }
    QString currentCity() const { return m_currentCity; }
    void setCurrentCity(const QString& city) { m_currentCity = city; }
    bool hasUpdate() const;
    bool recommendMarked() const { return m_recommendMarked; }
    bool recommendShown() const { return m_recommendShown; }
    bool hasLastRequest() const { return m_hasLastRequest; }
    bool refreshNow() const { return m_refreshNow; }
    const std::optional<QVariantMap>& waitingProfile() const { return m_userProfile; }

    // Rebuilds every row from the record and the city's switches.
    void rebuild(const UnreadCounts& counts);
    // Puts the current unread counts into the history and assistant rows.
    void reloadMessage(const UnreadCounts& counts);
    // Whether a profile request is to be sent now: not without a user id, not while one is out.
    bool beginDownload(bool refreshNow);
    // A received profile ("result" of the reply) waits to be applied; answers whether to apply it now.
    bool receiveProfile(const QVariantMap& result);
    Failure fail(const Error& error);
    // Merges the waiting profile into the record and the rows; false when nothing was applied.
    bool applyProfile(const UnreadCounts& counts);
    // The switches of another city; nothing (and no change) for an empty or the same city.
    std::optional<CityChange> reloadInfoByCityConfig(const QString& city);
    // Clears a mark: a row's below the row count, the recommended-apps button's at the row count.
    void clickCell(int index);
    // The recommended-apps button's badge and visibility.
    void setRecommomd(bool marked, bool shown);

    static QString creditText(const QVariant& credit);
    static QString taxiCountText(qint64 count);

private:
    std::optional<QVariantMap> record() const;
    void storeRecord(const QVariantMap& record) const;
    QVariantMap cityValue() const;
    QVariantMap activationRow(const std::optional<QVariantMap>& record) const;
    void applyHistory(int index, const QVariantMap& profile, QVariantMap& record, const UnreadCounts& counts);
    void applyLevel(int index, const QVariantMap& profile, QVariantMap& record);
    void applyCredit(int index, const QVariantMap& profile, QVariantMap& record);
    void applyRecommendSwitch(const QVariantMap& switches, const std::optional<QVariantMap>& record);

    QString m_uid;
    QString m_currentCity;
    QVariantList m_rows;
    std::optional<QVariantMap> m_userProfile;
    bool m_refreshNow = false;
    bool m_hasLastRequest = false;
    bool m_hasTitleUpdate = false;
    bool m_hasCreditUpdate = false;
    bool m_hasActiveCode = false;
    bool m_hasRecommomd = false;
    bool m_hasOrderMsg = false;
    bool m_hasSystemMsg = false;
    bool m_recommendMarked = false;
    bool m_recommendShown = false;
};

} // namespace lantu
