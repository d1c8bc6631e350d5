#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/DelegatePointer.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "ride/HomeRightViewOperateDelegate.h"
#include "ride/RecommomdButton.h"
#include "ride/RightMenuModel.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace lantu {

class TableView;

// The home screen's right side menu (the passenger's own items), which lies under the home content and
// shows when the content slides left: rides taken, level, points, the promotion code (in cities that
// offer it), the assistant conversation, telling a friend, and at the foot the recommended-apps button (in
// cities that offer it). Its figures come from the profile record, refreshed from the service (one request
// at a time); marks and unread counts show as badges and tell the home screen whether anything is new. Its
// rules live in RightMenuModel. Made by the home screen, its delegate (held without ownership), whenever a
// passenger signs in, with the city of the pick-up; owned by the home screen. Main thread.
class HomeRightViewController final : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    // Where the unread counts come from: the app's store unless replaced (tests, the gallery).
    using UnreadSource = std::function<RightMenuModel::UnreadCounts()>;

    HomeRightViewController(HomeRightViewOperateDelegate* delegate, const QString& city, QWidget* parent = nullptr);
    static void setUnreadSource(UnreadSource source);
    ~HomeRightViewController() override;

    HomeRightViewOperateDelegate* del_click() const { return m_delClick.get(); }
    QString current_city() const { return m_model->currentCity(); }
    void setCurrent_city(const QString& city) { m_model->setCurrentCity(city); }
    const RightMenuModel& model() const { return *m_model; }
    TableView* tbv_menu() const { return m_tbvMenu; }
    RecommomdButton* btnRecommomd() const { return m_btnRecommomd; }

    void initTableViewDataByUserdefault();
    void reloadMessage();
    // Asks for the passenger's profile; with refreshNow it is applied as soon as it arrives.
    void downloadUserProfile(bool refreshNow);
    void reloadUserProfileAndTableView();
    void reloadInfoByCityConfig(const QString& city);
    void setRecommomdIsShow(bool marked, bool shown);
    void onClickRecommomd();
    void clickCell(int index);
    void cancelSelect();

    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initViews();
    void tellDelegate();
    void reloadTable();
    static RightMenuModel::UnreadCounts unreadCounts();
    static qreal rowHeight();

    DelegatePointer<HomeRightViewOperateDelegate> m_delClick;
    std::unique_ptr<RightMenuModel> m_model;
    QPointer<TableView> m_tbvMenu;
    QPointer<RecommomdButton> m_btnRecommomd;
};

} // namespace lantu
