#pragma once

#include <QtGlobal>

namespace lantu {

// Small rules of the home screen's set-up, kept apart from its views: how many rows the pick-up history
// list always shows, the request mode a start begins with, and when the pick-up field's edit button gives
// way to a long text. Never instantiated.
class HomeScreenRules final
{
public:
    enum OrderMode { TextMode = 1, VoiceMode = 2 };

    static constexpr int kTallScreenRows = 7;
    static constexpr int kShortScreenRows = 5;
    static constexpr int kOldSystemRows = 4;
    // A pick-up text wider than this (on one line, in the field's font) hides the edit button.
    static constexpr qreal kEditButtonTextWidth = 160;

    // 7 rows above 480 points of screen, else 5 from system version 6 on, else 4.
    static int minHistoryItemNum(int screenHeight, double systemVersion);
    // The stored mode when it is text or voice and voice requests are allowed; text otherwise.
    static int initialOrderMode(qint64 storedMode, bool voiceAllowed);
    static bool showsEditButton(qreal textWidth) { return textWidth <= kEditButtonTextWidth; }

private:
    HomeScreenRules() = delete;
};

} // namespace lantu
