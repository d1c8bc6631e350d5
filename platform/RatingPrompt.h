#pragma once

#include "platform/KitStandIn.h"

namespace lantu {

// The stand-in for the rating prompt that asks the passenger to rate the app: configured once before
// launch, shown after a ride.
class RatingPrompt final : public KitStandIn
{
public:
    // When the prompt may appear: for which application, whether only its latest version is rated, whether
    // it may appear at launch, whether it asks only once, and how many uses, days and events must pass first.
    struct Configuration
    {
        QString applicationBundleId;
        bool onlyPromptIfLatestVersion = true;
        bool promptAtLaunch = true;
        bool promptOnce = false;
        int usesUntilPrompt = 0;
        int daysUntilPrompt = 0;
        int eventsUntilPrompt = 0;
    };

    RatingPrompt()
        : KitStandIn("rating prompt")
    {
    }
    Q_DISABLE_COPY_MOVE(RatingPrompt)

    void configure(const Configuration& configuration);
    Configuration configuration() const { return m_configuration; }

    static RatingPrompt* instance();
    static void setInstance(RatingPrompt* kit);

private:
    Configuration m_configuration;
};

} // namespace lantu
