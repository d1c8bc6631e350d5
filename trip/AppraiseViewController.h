#pragma once

#include "foundation/ui/BaseViewController.h"

#include <QPointer>

#include <memory>

namespace lantu {

class AppraiseCallBackDelegate;
class HistroyList;

// The rating of a driver, opened from a conversation with whether the passenger got on board. For now an
// empty screen under its title that keeps what it was opened with; the rating itself comes with the order
// history. Pushed by the conversation; main thread only.
class AppraiseViewController final : public BaseViewController
{
    Q_OBJECT
public:
    AppraiseViewController(int onBoard, const std::shared_ptr<HistroyList>& item, bool isNewRoom,
        AppraiseCallBackDelegate* delegate, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(AppraiseViewController)

    int onBoard() const { return m_onBoard; }
    std::shared_ptr<HistroyList> histroyListItem() const { return m_item; }
    bool isNewRoom() const { return m_isNewRoom; }
    AppraiseCallBackDelegate* delegate() const { return m_delegate; }

protected:
    void viewDidLoad() override;

private:
    int m_onBoard;
    std::shared_ptr<HistroyList> m_item;
    bool m_isNewRoom;
    AppraiseCallBackDelegate* m_delegate;
};

} // namespace lantu
