/*
 * Builds the five side-menu rows from the start data and keeps their new-item marks in step with
 * two flags. Each row is a MenuRowRecord map, replaced whole when a field changes. tap turns a row
 * index into what the menu should do, and for the quick-call row it stores a per-user key in
 * UserDefaults and clears the mark through clickCell. hasSoftWareUpdate and setAccount later
 * change the about and account rows.
 */
#include "ride/LeftMenuModel.h"

#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ride/MenuRowRecord.h"

namespace lantu {

namespace {

const QString kName = QStringLiteral("name");

} // namespace

LeftMenuModel::LeftMenuModel(const Start& start)
    : m_uid(start.uid)
{
    // The quick-call row is marked until this user's key exists, whatever value the key holds.
    m_hasUpdateQuick = !UserDefaults::standardUserDefaults()->contains(quickCallSeenKey(m_uid));
    // The about row is marked only when there is a user, a version string and a link.
    m_hasUpdateSoft = !m_uid.isEmpty() && !start.versionString.isEmpty() && !start.versionUrl.isEmpty();
    m_rows = {
        MenuRowRecord::make(
            QStringLiteral("account"), QStringLiteral("setting_ico_account.png"), accountTitle(start), false),
        MenuRowRecord::make(QStringLiteral("call_taxi"), QStringLiteral("setting_ico_car.png"),
            Localization::text("一键打车"), m_hasUpdateQuick),
        MenuRowRecord::make(QStringLiteral("call_raider"), QStringLiteral("setting_ico_flag.png"),
            Localization::text("打车攻略"), false),
        MenuRowRecord::make(
            QStringLiteral("score"), QStringLiteral("setting_ico_score.png"), Localization::text("给我们评分"), false),
        MenuRowRecord::make(QStringLiteral("about"), QStringLiteral("setting_ico_about.png"),
            Localization::text("关于软件"), m_hasUpdateSoft),
    };
}

QString LeftMenuModel::accountTitle(const Start& start)
{
    if (start.uid.isEmpty())
        return Localization::text("未登录");
    // A missing record or an empty name falls back to the nickname.
    const QString name = start.person ? start.person->value(kName).toString() : QString();
    return name.isEmpty() ? start.nick : name;
}

QString LeftMenuModel::quickCallSeenKey(const QString& uid)
{
    return uid + QStringLiteral("_QucikCallTaxiShowNew");
}

LeftMenuModel::Tap LeftMenuModel::tap(int index)
{
    // An index outside the rows gives an empty Tap, with no alert and nothing to report.
    if (index < 0 || index >= m_rows.size())
        return {};
    // A marked about row only asks for the update alert; its mark stays and nothing is reported.
    if (index == kAboutRow && m_rows.at(index).toMap().value(MenuRowRecord::kIsUpdate).toBool())
        return { .showUpdateAlert = true };
    // The seen flag is stored for this user before the mark is cleared, so the mark stays gone on
    // the next start.
    if (index == kQuickCallRow) {
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        defaults->setObjectForKey(true, quickCallSeenKey(m_uid));
        defaults->synchronize();
        clickCell(kQuickCallRow);
    }
    return { .report = m_rows.at(index).toMap().value(MenuRowRecord::kType).toString() };
}

bool LeftMenuModel::clickCell(int index)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    const QVariantMap row = m_rows.at(index).toMap();
    // The row is replaced with an updated copy rather than edited in place.
    m_rows[index] = MenuRowRecord::with(row, MenuRowRecord::kIsUpdate, false);
    const QString type = row.value(MenuRowRecord::kType).toString();
    if (type == QLatin1String("about"))
        m_hasUpdateSoft = false;
    else if (type == QLatin1String("call_taxi"))
        m_hasUpdateQuick = false;
    return true;
}

bool LeftMenuModel::hasSoftWareUpdate(const QString& versionString)
{
    // Nothing changes for an empty version, an about row that is already marked, or too few rows.
    if (versionString.isEmpty() || m_hasUpdateSoft || m_rows.size() <= kAboutRow)
        return false;
    m_rows[kAboutRow] = MenuRowRecord::with(m_rows.at(kAboutRow).toMap(), MenuRowRecord::kIsUpdate, true);
    m_hasUpdateSoft = true;
    return true;
}

bool LeftMenuModel::setAccount(const std::optional<QVariantMap>& person)
{
    const QString name = person ? person->value(kName).toString() : QString();
    // An empty name leaves the row as it was, and the empty-rows check guards the write to row 0.
    if (name.isEmpty() || m_rows.isEmpty())
        return false;
    m_rows[kAccountRow] = MenuRowRecord::with(m_rows.at(kAccountRow).toMap(), MenuRowRecord::kText, name);
    return true;
}

} // namespace lantu
