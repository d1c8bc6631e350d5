/*
 * Frames an advertisement page: it keeps the given title and address and, on load, sets the title
 * and a back button.
 */
#include "ride/AdViewController.h"

#include "foundation/CnHelper.h"
#include "platform/Localization.h"

namespace lantu {

AdViewController::AdViewController(const QString& title, const QUrl& url, QWidget* parent)
    : BaseViewController(parent)
    , m_title(title)
    , m_url(url)
{
}

void AdViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // A title CnHelper judges empty falls back to the promotion title.
    setTitleText(CnHelper::isEmpty(m_title) ? Localization::text("岚途推广") : m_title);
    setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
