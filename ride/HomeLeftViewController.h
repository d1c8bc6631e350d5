#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/DelegatePointer.h"
#include "platform/views/AlertView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "ride/HomeLeftViewOperateDelegate.h"
#include "ride/LeftMenuModel.h"

#include <QPointer>

#include <memory>

namespace lantu {

class ImageView;
class TableView;

// The home screen's left side menu (settings and information), which lies under the home content and
// shows when the content slides right: the logo above five rows (account, quick call, ride guide, rating,
// about). It marks rows with news, tells the home screen whether any mark shows, answers a marked about row
// with the update alert itself and reports every other tap by the row's type. Its rules live in
// LeftMenuModel. Made by the home screen, its delegate (held without ownership), whenever a passenger signs
// in; owned by the home screen. Main thread.
class HomeLeftViewController final : public BaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public AlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kUpdateAlertTag = 1083;

    explicit HomeLeftViewController(HomeLeftViewOperateDelegate* delegate, QWidget* parent = nullptr);
    // A menu over given account and version values rather than the running app's.
    HomeLeftViewController(
        HomeLeftViewOperateDelegate* delegate, const LeftMenuModel::Start& start, QWidget* parent = nullptr);
    ~HomeLeftViewController() override;

    HomeLeftViewOperateDelegate* del_click() const { return m_delClick.get(); }
    const LeftMenuModel& model() const { return *m_model; }
    TableView* tbv_menu() const { return m_tbvMenu; }
    AlertView* alert_update() const { return m_alertUpdate; }

    void clickCell(int index);
    void setAccount(bool fromPersonInfo);
    void userNameSetComplete();
    void hasSoftWareUpdate();
    void cancelSelect();

    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initViews();
    void showUpdateAlert();
    void replaceRow(int index, bool animateDelete);
    void tellDelegate();
    void refreshVersion();
    static qreal rowHeight();
    static LeftMenuModel::Start startValues();

    DelegatePointer<HomeLeftViewOperateDelegate> m_delClick;
    std::unique_ptr<LeftMenuModel> m_model;
    QPointer<TableView> m_tbvMenu;
    QPointer<ImageView> m_imgvLogo;
    QPointer<AlertView> m_alertUpdate;
    LeftMenuModel::Start m_version;
    QString m_versionDescription;
};

} // namespace lantu
