#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lantu {

// The phone's image picker on the desktop: the photo album is a file dialog over the user's pictures; the
// camera is offered nowhere (a desktop has no capture screen of ours), so its source reports unavailable.
// The answer comes once, with the chosen file or nothing when the user cancelled. Tests install a scripted
// one. Main thread only.
class ImagePicker
{
public:
    enum class SourceType { PhotoLibrary, Camera };
    using Done = std::function<void(const std::optional<QString>& path)>;

    ImagePicker() = default;
    virtual ~ImagePicker() = default;
    Q_DISABLE_COPY_MOVE(ImagePicker)

    virtual bool isSourceTypeAvailable(SourceType source) const;
    // Shows the picker over the window of parent; done runs only while parent exists.
    virtual void pick(QWidget* parent, SourceType source, Done done);

    static ImagePicker* instance();
    static void setInstance(ImagePicker* picker);
};

} // namespace lantu
