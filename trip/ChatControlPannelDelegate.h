#pragma once

#include <QString>

namespace lantu {

class ChatControlView;

// What the conversation's input panel tells the conversation screen. Every operation is optional; main
// thread only.
class ChatControlPannelDelegate
{
public:
    virtual ~ChatControlPannelDelegate() = default;

    // The keyboard is about to rise to that height (points) or to hide, over that many seconds; the panel
    // moves itself right after.
    virtual void chatControlPannelKeyboardWillAppear(ChatControlView* panel, qreal height, double duration)
    {
        Q_UNUSED(panel)
        Q_UNUSED(height)
        Q_UNUSED(duration)
    }
    virtual void chatControlPannelKeyboardWillDisAppear(ChatControlView* panel, double duration)
    {
        Q_UNUSED(panel)
        Q_UNUSED(duration)
    }
    // The return key of the text field, with its text (which may be empty).
    virtual void chatControlPannelSendMessage(ChatControlView* panel, const QString& text)
    {
        Q_UNUSED(panel)
        Q_UNUSED(text)
    }
    virtual void chatControlPannelRecordDidStart(ChatControlView* panel) { Q_UNUSED(panel) }
    virtual void chatControlPannelRecordDidFinished(ChatControlView* panel) { Q_UNUSED(panel) }
    virtual void chatControlPannelMakeCall(ChatControlView* panel) { Q_UNUSED(panel) }
    // A picked picture was written to that path; landscape when its thumbnail is wider than high.
    virtual void chatControlPannelTakePhoto(ChatControlView* panel, const QString& path, bool landscape)
    {
        Q_UNUSED(panel)
        Q_UNUSED(path)
        Q_UNUSED(landscape)
    }
    // A picked file was no readable picture: nothing was stored.
    virtual void chatControlPannelPhotoUnreadable(ChatControlView* panel) { Q_UNUSED(panel) }

protected:
    ChatControlPannelDelegate() = default;
};

} // namespace lantu
