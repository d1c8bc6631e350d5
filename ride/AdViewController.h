#pragma once

#include "foundation/ui/BaseViewController.h"

#include <QString>
#include <QUrl>

namespace lantu {

// The page of an advertisement, opened from the home screen's ticker with the advertisement's text as its
// title and its page address. So far the screen's frame only: the title ("岚途推广" when none is given) and
// back; the web page itself comes with the advertisement screens. Pushed by its opener into the opener's
// navigation, which owns it. Main thread only.
class AdViewController final : public BaseViewController
{
    Q_OBJECT
public:
    AdViewController(const QString& title, const QUrl& url, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(AdViewController)

    QString titleString() const { return m_title; }
    QUrl url() const { return m_url; }

protected:
    void viewDidLoad() override;

private:
    QString m_title;
    QUrl m_url;
};

} // namespace lantu
