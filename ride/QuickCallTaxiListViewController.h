#pragma once

#include "foundation/ui/BaseViewController.h"
#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "ride/SearchLocationDelegate.h"

#include <QPointer>
#include <QVariantList>

namespace lantu {

class CnSearchView;
class TableView;

// The list of the quick call's three saved places (home, work, frequent place), opened from the left side
// menu with the current city. A tap on a row opens the address search panel for that type; the place
// chosen there (or nothing, when the passenger emptied a stored place) is stored, shown on the home
// screen's button of that type and uploaded. The panel is made at the first tap and kept in the navigation
// view until the screen goes. Pushed by the home screen and owned by its navigation; main thread.
class QuickCallTaxiListViewController final : public BaseViewController,
                                              public TableViewDataSource,
                                              public TableViewDelegate,
                                              public SearchLocationDelegate
{
    Q_OBJECT
public:
    static inline const QString kPageName = QStringLiteral("QuickCallTaxiListViewController");
    static constexpr int kRowHeight = 44;
    static constexpr int kTableHeight = 132;
    static constexpr int kBackgroundTag = 100;
    static constexpr qint64 kDeselectMs = 300;

    explicit QuickCallTaxiListViewController(QWidget* parent = nullptr);
    ~QuickCallTaxiListViewController() override;

    QString selCity() const { return m_selCity; }
    void setSelCity(const QString& city) { m_selCity = city; }
    TableView* tableView() const { return m_tableView; }
    const QVariantList& marrayCallTaxi() const { return m_marrayCallTaxi; }
    CnSearchView* searchView() const { return m_searchView; }

    void showSearchView(int type);

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void finishSelectPick(const QString& city) override;
    void finishSelectLocationSel_indexWithType(
        const std::optional<QVariantMap>& place, int selIndex, int type) override;
    void hideSearchView() override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void buildTable();
    void cancelSelect(int row);
    void reloadRow(int row);

    QString m_selCity;
    QVariantList m_marrayCallTaxi;
    QPointer<TableView> m_tableView;
    QPointer<CnSearchView> m_searchView;
    Animation m_searchSlide;
    Scheduler::Handle m_pendingDeselect = 0;
};

} // namespace lantu
