#pragma once

#include <QVariantMap>

#include <memory>

namespace lantu {

class HistroyList;

// Fetches the file of a voice or picture message the driver pushed and then stores the message in the
// order's conversation. The pushed events hand such messages over; the application object gives them the
// media downloads. Main thread only.
class MediaFetcher
{
public:
    virtual ~MediaFetcher() = default;
    // result is the pushed chat message ("type" 2 voice with "snd", 3 picture with "img").
    virtual void downloadMedia(const QVariantMap& result, const std::shared_ptr<HistroyList>& row) = 0;
    // At sign-out: the files still to come belong to the passenger who leaves; none of them is stored.
    virtual void forgetPassenger() = 0;

protected:
    MediaFetcher() = default;
};

} // namespace lantu
