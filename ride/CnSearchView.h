#pragma once

#include "foundation/ui/CnTextField.h"
#include "platform/DelegatePointer.h"
#include "platform/map/MapSearch.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/PickerView.h"
#include "platform/views/PickerViewDelegate.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "ride/SearchLocationDelegate.h"
#include "ride/SearchPanelRules.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <memory>

namespace lantu {

struct Notification;

// The full-screen address search panel: the passenger types a keyword, the map kit's place search answers
// with the places of the chosen city, and a chosen row goes to the delegate. Type 1 chooses the pick-up
// (a city button with its picker, and "取消"); type 0 a quick-call place ("返回", and "确定", which also
// takes the typed text as a place), with an optional tip for the slot. Only the answer to the latest
// keyword fills the list. Its rules live in SearchPanelRules. Made by its owner, which adds it to its
// navigation view, slides it in and out and owns it; the delegate is held without ownership. Main thread.
class CnSearchView final : public QWidget,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public PickerViewDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 55;
    static constexpr qint64 kPickerSlideMs = 200;
    static constexpr qint64 kTipFadeMs = 500;

    CnSearchView(const QRect& frame, bool showCity, bool showTip, int type, QWidget* parent = nullptr);
    ~CnSearchView() override;

    void setSearch_delegate(SearchLocationDelegate* delegate) { m_searchDelegate = delegate; }
    SearchLocationDelegate* search_delegate() const { return m_searchDelegate.get(); }
    void setArrayCity(const QVariantList& cities);
    void setCurrentLocation(const QString& text);
    void setShowQuickTip(bool show);
    void setSel_index(int index);
    void setSelCity(const QString& city);
    void show();
    void hideSearch();
    void showCityList();
    void finishSelectPickView();
    void finishSelectNoCity();
    void textFieldTextDidChange(const Notification& notification);

    int searchType() const { return m_searchType; }
    int sel_index() const { return m_selIndex; }
    QString selCity() const { return m_selCity; }
    QString currentLocation() const { return m_currentLocation; }
    bool showQuickTip() const { return m_showQuickTip; }
    const QVariantList& marrayLocation() const { return m_marrayLocation; }
    CnTextField* ctfKey() const { return m_ctfKey; }
    Button* btnCity() const { return m_btnCity; }
    Label* lbCity() const { return m_lbCity; }
    Button* btnCancle() const { return m_btnCancle; }
    Button* btnBack() const { return m_btnBack; }
    TableView* tbvLocation() const { return m_tbvLocation; }
    QWidget* viewTip() const { return m_viewTip; }
    Label* lbTip() const { return m_lbTip; }
    PickerView* pickvCity() const { return m_pickvCity; }
    QWidget* viewBar() const { return m_viewBar; }
    MapSearch* search() const { return m_search; }

    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    int numberOfComponentsInPickerView(PickerView* pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component) override;
    PickerRow pickerViewRowForComponent(PickerView* pickerView, int row, int component) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initView(bool showCity);
    void initPickUpHeader(bool showCity, int y0);
    void initQuickCallHeader(int y0);
    void initTip(int top);
    void makePicker();
    void slidePicker(bool shown, qint64 durationMs);
    void searchKeyword(const QString& text);
    void showRows(const QVariantList& rows);
    void handOver(const std::optional<QVariantMap>& place);
    void releaseSearch();
    void setTipShown(bool shown);

    int m_searchType = 0;
    bool m_showQuickTip = false;
    int m_selIndex = 0;
    QString m_selCity;
    QString m_currentLocation;
    QVariantList m_arrayCity;
    QVariantList m_marrayLocation;
    DelegatePointer<SearchLocationDelegate> m_searchDelegate;
    SearchPanelRules m_rules;
    QPointer<MapSearch> m_search;
    QPointer<CnTextField> m_ctfKey;
    QPointer<Button> m_btnCity;
    QPointer<Label> m_lbCity;
    QPointer<Button> m_btnCancle;
    QPointer<Button> m_btnBack;
    QPointer<TableView> m_tbvLocation;
    QPointer<QWidget> m_viewTip;
    QPointer<Label> m_lbTip;
    QPointer<PickerView> m_pickvCity;
    QPointer<QWidget> m_viewBar;
    Animation m_pickerAnimation;
    Animation m_tipAnimation;
    bool m_observing = false;
};

} // namespace lantu
