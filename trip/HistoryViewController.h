#pragma once

#include "app/StoreOperations.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/views/AlertView.h"
#include "trip/FontTextMeasurer.h"
#include "trip/HistoryTableView.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace lantu {

class FetchedResultsController;
class HistoryListModel;
class HistroyList;
class HistroyTableCell;

// The order history: the signed-in passenger's accepted and booked orders, latest activity first, as a
// list that follows the store's changes row by row (HistoryListModel, drawn by HistroyTableCell). A row
// with a driver opens its conversation; a booking still waiting can be cancelled from its row (30002);
// in edit mode rows are deleted, on the service (30010) when they had a driver. The query is made when the
// view loads, afresh on every appearance and when a driver accepts an order. Pushed by whoever opens it; main
// thread only.
class HistoryViewController final : public BaseViewController, public AlertViewDelegate
{
    Q_OBJECT
public:
    // What the screen uses of the application core; by default the application object's.
    struct Services
    {
        QPointer<StoreOperations> store;
        std::function<QString()> userId;
        std::function<void(const QVariantMap&)> onDriverComing;
        std::function<void(const QString&)> getOrderStatusByHttp;
        std::function<BaseViewController*(const std::shared_ptr<HistroyList>&)> makeConversation;
    };

    static constexpr int kEmptyImageTag = 100;
    static constexpr int kEmptyLabelTag = 101;
    static constexpr int kCancelAlertTag = 1;

    explicit HistoryViewController(QWidget* parent = nullptr);
    HistoryViewController(const Services& services, QWidget* parent = nullptr);
    ~HistoryViewController() override;
    Q_DISABLE_COPY_MOVE(HistoryViewController)

    static Services applicationServices();

    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    QString orderId() const { return m_orderId; }

    HistoryTableView* tableView() const { return m_tableView; }
    HistoryListModel* model() const { return m_model; }
    HistroyTableCell* cell() const { return m_cell; }
    bool isEditing() const { return m_editing; }
    std::shared_ptr<HistroyList> cancelOrder() const { return m_cancelOrder; }

    void editAction();
    void checkHistoryEmpty();
    void onReceiveDriverCome();
    void selectRow(int row);
    void deleteRow(const std::shared_ptr<HistroyList>& order);
    void cancelBtnClicked(const std::shared_ptr<HistroyList>& order);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void cnNetworkEngineDataReceivedTagUserInfo(
        CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo) override;
    void cnNetworkEngineErrorTagUserInfo(
        CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag, const QVariantMap& userInfo) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadQuery();
    LocalStore* context() const;
    void removeFromStore(const std::shared_ptr<HistroyList>& order);
    void cancelFailed(const Error& error);
    void toast(const QString& text);

    Services m_services;
    QString m_orderId;
    HistoryTableView* m_tableView = nullptr;
    HistoryListModel* m_model = nullptr;
    HistroyTableCell* m_cell = nullptr;
    FontTextMeasurer m_measurer;
    QPointer<FetchedResultsController> m_fetchedResultsController;
    std::shared_ptr<HistroyList> m_cancelOrder;
    std::shared_ptr<HistroyList> m_closing;
    bool m_editing = false;
};

} // namespace lantu
