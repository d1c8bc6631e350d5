#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The rules of the home screen's left side menu without its widgets: the five fixed rows (account, quick
// call, ride guide, rating, about), their new-item marks (the quick call until its first tap, per user; the
// about row while a newer version is known) and what a tap does. The menu (HomeLeftViewController) owns one
// and shows what it holds. Main thread only.
class LeftMenuModel final
{
public:
    static constexpr int kAccountRow = 0;
    static constexpr int kQuickCallRow = 1;
    static constexpr int kAboutRow = 4;

    // What the menu reads at creation.
    struct Start
    {
        QString uid;
        std::optional<QVariantMap> person;
        QString nick;
        QString versionString;
        QString versionUrl;
    };

    // What a tap on a row asks of the menu.
    struct Tap
    {
        bool showUpdateAlert = false;
        QString report; // the type to report, empty for none
    };

    explicit LeftMenuModel(const Start& start);
    Q_DISABLE_COPY_MOVE(LeftMenuModel)

    const QVariantList& rows() const { return m_rows; }
    bool hasUpdateQuick() const { return m_hasUpdateQuick; }
    bool hasUpdateSoft() const { return m_hasUpdateSoft; }
    bool hasUpdate() const { return m_hasUpdateQuick || m_hasUpdateSoft; }

    // A tap on a row. The quick-call row remembers, on every tap, that its news was seen.
    Tap tap(int index);
    // Clears a row's new-item mark; false for an index past the rows.
    bool clickCell(int index);
    // A newer version became known; true when the about row became marked.
    bool hasSoftWareUpdate(const QString& versionString);
    // The passenger's name from the passenger record; true when the account row changed.
    bool setAccount(const std::optional<QVariantMap>& person);

    static QString quickCallSeenKey(const QString& uid);

private:
    static QString accountTitle(const Start& start);

    QString m_uid;
    QVariantList m_rows;
    bool m_hasUpdateQuick = false;
    bool m_hasUpdateSoft = false;
};

} // namespace lantu
