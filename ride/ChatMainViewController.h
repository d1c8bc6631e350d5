#pragma once

#include "foundation/ui/BaseViewController.h"

#include <memory>

namespace lantu {

class HistroyList;

// The conversation of one order, opened here for the assistant conversation from the right side menu. For
// now an empty screen with its title and back button that keeps what it is given; the conversation comes
// with the trip screens. Pushed by the home screen, owned by its navigation.
class ChatMainViewController final : public BaseViewController
{
    Q_OBJECT
public:
    explicit ChatMainViewController(QWidget* parent = nullptr);
    std::shared_ptr<HistroyList> histroyListItem() const { return m_histroyListItem; }
    void setHistroyListItem(const std::shared_ptr<HistroyList>& item) { m_histroyListItem = item; }
    bool isNewRoom() const { return m_isNewRoom; }
    void setIsNewRoom(bool isNewRoom) { m_isNewRoom = isNewRoom; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<HistroyList> m_histroyListItem;
    bool m_isNewRoom = false;
};

} // namespace lantu
