#pragma once

namespace lantu {

// What a press area tells its owner. Every operation is optional. A press selects the area only for a
// delegate that takes the start of presses, which it says by answering respondsToStartPanOnButton() with
// true whenever it overrides startPanOnButton().
class PanButtonViewDelegate
{
public:
    virtual ~PanButtonViewDelegate() = default;

    virtual bool respondsToStartPanOnButton() const { return false; }
    virtual void startPanOnButton() { }
    // The finger lifted within the tolerance.
    virtual void endPanOnButton() { }
    // The finger went further out than the tolerance.
    virtual void canclePanOnButton() { }

protected:
    PanButtonViewDelegate() = default;
};

} // namespace lantu
