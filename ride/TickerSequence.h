#pragma once

#include <QtGlobal>

#include <optional>

namespace lantu {

// The order of the home ticker's items: every advertisement, then every text, then round again; an
// advertisement stays for its interval, a text for 4 seconds, each after a 0.7-second slide. A single item
// shown once stays without sliding again. The screen owns it, slides its two labels and counts the
// advertisements. Main thread only.
class TickerSequence final
{
public:
    static constexpr qint64 kSlideMs = 700;
    static constexpr qint64 kTextMs = 4000;

    struct Item
    {
        bool advertisement = false;
        // Within the advertisements or within the texts.
        int index = 0;
        // The first text after the advertisements: pending steps are cancelled before it comes.
        bool firstText = false;
    };

    // 1-based position of the item shown last, in all advertisements followed by all texts; 0 before the
    // first step.
    int infoIndex() const { return m_infoIndex; }
    // The next item, or nothing when there is none or a single one is already on show.
    std::optional<Item> next(int advertisements, int texts);
    // The advertisement on show, if the current item is one.
    std::optional<int> currentAdvertisement(int advertisements) const;

private:
    int m_infoIndex = 0;
};

} // namespace lantu
