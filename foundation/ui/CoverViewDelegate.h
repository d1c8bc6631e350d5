#pragma once

namespace lantu {

// What a hint cover tells the screen that laid it over the window. Optional.
class CoverViewDelegate
{
public:
    virtual ~CoverViewDelegate() = default;

    // The passenger tapped the cover; it is taken away right after.
    virtual void touchCoverView() { }

protected:
    CoverViewDelegate() = default;
};

} // namespace lantu
