/*
 * Decides whether an overlap found by a screen check is intended, and why. A table pairs three
 * regular-expression patterns, for the picture's name, the finding's view and its cover, with a
 * reason text. reasonFor walks the table in order and returns the reason of the first row whose
 * three patterns all match, or an empty string when no row does. A pattern without ^ or $ may
 * match anywhere in its text, and an empty pattern sets no condition on its field.
 */
#include "tests/screens/IntendedOverlap.h"

#include <QRegularExpression>

namespace lantu {

namespace {

// One intended overlap: every pattern must match for the reason to apply.
struct Overlap
{
    // Patterns, matched anywhere in the picture's name, the view's description and the cover's description.
    const char* picture;
    const char* view;
    // Matched against the finding's view, the one whose reach was checked.
    const char* cover;
    // Matched against the finding's cover, the one standing over that view; "^$" only accepts an
    // empty cover description.
    const char* reason;
};

// Rows are tried top to bottom and the first full match wins, so a broad row shadows a narrower
// one below it. For example, picture "waiting_tip_panel_rising" with view
// "ImageView/WaitViewController" and a cover starting "Button '取消打车'" matches the "^waiting_" row
// first and gets the bottom-bar reason, never the half-way reason.
const Overlap kOverlaps[] = {
    { "", "", "^AlertView|in AlertView/", "An alert takes every tap until it is answered." },
    { "", "", "^ActionSheet|in ActionSheet/", "An action sheet takes every tap until an action or cancel is chosen." },
    { "", "", "^ProgressHud", "The progress HUD holds the screen while its request runs." },
    { "^(conversation_hint|widget_cover_view)$", "", "^CoverView",
        "The hint layer lies over the screen until tapped away." },
    { "^conversation_photo_preview$", "", "^ChatPhotoPreview",
        "The photo fills the window; a tap anywhere closes it." },
    { "^home_quick_call_count_down$", "", "^CountDownView",
        "The quick call's count-down covers the home screen until it ends or is cancelled." },
    { "^waiting_", "ImageView/WaitViewController$", "^Button '取消打车'",
        "The tip panel waits behind the bottom bar until it rises." },
    { "^waiting_tip_panel_rising$", "in (Button/)?ImageView/WaitViewController$",
        "^ImageView \\(0,\\d+ 320x60\\) in WaitViewController$",
        "Half-way up, the rising tip panel is still partly behind the bottom bar." },
    { "^home_voice_", "", "^QWidget .* in HomeViewController$",
        "The recorder's shade covers the home screen while a voice request is recorded or reviewed." },
    { "^conversation_accept_adv$", "", "in AcceptAdvView/",
        "The order-accepted card pops up over the map for a few seconds; a tap closes it." },
    { "^conversation_", "^Button \\((0,\\d+ 320x23|130,\\d+ 60x52)\\) in ChatMainViewController", "in ChatControlView/",
        "The lowered message list waits behind the input panel, its collapse strip with it." },
    { "^conversation_", "^Button \\(0,\\d+ 320x23\\) in ChatMainViewController",
        "^Button \\(130,\\d+ 60x52\\) in ChatMainViewController",
        "The collapse button sits on the middle of its strip; both lower the list." },
    { "^conversation_", "(ChatTableHeadView|ChatAdvView)/|^map pin",
        "in ChatTableView/ChatMainViewController|^Button \\(\\d+,\\d+ (320x23|60x52)\\) in ChatMainViewController",
        "The raised message list's dark holder covers the driver card, the map and the advert bar." },
    { "^conversation_", "^ChatTableView row", "^QPushButton .* in ChatTableView/ChatMainViewController$",
        "While the keyboard is up, a clear button over the list takes the tap that puts it away." },
    { "^conversation_rating_dropdown$", "in ChatTableHeadView/", "in ImageView/ChatMainViewController",
        "The rating drop-down opens over the driver card." },
    { "^conversation_", "^ChatTableView", "^QWidget .* in ChatControlView/",
        "The hold-to-talk button stands above the input panel, over the list's bottom margin." },
    { "^publish_(destinations|suggestions)$", "",
        "^TableView .* in DestinationViewController$|in "
        "(FromLocationTableViewCell/)?TableView/DestinationViewController$",
        "The destination list drops down over the form while a destination is typed." },
    { "^publish_picker", "", "^(PickerView|QWidget) .* in DestinationViewController$",
        "The time picker and its shade cover the form until a time is confirmed." },
    { "^home_history_open", "",
        "^FromLocationTableViewCell .* in TableView/HomeViewController$|"
        "in FromLocationTableViewCell/TableView/HomeViewController$",
        "The pick-up history opens over the map while the pick-up field is edited, its rows' pins over whatever line "
        "the ticker shows." },
    { "^quick_call_place_list_search$", "", "in CnSearchView/",
        "The address search panel covers the whole screen while a place is searched." },
    { "^search_pickup_city_picker$", "^TableView", "^PickerView",
        "The city picker rises over the results until a city is chosen." },
    { "^base_screen_head_view_tip_badges$", "^Label .* in Button/", "^ImageView \\(\\d+,\\d+ 15x15\\)",
        "A tip badge sits over its button's top corner, over the end of a title that long." },
    { "^signin_", "^Label", "^Button .* in NewLoginViewController$",
        "The region row is one clear button over its texts." },
    { "^transition_", "", "in NavigationController$",
        "Mid-transition the incoming screen slides over the outgoing one." },
    { "^home_", "^Label '[^']*' \\(0,\\d+ 320x30\\) in Button/HomeViewController$", "^$",
        "The ticker slides one line out at its top while the next comes in." },
    { "^chat_adv_sliding$", "^Label", "", "Mid-slide the advert's texts pass through the bar's edge." },
};

// Builds the expression on every call; the table is small and only read here.
bool matches(const char* pattern, const QString& text)
{
    // The patterns hold Chinese button titles, so they are read as UTF-8 before compiling.
    return QRegularExpression(QString::fromUtf8(pattern)).match(text).hasMatch();
}

} // namespace

// Returns the first matching row's reason, or an empty string that marks the overlap as
// unexplained.
QString IntendedOverlap::reasonFor(const QString& picture, const ReachCheck::Finding& finding)
{
    for (const Overlap& overlap : kOverlaps) {
        // && stops at the first pattern that fails, so later patterns of a row are compiled only
        // when the earlier ones matched.
        if (matches(overlap.picture, picture) && matches(overlap.view, finding.view)
            && matches(overlap.cover, finding.cover))
            return QString::fromUtf8(overlap.reason);
    }
    return QString();
}

} // namespace lantu
