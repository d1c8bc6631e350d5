/*
 * Provides the default picker, which offers only the photo library, as a file dialog opened
 * window-modally over the parent's window in the user's pictures folder. A process-wide slot holds
 * whichever picker is installed.
 */
#include "platform/views/ImagePicker.h"

#include "platform/InstanceSlot.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace lantu {

namespace {

InstanceSlot<ImagePicker>& slot()
{
    static InstanceSlot<ImagePicker> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

bool ImagePicker::isSourceTypeAvailable(SourceType source) const
{
    return source == SourceType::PhotoLibrary;
}

void ImagePicker::pick(QWidget* parent, SourceType source, Done done)
{
    // An unavailable source answers at once, from inside pick, with no path.
    if (!isSourceTypeAvailable(source)) {
        done(std::nullopt);
        return;
    }
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, QString(),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
    // The dialog deletes itself when closed, so nothing else owns it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, owner, done](int result) {
        // If the parent was destroyed while the dialog was open, done is never called.
        if (!owner)
            return;
        const QStringList files = dialog->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
    });
    dialog->open();
}

ImagePicker* ImagePicker::instance()
{
    return slot().get();
}

void ImagePicker::setInstance(ImagePicker* picker)
{
    slot().set(picker);
}

} // namespace lantu
