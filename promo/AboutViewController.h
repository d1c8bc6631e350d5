#pragma once

#include "foundation/net/CnAPIRequest.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QPointer>

namespace lantu {

// The about screen: the app's version, and a button that asks the service whether a newer version exists
// for the passenger's city (command 10007). A different version is offered in an alert whose "升级" opens
// its web address; otherwise a toast says the app is up to date. While a check runs the button is busy and
// takes no touches; every answer and every failure makes it usable again. Owned by the navigation
// controller that shows it; main thread.
class AboutViewController final : public BaseViewController, public AlertViewDelegate
{
    Q_OBJECT
public:
    static inline const QString kPageName = QStringLiteral("AboutViewController");

    explicit AboutViewController(QWidget* parent = nullptr);

    QString currentCity() const { return m_currentCity; }
    void setCurrentCity(const QString& city) { m_currentCity = city; }
    QString versionUrl() const { return m_versionUrl; }

    Label* version() const { return m_version; }
    Button* refreshBtn() const { return m_refreshBtn; }
    ActivityIndicatorView* indicatorView() const { return m_indicatorView; }
    // The update alert while it is up.
    AlertView* updateAlert() const { return m_updateAlert; }
    bool isBusy() const;

    void checkUpdate();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    void buildViews();
    void showBusy();
    void showIdle();

    QString m_currentCity;
    QString m_versionUrl;
    QPointer<CnAPIRequest> m_checkTag;
    QPointer<Label> m_version;
    QPointer<Button> m_refreshBtn;
    QPointer<ActivityIndicatorView> m_indicatorView;
    QPointer<AlertView> m_updateAlert;
};

} // namespace lantu
