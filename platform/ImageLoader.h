#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace lantu {

// Fetches the bytes of remote pictures (advert icons) through QNetworkAccessManager with a disk cache in the
// app's cache folder. Only http and https addresses are fetched; an answer over 1 MiB, an HTTP failure or
// 20 seconds without an answer gives empty bytes. The handler runs once, later, on the main thread, and
// never after its context is gone. Decoding is the caller's (it needs the GUI module). Shared through
// sharedInstance(); tests install their own. Main thread only.
class ImageLoader final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QByteArray& bytes)>;

    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 20'000;

    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;
    Q_DISABLE_COPY_MOVE(ImageLoader)

    static ImageLoader* sharedInstance();
    static void setSharedInstance(ImageLoader* loader);

    void loadImage(const QUrl& url, QObject* context, Handler handler);

private:
    QNetworkAccessManager* m_network;
};

} // namespace lantu
