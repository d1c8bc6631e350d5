#include "foundation/ui/EngineWebPage.h"

// The one entry of the web engine module, looked up by name when the first web page opens.
extern "C" Q_DECL_EXPORT lantu::WebPage* lantu_create_web_page(
    QWidget* parent, const lantu::WebPage::Decision* decision)
{
    return new lantu::EngineWebPage(parent, decision ? *decision : lantu::WebPage::Decision());
}
