/*
 * Works on the remembered destinations and the popular-destination cache. saveDestination and
 * shownList only transform lists of maps, each holding an address text and a pin flag, and never
 * touch storage. convertDestLocation, readCache and writeCache read and write property-list files
 * under the documents path. textsOf is the shared filter that keeps only the string elements of a
 * list.
 */
#include "ride/DestinationMemory.h"

#include "foundation/CnHelper.h"
#include "platform/PropertyList.h"
#include "ride/PinHelper.h"

#include <QCryptographicHash>
#include <QFile>
#include <QVariantMap>

namespace lantu {

namespace {

const QString kAddr = QStringLiteral("addr");
const QString kPin = QStringLiteral("pin");

bool isPinned(const QVariant& entry)
{
    // Only a pin value of exactly 1 counts as pinned; a missing or different value counts as
    // unpinned.
    return entry.toMap().value(kPin).toInt() == 1;
}

QStringList textsOf(const QVariant& value)
{
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            texts.append(item.toString());
    }
    return texts;
}

} // namespace

QVariantList DestinationMemory::saveDestination(QVariantList remembered, const QString& text)
{
    if (text.isEmpty())
        return remembered;
    int pinned = 0;
    int lastPinned = -1;
    int same = -1;
    for (int i = 0; i < remembered.size(); ++i) {
        if (isPinned(remembered.at(i))) {
            ++pinned;
            lastPinned = i;
        }
        // If the text is stored more than once, the last match is the one that moves.
        if (remembered.at(i).toMap().value(kAddr).toString() == text)
            same = i;
    }
    if (same >= 0) {
        const QVariant entry = remembered.takeAt(same);
        // Example: saving b into [P1, P2, a, b] takes b out, and since lastPinned is 1 it goes
        // back in at 2, giving [P1, P2, b, a].
        remembered.insert(isPinned(entry) ? 0 : qMin(lastPinned + 1, int(remembered.size())), entry);
        return remembered;
    }
    // When all five places are pinned, a new text is not remembered.
    if (pinned >= kMaxRemembered)
        return remembered;
    // With pinned entries first and fewer than five of them, the last entry is always an unpinned
    // one.
    if (remembered.size() >= kMaxRemembered)
        remembered.removeLast();
    remembered.insert(qMin(lastPinned + 1, int(remembered.size())), QVariantMap { { kAddr, text }, { kPin, 0 } });
    return remembered;
}

QVariantList DestinationMemory::shownList(const QVariantList& remembered, const QStringList& popular)
{
    QStringList rememberedTexts;
    for (const QVariant& entry : remembered)
        rememberedTexts.append(entry.toMap().value(kAddr).toString());
    QVariantList shown = remembered;
    for (QString text : popular) {
        // Blanks are removed before the comparison, so a popular text matches a remembered one
        // written without spaces.
        text.remove(QLatin1Char(' '));
        if (!rememberedTexts.contains(text))
            shown.append(text);
    }
    return shown;
}

void DestinationMemory::convertDestLocation()
{
    const QString path = CnHelper::documentPath() + QLatin1Char('/') + kOlderFile;
    if (!QFile::exists(path))
        return;
    // A file that cannot be read holds nothing to move; the remembered destinations stay as they are.
    if (const std::optional<QVariant> older = PropertyList::readFile(path)) {
        QVariantList entries;
        for (const QString& text : textsOf(*older))
            entries.append(QVariantMap { { kAddr, text }, { kPin, 0 } });
        PinHelper::setToAddr2(entries);
    }
    // The file is removed even when it cannot be read, so the move is attempted only once.
    QFile::remove(path);
}

std::optional<QString> DestinationMemory::cacheFile(const QString& city)
{
    if (city.isEmpty())
        return std::nullopt;
    // The hex MD5 gives a fixed 32-character name made of 0-9 and a-f, whatever the city text
    // holds.
    const QByteArray digest = QCryptographicHash::hash(city.toUtf8(), QCryptographicHash::Md5).toHex();
    return CnHelper::documentPath() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".plist");
}

std::optional<QStringList> DestinationMemory::readCache(const QString& city)
{
    const std::optional<QString> path = cacheFile(city);
    if (!path)
        return std::nullopt;
    const std::optional<QVariant> cached = PropertyList::readFile(*path);
    // A file whose root is not a list counts as no cache, the same as a missing file.
    if (!cached || cached->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return textsOf(*cached);
}

std::optional<QStringList> DestinationMemory::writeCache(const QString& city, const QVariant& answer)
{
    if (answer.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QStringList texts = textsOf(answer);
    // For an empty city the texts are still returned, but nothing is written.
    if (const std::optional<QString> path = cacheFile(city))
        PropertyList::writeFile(*path, QVariantList(texts.cbegin(), texts.cend()));
    return texts;
}

} // namespace lantu
