#pragma once

#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QPointer>

namespace lantu {

// Asks the passenger for a nickname and sends it to the service (command 20002). In its first-time form,
// pushed by the sign-in screen for a new passenger or presented for a passenger without a name, a
// successful name completes the sign-in: the screen closes the modal flow that holds it and announces the
// signed-in state. In its change form it pops itself. The keyboard's return key confirms as the button does.
//
// Owned by the navigation controller that shows it; main thread.
class NameViewController final : public BaseViewController
{
    Q_OBJECT
public:
    static inline const QString kPageName = QStringLiteral("NameViewController");

    explicit NameViewController(QWidget* parent = nullptr);

    // True for the first-time nickname after a sign-in; false (from creation) for a change.
    bool isSetName() const { return m_isSetName; }
    void setIsSetName(bool isSetName) { m_isSetName = isSetName; }

    Label* hintLabel() const { return m_hintLabel; }
    CnTextField* nameTextField() const { return m_nameTextField; }
    Button* actionButton() const { return m_actionButton; }

    void buttonPressed();
    bool textFieldShouldReturn();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;

protected:
    void viewDidLoad() override;

private:
    void buildViews();

    bool m_isSetName = false;
    QPointer<Label> m_hintLabel;
    QPointer<CnTextField> m_nameTextField;
    QPointer<Button> m_actionButton;
};

} // namespace lantu
