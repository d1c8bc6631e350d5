#pragma once

#include "app/OrderDelegate.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/TwinLabelToggle.h"
#include "platform/views/AlertView.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/PickerView.h"
#include "platform/views/PickerViewDelegate.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "ride/BookingClock.h"
#include "ride/PinFromLocationCellDelegate.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lantu {

class MapSearch;
struct Notification;

// The publishing screen, the second step of a ride request: the passenger names the destination (typed,
// suggested, remembered or one of the city's popular destinations), chooses the time (now, or a booked
// ten-minute slot on a picker), adds a tip and chooses carpooling, and publishes; an accepted request opens
// the waiting screen. A spoken request (mode 2) hides the address fields and carries the clip recorded on
// the home screen; booking a time turns it into a typed request. When the published request later expires
// without a driver, the screen offers to publish it again.
//
// Its rules live in plain classes: BookingClock (picker rows and the request's time), PublishOptions (tip
// and options), PublishRequest (checks, keys, commands, replies and failures) and DestinationMemory
// (remembered and popular destinations). The home screen pushes it and shares its pick-up history list
// with it (the same list: pins and publications change what the home screen shows). It owns its views,
// search service, picker and alerts. Main thread only.
//
// One header; the code is split by concern: DestinationViewController.cpp (set-up, layout, life cycle,
// keyboard), _Time (time buttons, picker, voice-to-text), _Options (tip, carpool, hint), _Publish
// (publishing, replies, failures, re-send) and _Addresses (fields, lists, pins, geocoding, destinations).
class DestinationViewController final : public BaseViewController,
                                        public OrderDelegate,
                                        public TableViewDataSource,
                                        public TableViewDelegate,
                                        public PickerViewDelegate,
                                        public PinFromLocationCellDelegate,
                                        public AlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kResendAlertTag = 184;
    static constexpr int kSkipTextOrderAlertTag = 185;
    static constexpr int kNextButtonFromBottom = 115;
    static constexpr int kHeadPanelRaise = 44;
    static constexpr qint64 kPanelSlideMs = 400;
    static constexpr qint64 kPanelReturnMs = 200;
    static constexpr qint64 kListFadeMs = 150;
    static constexpr qint64 kPickerSlideMs = 300;
    static constexpr qint64 kSkipTextOrderMs = 300;
    static constexpr int kPickerHolderHeight = 256;
    static constexpr qreal kRowHeight = 40;
    static constexpr int kHintMaxHeight = 50;
    static inline const QString kOrderModeKey = QStringLiteral("orderMode");
    static inline const QString kPageName = QStringLiteral("DestinationViewController");

    // What the screen takes from the application: the service's client configuration (nothing when none
    // was received yet), and the way home every jump home takes (the application's gotoHomeView: the home
    // navigation at its root, what is presented over it dismissed, the bar as the home screen shows it).
    struct AppContext
    {
        std::optional<QVariantMap> clientConfig;
        std::function<void()> gotoHomeView;
    };
    using ContextSource = std::function<AppContext()>;

    // The pick-up text, the request mode (1 text, 2 voice), the home screen's pick-up history list (shared),
    // the pick-up's city and the history entry chosen as pick-up.
    DestinationViewController(const QString& fromAddress, int type, std::shared_ptr<QVariantList> historyList,
        const QString& city, const std::optional<QVariantMap>& chooseFromDic);
    ~DestinationViewController() override;

    // The destination to pre-fill in text mode; read once, at set-up.
    void setToAddress(const QString& toAddress) { m_toAddress = toAddress; }
    // Where the client configuration and the way home come from (the application object by default).
    void setContextSource(ContextSource source) { m_contextSource = std::move(source); }

    // Life cycle and the keyboard (DestinationViewController.cpp).
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void orderDidFinished() override;
    void backgroundTaped(const QPoint& pointInHeadPanel);
    void hideKeyBoard();

    // Time (DestinationViewController_Time.cpp).
    void chooseImmediatCallTaxi(QObject* sender);
    void chooseDateCallTaxi(QObject* sender);
    void showPicker(bool show);
    void finishPicker();
    void adjustRows();
    void skipTextOrder();
    int numberOfComponentsInPickerView(PickerView* pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component) override;
    PickerRow pickerViewRowForComponent(PickerView* pickerView, int row, int component) override;
    void pickerViewDidSelectRowInComponent(PickerView* pickerView, int row, int component) override;

    // Tip, carpool and hint (DestinationViewController_Options.cpp).
    void setTips(int tips);
    void addTipsPressed();
    void resetButtonPressed();
    void isCarpoolEnable();
    void setWarntipView(const QVariant& text);

    // Publishing (DestinationViewController_Publish.cpp).
    void gotoNext(QObject* sender);
    void pulishOrder(bool immediate);
    void uploadFromTo();
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    void orderDidExpired() override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

    // Addresses and lists (DestinationViewController_Addresses.cpp).
    void useDestTable();
    void usePoiTable();
    void showListTable(bool show, bool animated);
    void saveDestination();
    void geocodeDestination();
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, int row) override;
    qreal tableViewHeightForRowAtIndexPath(TableView* tableView, int row) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, int row) override;
    void setPinIndex(bool pin, int index) override;

    // Views and state, for tests and the gallery.
    QWidget* headBackView() const { return m_headBackView; }
    CnTextField* startTextField() const { return m_startTextField; }
    CnTextField* destTextField() const { return m_destTextField; }
    TableView* destTableView() const { return m_destTableView; }
    Button* immediateCallBtn() const { return m_immediateCallBtn; }
    Button* dateCallBtn() const { return m_dateCallBtn; }
    QWidget* configPannel() const { return m_configPannel; }
    QWidget* pricePannel() const { return m_pricePannel; }
    QWidget* pinPannel() const { return m_pinPannel; }
    QWidget* sepratorView() const { return m_sepratorView; }
    Label* tipsLabel() const { return m_tipsLabel; }
    Button* moneyButton() const { return m_moneyButton; }
    Button* cancelTwo() const { return m_cancelTwo; }
    QWidget* noticePannel() const { return m_noticePannel; }
    Label* noticeLabel() const { return m_noticeLabel; }
    Button* nextButton() const { return m_nextButton; }
    ImageView* bottomImgView() const { return m_bottomImgView; }
    TwinLabelToggle* carpoolSwitch() const { return m_switch; }
    PickerView* picker() const { return m_picker; }
    QWidget* pickerHolder() const { return m_pickerHolder; }
    AlertView* openAlert() const { return m_alert; }
    int type() const { return m_type; }
    int tips() const { return m_tips; }
    int addStep() const { return m_addStep; }
    double timeAfter() const { return m_timeAfter; }
    bool isDateOrder() const { return m_isDateOrder; }
    int textIndex() const { return m_textIndex; }
    bool isEditFromLocation() const { return m_isEditFromLocation; }
    QVariantList showList() const { return listRows(); }
    QVariantList destLocal() const { return m_destLocal; }
    QStringList destList() const { return m_destList; }
    std::optional<QVariantMap> chooseFromDic() const { return m_chooseFromDic; }
    bool isPublishing() const { return m_publishing != nullptr; }

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up and layout (DestinationViewController.cpp).
    void buildHeadPanel();
    void buildTimeButtons();
    void buildOptionsPanel();
    void buildNoticePanel();
    void buildNextButton();
    void arrangeOptions(const QVariantMap& clientConfig);
    void layOutVoiceMode();
    void moveControlsBy(int dy);
    void slideHeadPanel(int y, qint64 durationMs);
    void endListEditing();
    AppContext context() const;
    void showAlert(AlertView* alert);

    // Time helpers (DestinationViewController_Time.cpp).
    void initDate();
    void createPicker();
    void setDateCallTime();
    void setTimeButtonLooks();
    QDateTime currentTime() const;
    BookingClock::Rows selectedRows() const;
    BookingClock::Adjusted restingWheels() const;

    // Option helpers (DestinationViewController_Options.cpp).
    void setUpOptions(const QVariantMap& clientConfig);

    // Publishing helpers (DestinationViewController_Publish.cpp).
    void published(const QVariantMap& data);
    void publishFailed(const Error& error);
    void hidePublishingHud();

    // Address helpers (DestinationViewController_Addresses.cpp).
    void requestPopularDestinations();
    void initDestTable();
    void popularDestinationsReceived(const QVariantMap& data);
    void popularDestinationsFailed();
    void textFieldDidBeginEditing(CnTextField* field);
    void textFieldShouldReturn(CnTextField* field);
    void textFieldDidEndEditing(CnTextField* field);
    void textFieldDidChange(const Notification& notification);
    void textfieldValueChanged(const Notification& notification);
    void searchSuggestions(const QString& text);
    void setDestinationPosition(std::optional<QGeoCoordinate> point);
    void forgetDestinationPosition();
    void reloadList();
    void fitListToRows();
    const QVariantList& listRows() const;

    // Given at creation.
    QString m_fromAddress;
    int m_type = 1;
    std::shared_ptr<QVariantList> m_historyList;
    QString m_city;
    std::optional<QVariantMap> m_chooseFromDic;
    QString m_toAddress;
    ContextSource m_contextSource;

    // Views of the layout.
    QPointer<QWidget> m_headBackView;
    QPointer<ImageView> m_headBgView;
    QPointer<CnTextField> m_startTextField;
    QPointer<CnTextField> m_destTextField;
    QPointer<TableView> m_destTableView;
    QPointer<Button> m_immediateCallBtn;
    QPointer<Button> m_dateCallBtn;
    QPointer<QWidget> m_configPannel;
    QPointer<ImageView> m_configPannelBg;
    QPointer<QWidget> m_pricePannel;
    QPointer<QWidget> m_pinPannel;
    QPointer<ImageView> m_sepratorView;
    QPointer<Label> m_tipsLabel;
    QPointer<Button> m_moneyButton;
    QPointer<Button> m_cancelTwo;
    QPointer<QWidget> m_noticePannel;
    QPointer<ImageView> m_noticeBg;
    QPointer<ImageView> m_noticeIcon;
    QPointer<Label> m_noticeLabel;
    QPointer<Button> m_nextButton;
    QPointer<ImageView> m_bottomImgView;
    QPointer<TwinLabelToggle> m_switch;
    Animation m_headSlide;
    Animation m_listFade;

    // Time.
    double m_timeAfter = BookingClock::kImmediateSeconds;
    bool m_isDateOrder = false;
    QDateTime m_now;
    QDateTime m_refTime;
    // The picker's first selectable rows and its selection as last adjusted, which the rows' looks follow.
    BookingClock::Adjusted m_wheel;
    // The rows the wheels rest on, or are on their way to from code: what differs from them is the passenger's turn.
    BookingClock::Rows m_wheelRows;
    QStringList m_dayArray;
    QStringList m_hourArray;
    QStringList m_minuteArray;
    QPointer<PickerView> m_picker;
    QPointer<QWidget> m_pickerHolder;
    QPointer<QWidget> m_coverView;
    Animation m_pickerSlide;
    Animation m_modeSlide;

    // Tip and carpool.
    int m_tips = 0;
    int m_addStep = 5;
    int m_isCarpoolEnable = 0;

    // Publishing: the pending publication (its replies alone end the HUD) and the one open alert.
    CnAPIRequest* m_publishing = nullptr;
    QPointer<AlertView> m_alert;

    // Addresses and lists.
    QStringList m_destList;
    QVariantList m_destLocal;
    QVariantList m_showList;
    QStringList m_poiList;
    int m_textIndex = 0;
    bool m_needSearchPoi = false;
    bool m_useDestTable = false;
    bool m_isEditFromLocation = false;
    bool m_listStale = false;
    QString m_streatDetail;
    QPointer<MapSearch> m_search;
    CnAPIRequest* m_destListRequest = nullptr;
    // Only the latest geocoding and the latest suggestion search count.
    quint64 m_geocodeSequence = 0;
    quint64 m_suggestionSequence = 0;
};

} // namespace lantu
