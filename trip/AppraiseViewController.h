#pragma once

#include "app/StoreOperations.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/DelegatePointer.h"
#include "platform/views/AlertView.h"
#include "trip/AppraiseCallBackDelegate.h"
#include "trip/AppraiseConfirm.h"
#include "trip/AppraiseRules.h"

#include <QPointer>

#include <functional>
#include <memory>

class QListView;
class QPlainTextEdit;
class QStringListModel;

namespace lantu {

class AppraiseItemTableViewCell;
class HistroyList;
class ImageView;
class Label;

// The rating of the driver after a ride, or of why the ride did not take place: one reason of the mode's
// list and an optional remark, sent as 30009 and, once the service agrees, stored in the order's row. Opened
// from the conversation (or directly in tests and the gallery); with isNewRoom it ends at the home screen
// with CnCommentFinished, otherwise back where it came from. Main thread only.
class AppraiseViewController final : public BaseViewController, public AlertViewDelegate
{
    Q_OBJECT
public:
    struct Services
    {
        QPointer<StoreOperations> store;
        std::function<QString()> userId;
        std::function<void()> gotoHomeView;
    };

    static constexpr int kBreachAlertTag = 1;
    static inline const QSizeF kRemarkBoxSize { 296, 80 };

    AppraiseViewController(int isComplete, const std::shared_ptr<HistroyList>& item, int isNewRoom,
        AppraiseCallBackDelegate* delegate, QWidget* parent = nullptr);
    AppraiseViewController(int isComplete, const std::shared_ptr<HistroyList>& item, int isNewRoom,
        AppraiseCallBackDelegate* delegate, const Services& services, QWidget* parent = nullptr);
    ~AppraiseViewController() override;
    Q_DISABLE_COPY_MOVE(AppraiseViewController)

    static Services applicationServices();

    // 1: the passenger was picked up (the driver's rating); 0: the ride did not take place.
    int isComplete() const { return m_isComplete; }
    AppraiseCallBackDelegate* delegate() const { return m_delegateAppraise.get(); }
    int selectedReasonCode() const { return m_selReasonIndex; }
    void selectReasonAt(int row);
    QPlainTextEdit* remarkBox() const { return m_tvRemark; }
    QListView* tableView() const { return m_tableView; }
    bool isClickedOk() const { return m_confirm.isBusy(); }

    void btnOK();
    void btnBack();
    void finish(const QString& message);
    void keyboardDidShow(int keyboardHeight);
    void keyboardDidHide();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void send();

    int m_isComplete;
    std::shared_ptr<HistroyList> m_histroyListItem;
    int m_isNewRoom;
    DelegatePointer<AppraiseCallBackDelegate> m_delegateAppraise;
    Services m_services;
    QList<AppraiseRules::Reason> m_tablesource;
    int m_selReasonIndex = 0;
    AppraiseConfirm m_confirm;
    QListView* m_tableView = nullptr;
    QStringListModel* m_reasonModel = nullptr;
    AppraiseItemTableViewCell* m_cell = nullptr;
    QPlainTextEdit* m_tvRemark = nullptr;
    Label* m_lbRemark = nullptr;
    int m_restY = 0;
    bool m_lifted = false;
};

} // namespace lantu
