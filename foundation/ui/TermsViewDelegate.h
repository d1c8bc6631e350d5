#pragma once

namespace lantu {

// What the web page screen tells the screen that opened it. Optional.
class TermsViewDelegate
{
public:
    virtual ~TermsViewDelegate() = default;

    // The passenger closed the page screen through its back button.
    virtual void goBack() { }

protected:
    TermsViewDelegate() = default;
};

} // namespace lantu
