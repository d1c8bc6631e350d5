#pragma once

#include <QDateTime>
#include <QGeoCoordinate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

// Class-level helpers that every part of the app uses: the app's folders, the device parameters sent with
// sign-in and session commands, the installation's identifier, the one-time flags, system values and the
// emptiness tests; the date, distance and input texts. Text sizes and images of the screens are in
// CnHelperViews. Never instantiated.
class CnHelper final
{
public:
    // Folders inside the documents folder; each is created (with its parents) when missing.
    static QString documentPath();
    static QString getRecorderFolder();      // Send/Audio
    static QString getRecorderOrderFolder(); // Send/Order
    static QString getTakePhotoFolder();     // Send/Photo
    static QString getReceivedAudioFolder(); // Receive/Audio
    static QString getReceivedImageFolder(); // Receive/Photo
    static void clearRcorderOrderFolder();
    // CoreData/data.sqlite; the folder is created, the file is not.
    static QString getCoreDataFilePath();
    // A new UUID, upper-case, 8-4-4-4-12.
    static QString stringWithUUID();

    // "os", "osver", "hw", "cliver", "uuid", "cmid" and, once the push device token is known, "apple".
    static QVariantMap deviceInfo();
    // The installation's identifier, made once and kept under "StandardUd".
    static QString getUserUUID();
    static void setUserUUID(const QString& uuid);

    // One-time flags, per build version: a new version shows the guide and every hint again.
    static bool needShowGuides();
    static void closeGuides();
    static bool tuitionForKey(const QString& key);
    static void closeTuitionForKey(const QString& key);

    static int lastestIdx();
    static bool isNetworkReachable();
    // What a system that does not tell its version counts as (QSysInfo says "unknown", or the text has no
    // leading number). The version rules only set old systems apart: below 7 the installation's identifier
    // is the hardware address and the bar is the short one, below 5 images stretch the old way. A machine
    // that cannot say its version is far more likely new than that old, and taking it for old would send
    // its hardware address to the service. 12 is the Debian release this build is made for.
    static constexpr int kCurrentSystemVersion = 12;
    // The whole-number part of systemVersionNumber().
    static int getDeviceSystemVersion();
    // The leading number of the system's version text, as "12.1.0" reads 12.1; kCurrentSystemVersion when
    // the text has none.
    static double systemVersionNumber();
    static int getNavigationBarHeight();
    // 2 when the user's first language is Traditional Chinese, otherwise 1.
    static int getSystemLanguage();

    // Emptiness as the whole app tests it: only a text of length 1 or more is not empty. Every value that
    // is not a text counts as empty, numbers included, so an id that arrives as a JSON number must be read
    // with a typed accessor (toLongLong, OrderInfo, ...) and never tested with isEmpty().
    static bool isEmpty(const QVariant& value);
    static bool isEmpty(const QString& text) { return text.isEmpty(); }
    // Nothing, or a JSON null.
    static bool isNull(const QVariant& value);
    // Nothing, or only spaces (any width) and tabs; a line break is not blank.
    static bool isBlank(const QString& text);

    // Date texts in the phone's time zone, always with Western digits; "now" is the Scheduler's clock.
    static QString stringForDateShortFormat(const QDateTime& date); // HH:mm
    static QString stringForDateTimeFormat(const QDateTime& date);  // HH:mm
    static QString stringForDateDateFormat2(const QDateTime& date); // MM月dd日
    static QString chineseDateFormat(const QDateTime& date);        // MM月dd日 HH:mm
    // An order's time: a past one as HH:mm today and MM月dd日 before; a coming one as "今天 HH:mm",
    // "明天 HH:mm" or MM月dd日.
    static QString dateOrderTimeFormat(const QDateTime& date);
    // A message's time: "<prefix> HH:mm" on today's date, else "MM月dd日 HH:mm".
    static QString dateOrderTimeFormat3Prefix(const QDateTime& date, const QString& prefix);
    // The chosen pick-up time "to" as "今天 HH:mm" on the date of "from", else "明天 HH:mm".
    static QString orderTimerStringFromDate2ToDate(const QDateTime& from, const QDateTime& to);

    // The distance between two positions as the conversation shows it ("7米", "1.2公里"), or a null text
    // when either position is not valid.
    static QString distanceTo(const QGeoCoordinate& from, const QGeoCoordinate& to);
    // The same text for a distance in metres (whole metres below 1000, kilometres with one decimal above).
    static QString distanceText(double metres);

    // Whole-text input patterns; nothing and the empty text never match.
    static bool verifyMobile(const QString& text);
    static bool verifyPassword(const QString& text);

private:
    CnHelper() = delete;
    static QString folderInDocuments(const QString& relative);
    static QString versionedFlagKey(const QString& prefix);
};

} // namespace lantu
