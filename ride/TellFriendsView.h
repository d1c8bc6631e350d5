#pragma once

#include "platform/DelegatePointer.h"
#include "ride/TellFriendsViewDelegate.h"

#include <QRect>
#include <QWidget>

namespace lantu {

// The share panel, opened from the right side menu over the whole window. For now it shows nothing and
// only keeps its delegate (held without ownership), which its buttons will call; the panel comes with the
// promotion screens. pushTellFriendsView makes one over the key window, which owns it. Main thread.
class TellFriendsView final : public QWidget
{
    Q_OBJECT
public:
    explicit TellFriendsView(const QRect& bounds, QWidget* parent = nullptr);

    static TellFriendsView* pushTellFriendsView(const QRect& bounds);

    TellFriendsViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TellFriendsViewDelegate* delegate) { m_delegate = delegate; }

private:
    DelegatePointer<TellFriendsViewDelegate> m_delegate;
};

} // namespace lantu
